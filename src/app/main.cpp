#include "app/Main.h"
#include "app/StartUp.h"
#include "dialogs/ErrorReporter.h"
#include "platform/Launcher.h"
#include "platform/Prompts.h"
#include "speech/SpeechControl.h"

#include <memory>
#include <QApplication>

namespace
{

// Stands in for the speech engine until it is wired in: no voices, nothing spoken.
class NoSpeechControl : public SpeechControl
{
public:
    qint32 VoiceCount() override { return 0; }
    QString VoiceName(qint32) override { return {}; }
    qint32 VoiceGender(qint32) override { return 0; }
    qint32 VoiceLanguage(qint32) override { return 4096; }
    qint32 CurrentVoice() override { return 0; }
    bool SetCurrentVoice(qint32) override { return refuse(); }
    bool SelectVoice(qint32) override { return refuse(); }
    qint32 Speed() override { return 0; }
    qint32 MinSpeed() override { return 0; }
    qint32 MaxSpeed() override { return 0; }
    bool SetSpeed(qint32) override { return refuse(); }
    qint32 Pitch() override { return 0; }
    qint32 MinPitch() override { return 0; }
    qint32 MaxPitch() override { return 0; }
    bool SetPitch(qint32) override { return refuse(); }
    qint32 Volume() override { return 0; }
    qint32 MinVolume() override { return 0; }
    qint32 MaxVolume() override { return 0; }
    bool SetVolume(qint32) override { return refuse(); }
    bool SetSecondVolume(qint32) override { return refuse(); }
    bool Speak(const QString &) override { return refuse(); }
    bool Pause() override { return refuse(); }
    bool Resume() override { return refuse(); }
    bool Stop() override { return refuse(); }
    bool SetOutputFile(const QString &) override { return refuse(); }
    QString OutputFile() override { return {}; }
    qint32 Busy() override { return 0; }

private:
    bool refuse()
    {
        setError(5, QStringLiteral("Invalid procedure call or argument"));
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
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
    QCoreApplication::setOrganizationName(QStringLiteral("Parlora"));
    QCoreApplication::setApplicationName(QStringLiteral("Parlora"));

    QtPrompts prompts;
    DesktopLauncher launcher;
    Form9Reporter errorReporter(launcher);
    NoSpeechControl voice;
    NoSpeechControl voice2;
    StartUp startUp(
        Form1::Services{prompts, launcher, errorReporter, voice, voice2, SoundCardPresent});
    const auto openStartWindow = [&](const QString &mainCommandLine) {
        startUp.open(mainCommandLine);
    };
    if (Main(commandLine, prompts, openStartWindow) == StartOutcome::Ended)
        return 0;
    return app->exec();
}
