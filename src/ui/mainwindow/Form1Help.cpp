/*
 * Runs the commands of the language, help and web menus, and stores the current voice choice for
 * the clipboard reader. The language dialog is given SetLanguage as a callback so it can relabel
 * this window. The manual, the updater and the clipboard reader are found through the program
 * folder or the help links. The web pages open in the desktop's browser through the launcher. A
 * failed start or a missing manual is reported in a warning.
 */
#include "mainwindow/Form1.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/LanguageDialog.h"
#include "help/HelpLinks.h"
#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "platform/Launcher.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "program/ProgramVersion.h"
#include "settings/SpeechChoice.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSlider>

void Form1::mnuLanguageSettings_Click()
{
    // SetLanguage runs from inside the dialog, so the window's texts follow a language chosen
    // there.
    LanguageDialog dialog(
        m_services.settings, m_services.texts, m_services.prompts, [this] { SetLanguage(); }, this);
    dialog.exec();
}

void Form1::mnuAbout_Click()
{
    AboutDialog about(m_services.texts);
    about.exec();
}

void Form1::mnuHelp_Click()
{
    const QString manual = HelpLinks::ManualPath(m_services.texts);
    // A missing manual is named in the warning through its placeholder rather than passed to the
    // launcher.
    if (!QFileInfo(manual).isFile()) {
        m_services.prompts.message(this, Prompts::Warning, ProgramName,
                                   FillPlaceholders(text("manual_missing"), {manual}), Prompts::Ok);
        return;
    }
    m_services.launcher.openUrl(QUrl::fromLocalFile(manual));
}

void Form1::mnuSearchForUpdates_Click()
{
    const QString updater = m_services.texts.programFolder().file(QStringLiteral("novafetch"));
    // The updater is told which program and version to look for.
    const StartResult started =
        m_services.launcher.startDetached(updater, {ProgramName, ProgramVersion::UpdaterText()});
    if (!started)
        m_services.prompts.message(this, Prompts::Warning, ProgramName,
                                   FillPlaceholders(text("updater_failed"), {started.error}),
                                   Prompts::Ok);
}

void Form1::mnuSnipvox_Click()
{
    // It speaks with what is chosen here now, not with what was chosen at the last close.
    storeSpeechChoice();
    // Started without arguments; it reads the voice and sliders just stored in the settings.
    const QString snipvox = m_services.texts.programFolder().file(QStringLiteral("snipvox"));
    const StartResult started = m_services.launcher.startDetached(snipvox, {});
    if (!started)
        m_services.prompts.message(
            this, Prompts::NoIcon, ProgramName,
            QStringLiteral("Snipvox konnte nicht gestartet werden: ") + started.error, Prompts::Ok);
}

void Form1::mnuGetMoreTools_Click()
{
    m_services.launcher.openUrl(
        HelpLinks::WebLink(m_services.texts, HelpLinks::WebPage::MoreTools));
}

void Form1::mnuGetMoreVoices_Click()
{
    m_services.launcher.openUrl(
        HelpLinks::WebLink(m_services.texts, HelpLinks::WebPage::MoreVoices));
}

void Form1::mnuSubmitBugReport_Click()
{
    m_services.launcher.openUrl(
        HelpLinks::WebLink(m_services.texts, HelpLinks::WebPage::BugReport));
}

void Form1::storeSpeechChoice()
{
    // Stores the voice by its shown name, then the three slider values in order.
    SpeechChoice{Combo2->currentText(), Slider1->value(), Slider2->value(), Slider3->value()}.write(
        m_services.settings);
}
