/*
 * Puts the main window's interface texts into the current language, and warns once per language
 * when its translation lacks keys. applyLanguage walks fixed tables of keys and object names:
 * command actions, toolbar buttons, panel captions, accessible names and descriptions. It then
 * refreshes the voice panel, the status message, the book language and an open manual page. The
 * set of languages already reported to the user lives in m_toldIncomplete.
 */
#include "mainwindow/MainWindow.h"

#include "dialogs/ManualPage.h"
#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/VoicePanel.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "widgets/Accessibility.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

void MainWindow::applyLanguage()
{
    // Each command's action is found by its name and gets the translated text of its key.
    for (const Command &command : MainWindowCommands())
        action(command.name)->setText(text(command.key));

    const QList<QAction *> buttons = m_toolbar->actions();
    for (const Command &command : MainWindowCommands()) {
        // toolbarSlot counts from 1, and 0 marks a command with no button: slot 3 is
        // buttons.at(2).
        if (command.toolbarSlot == 0)
            continue;
        const QString label = text(command.key);
        QAction *button = buttons.at(command.toolbarSlot - 1);
        button->setText(label);
        // Under its picture the button shows the text without its accelerator mark, cut to
        // fit, so that ten buttons stay left of the side picture; the tool tip has it whole.
        const QString plain = QString(label).remove(u'&');
        button->setIconText(m_toolbar->fontMetrics().elidedText(plain, Qt::ElideRight, 76));
        button->setToolTip(plain);
        if (QWidget *shown = m_toolbar->widgetForAction(button))
            shown->setAccessibleName(PlainCaption(label)); // not the cut text
    }

    // A name that finds no control, or a control of any other type, leaves nothing changed.
    for (const ControlText &caption : PanelTexts()) {
        QWidget *control = findChild<QWidget *>(QString::fromLatin1(caption.name));
        if (auto *frame = qobject_cast<QGroupBox *>(control))
            frame->setTitle(text(caption.key));
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(text(caption.key));
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(text(caption.key));
    }
    // The panel measures its own captions, so it runs only after the captions above are in the new
    // language.
    m_voicePanel->applyLanguage();

    for (const AccessibleText &accessible : AccessibleTexts()) {
        QWidget *control = findChild<QWidget *>(QString::fromLatin1(accessible.name));
        // A null key leaves that part of the control as it was.
        if (accessible.nameKey)
            SetAccessibleName(control, text(accessible.nameKey));
        if (accessible.descriptionKey)
            control->setAccessibleDescription(text(accessible.descriptionKey));
    }
    // m_status, when set, builds the current status text anew, so the message shows again in the
    // new language.
    if (m_status)
        m_statusBar->showMessage(m_status());
    showBookLanguage();
    if (m_manual)
        fillManual();
}

void MainWindow::tellIncompleteLanguage()
{
    const TextLookup &texts = m_services.texts;
    const QString language = texts.CurrentLanguage();
    // The warning is skipped when nothing is missing, or when this language was already reported
    // in this window.
    if (texts.MissingKeys().isEmpty() || m_toldIncomplete.contains(language))
        return;
    m_toldIncomplete.insert(language);
    // The warning's placeholders get the language file's path with native separators and the
    // number of missing keys.
    m_services.prompts.message(
        this, Prompts::Warning, ProgramName,
        FillPlaceholders(text("language_incomplete"),
                         {QDir::toNativeSeparators(texts.LanguageFilePath(language)),
                          QString::number(texts.MissingKeys().size())}),
        Prompts::Ok);
}
