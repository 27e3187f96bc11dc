/*
 * Runs the program's start. The interface language is read first, so that the uninstall question
 * comes in it. The maintenance switches must match the whole command line exactly, letter case
 * included. Any other command line opens the start-up window.
 */
#include "program/ProgramStart.h"

#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"

#include <QCoreApplication>

StartOutcome Main(const QString &commandLine, Settings &settings, TextLookup &texts,
                  Prompts &prompts, const std::function<void(const QString &)> &openStartWindow)
{
    texts.ReadLanguageSetting(settings);

    if (commandLine == u"-fix") {
        // The confirmation is fixed text in both languages, not looked up.
        settings.deleteAll();
        prompts.message(nullptr, Prompts::Information, ProgramName,
                        QStringLiteral("Die Einstellungen wurden erfolgreich zurückgesetzt.\r\n\r\n"
                                       "The settings were deleted sucessfully."),
                        Prompts::Ok);
        return StartOutcome::Ended;
    }
    if (commandLine == u"-uninst") {
        const auto answer =
            prompts.message(nullptr, Prompts::Question, ProgramName,
                            texts.GetLanguageString(QStringLiteral("Uninst_DeleteSettings")),
                            Prompts::Yes | Prompts::No);
        // Only Yes deletes; No or a closed box keeps the settings.
        if (answer == Prompts::Yes)
            settings.deleteAll();
        return StartOutcome::Ended;
    }
    if (commandLine == u"-setup") {
        // Records the program folder as the program's path in the settings.
        settings.setProgramPath(texts.programFolder().path());
        return StartOutcome::Ended;
    }

    openStartWindow(commandLine);
    // Pending events are handled once before the caller's event loop begins.
    QCoreApplication::processEvents();
    return StartOutcome::Running;
}
