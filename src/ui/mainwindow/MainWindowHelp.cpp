/*
 * Handles the main window's help and tool actions. Language, settings and about dialogs run
 * modally. The manual opens in a window of its own, made on first use and refilled each time, or
 * as a printable file through the launcher when no HTML page exists. Separate programs are started
 * detached and web pages are opened through help links, with start and open failures shown as
 * warnings.
 */
#include "mainwindow/MainWindow.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/LanguageDialog.h"
#include "dialogs/ManualPage.h"
#include "dialogs/ProgramSettingsDialog.h"
#include "help/HelpLinks.h"
#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "mainwindow/VoicePanel.h"
#include "platform/Launcher.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "program/ProgramVersion.h"
#include "settings/SpeechChoice.h"

#include <QFileInfo>

void MainWindow::chooseLanguage()
{
    LanguageDialog dialog(
        m_services.settings, m_services.texts, m_services.prompts, [this] { applyLanguage(); },
        this);
    dialog.exec();
    // Runs after the dialog closes, so it judges whatever language is chosen then. The callback
    // lets the dialog apply a language to this window.
    tellIncompleteLanguage();
}

void MainWindow::showProgramSettings()
{
    ProgramSettingsDialog dialog(m_services.settings, m_services.texts, this);
    dialog.exec();
}

void MainWindow::showAbout()
{
    AboutDialog about(m_services.texts);
    about.exec();
}

void MainWindow::showManual()
{
    // The program shows its manual itself: no viewer needs to be installed for it.
    if (!QFileInfo(HelpLinks::ManualHtmlPage(m_services.texts)).isFile()) {
        // No HTML page: the printable manual is tried instead, and it reports its own failure.
        openPrintableManual();
        return;
    }
    // Made once as a child of this window and then reused, so later calls only refill it and bring
    // it to the front.
    if (!m_manual) {
        m_manual = new ManualPage(m_services.texts, this);
        m_manual->setObjectName(QStringLiteral("frmManual"));
    }
    // Refilled on every call, so a language chosen since the window was made gets its page and its
    // print caption.
    fillManual();
    m_manual->show();
    m_manual->raise();
    m_manual->activateWindow();
}

void MainWindow::fillManual()
{
    m_manual->showPage(QUrl::fromLocalFile(HelpLinks::ManualHtmlPage(m_services.texts)));
    m_manual->setPrintButton(text("manual_pdf"), [this] { openPrintableManual(); });
}

void MainWindow::openPrintableManual()
{
    // A warning appears over the manual when the manual is showing, and over the main window
    // otherwise.
    QWidget *parent = m_manual && m_manual->isVisible() ? static_cast<QWidget *>(m_manual) : this;
    const QString manual = HelpLinks::ManualPath(m_services.texts);
    const char *failure = nullptr;
    // A missing file is caught before the launcher is asked. The failure stays null only when the
    // file exists and opened.
    if (!QFileInfo(manual).isFile())
        failure = "manual_missing";
    else if (!m_services.launcher.openUrl(QUrl::fromLocalFile(manual)))
        failure = "manual_open_failed"; // no program for the file, or none that started
    // The manual's path fills the message's placeholder.
    if (failure)
        m_services.prompts.message(parent, Prompts::Warning, ProgramName,
                                   FillPlaceholders(text(failure), {manual}), Prompts::Ok);
}

void MainWindow::searchForUpdates()
{
    const QString updater = m_services.texts.programFolder().file(QStringLiteral("novafetch"));
    // Runs apart from this window and gets the program name and the version's updater text. A
    // failed start carries its error text into the warning.
    const StartResult started =
        m_services.launcher.startDetached(updater, {ProgramName, ProgramVersion::UpdaterText()});
    if (!started)
        m_services.prompts.message(this, Prompts::Warning, ProgramName,
                                   FillPlaceholders(text("updater_failed"), {started.error}),
                                   Prompts::Ok);
}

void MainWindow::startSnipvox()
{
    // It speaks with what is chosen here now, not with what was chosen at the last close.
    storeSpeechChoice();
    const QString snipvox = m_services.texts.programFolder().file(QStringLiteral("snipvox"));
    // Gets no arguments, and it takes the voice from the settings just stored.
    const StartResult started = m_services.launcher.startDetached(snipvox, {});
    if (!started)
        m_services.prompts.message(
            this, Prompts::NoIcon, ProgramName,
            QStringLiteral("Snipvox konnte nicht gestartet werden: ") + started.error, Prompts::Ok);
}

void MainWindow::openMoreToolsPage()
{
    m_services.launcher.openUrl(
        HelpLinks::WebLink(m_services.texts, HelpLinks::WebPage::MoreTools));
}

void MainWindow::openMoreVoicesPage()
{
    m_services.launcher.openUrl(
        HelpLinks::WebLink(m_services.texts, HelpLinks::WebPage::MoreVoices));
}

void MainWindow::openBugReportPage()
{
    m_services.launcher.openUrl(
        HelpLinks::WebLink(m_services.texts, HelpLinks::WebPage::BugReport));
}

void MainWindow::storeSpeechChoice()
{
    // Writes the panel's current voice name and its speed, volume and pitch. The same values are
    // written when control states are stored at close.
    SpeechChoice{m_voicePanel->voiceName(), m_voicePanel->speed(), m_voicePanel->volume(),
                 m_voicePanel->pitch()}
        .write(m_services.settings);
}
