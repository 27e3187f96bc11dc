/*
 * Shows each error in one modal report dialog, built on first need and reused until it is closed.
 */
#include "dialogs/DialogErrorReporter.h"

#include "dialogs/ErrorReportDialog.h"

DialogErrorReporter::DialogErrorReporter(Launcher &launcher, TextLookup &texts)
    : m_launcher(launcher), m_texts(texts)
{
}

DialogErrorReporter::~DialogErrorReporter()
{
    delete m_dialog;
}

void DialogErrorReporter::showError(const ErrorRecord &error)
{
    if (!m_dialog)
        m_dialog = new ErrorReportDialog(m_launcher, m_texts);
    m_dialog->setError(error);
    m_dialog->exec();
    if (m_dialog->discarded()) {
        // Freed and cleared, so the next showError builds a fresh dialog, which starts the report
        // tool again.
        delete m_dialog;
        m_dialog = nullptr;
    }
}
