#include "dialogs/DialogErrorReporter.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "engine/SpeechEngine.h"
#include "i18n/QtTranslations.h"
#include "i18n/TextLookup.h"
#include "mainwindow/StartUp.h"
#include "parallel/ParallelRenderer.h"
#include "platform/Launcher.h"
#include "program/CommandLine.h"
#include "program/ProgramFolder.h"
#include "program/ProgramName.h"
#include "program/ProgramStart.h"
#include "settings/NativeSettings.h"
#include "widgets/QtPrompts.h"

#include <csignal>
#include <memory>
#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    // A file that reaches the user's file size limit fails to grow and is reported, instead
    // of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = CommandLineText(arguments);

    // "-setup" shows nothing, so it must also work without a display.
    std::unique_ptr<QCoreApplication> app;
    if (commandLine == u"-setup")
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName(ProgramName);
    QCoreApplication::setApplicationName(ProgramName);

    const ProgramFolder folder = ProgramFolder::ofExecutable();
    NativeSettings settings;
    TextLookup texts(folder);
    QtTranslations qtTexts(texts); // Qt's own texts follow the interface language
    QtPrompts prompts;
    DesktopLauncher launcher(folder);
    DialogErrorReporter errorReporter(launcher, texts);
    // Made only for a normal start, once the start-up window shows: the switches need no
    // speech. Both controls share one engine, as eSpeak NG keeps its state per process.
    std::unique_ptr<EspeakSpeechControl> voice;
    std::unique_ptr<EspeakSpeechControl> voice2;
    const auto startSpeech = [&]() -> SpeechControls {
        const auto engine = SpeechEngine::shared();
        // Long exports go to run processes of parlora-render when it is installed beside.
        const QString worker = folder.file(QStringLiteral("parlora-render"));
        if (QFileInfo(worker).isExecutable())
            engine->setRunProcesses(worker, ParallelRenderer::UsableCores());
        voice = std::make_unique<EspeakSpeechControl>(engine);
        voice2 = std::make_unique<EspeakSpeechControl>(engine);
        return {*voice, *voice2};
    };
    std::unique_ptr<StartUp> startUp;
    const auto openStartWindow = [&](const QString &mainCommandLine) {
        startUp = std::make_unique<StartUp>(StartUpServices{
            settings, texts, prompts, launcher, errorReporter, SoundCardPresent, startSpeech});
        startUp->open(mainCommandLine);
    };
    if (Main(commandLine, settings, texts, prompts, openStartWindow) == StartOutcome::Ended)
        return 0;
    return app->exec();
}
