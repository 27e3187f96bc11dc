/*
 * Decides at start-up whether the program only carries out a maintenance switch or opens its start
 * window. Main first reads the interface language from the settings, so that the -uninst question
 * is asked in that language. It then compares the whole command line text with -fix, -uninst and
 * -setup, and each of these ends with StartOutcome::Ended. Any other text goes to openStartWindow,
 * and the outcome is Running, so the caller goes on to its event loop.
 */
#include "app/Main.h"

#include "app/ProgramName.h"
#include "app/ProgramFolder.h"
#include "app/SettingsStore.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>

QString CommandLineText(const QStringList &arguments)
{
    // mid(1) drops the program's own path: {"parlora", "-fix"} gives "-fix", {"parlora", "a", "b"}
    // gives "a b", and a list holding only the program gives an empty string.
    return arguments.mid(1).join(u' ');
}

StartOutcome Main(const QString &commandLine, Prompts &prompts,
                  const std::function<void(const QString &)> &openStartWindow)
{
    // This must come before any GetLanguageString call below; "deutsch" is used when no value is
    // stored.
    CurrentLanguage = Settings::Read(QStringLiteral("data"), QStringLiteral("language"),
                                     QStringLiteral("deutsch"));

    // The whole text must match, so "-fix" next to another argument opens the start window
    // instead. The message is fixed text in two languages, as the language setting has just been
    // deleted.
    if (commandLine == u"-fix") {
        Settings::DeleteAll();
        prompts.message(nullptr, QMessageBox::Information, ProgramName,
                        QStringLiteral("Die Einstellungen wurden erfolgreich zurückgesetzt.\r\n\r\n"
                                       "The settings were deleted sucessfully."),
                        QMessageBox::Ok);
        return StartOutcome::Ended;
    }
    if (commandLine == u"-uninst") {
        const auto answer =
            prompts.message(nullptr, QMessageBox::Question, ProgramName,
                            GetLanguageString(QStringLiteral("Uninst_DeleteSettings")),
                            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes)
            Settings::DeleteAll();
        return StartOutcome::Ended;
    }
    if (commandLine == u"-setup") {
        Settings::Write(QStringLiteral("data"), QStringLiteral("path"), ProgramFolder());
        return StartOutcome::Ended;
    }

    openStartWindow(commandLine);
    // Handles the events already queued, such as those of the new window, before Running is
    // returned.
    QCoreApplication::processEvents();
    return StartOutcome::Running;
}

bool SoundCardPresent()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}
