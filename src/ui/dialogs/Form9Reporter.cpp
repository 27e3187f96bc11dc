/*
 * Keeps one Form9 across reports: it is created when first needed, given each new error and shown
 * modally, and deleted only after its close box marked it discarded.
 */
#include "dialogs/Form9Reporter.h"

#include "dialogs/Form9.h"

Form9Reporter::Form9Reporter(Launcher &launcher, TextLookup &texts)
    : m_launcher(launcher), m_texts(texts)
{
}

Form9Reporter::~Form9Reporter()
{
    delete m_form;
}

void Form9Reporter::showError(const ErrorRecord &error)
{
    if (!m_form)
        m_form = new Form9(m_launcher, m_texts);
    m_form->setError(error);
    m_form->exec();
    if (m_form->discarded()) {
        delete m_form;
        m_form = nullptr;
    }
}
