#pragma once

#include <functional>
#include <memory>
#include <QObject>
#include <QString>

class ErrorReporter;
class Launcher;
class MainWindow;
class Prompts;
class QEventLoopLocker;
class Settings;
class SpeechControl;
class StartWindow;
class TextLookup;
class ThreadedSoundCheck;

// The main window's two speech controls.
struct SpeechControls {
    SpeechControl &voice;
    SpeechControl &voice2;
};

// What the start is given: what the main window gets, but the speech controls come from
// `startSpeech`, which runs once the start-up window is on the screen (starting the speech
// engine takes its time), and at the latest when the main window loads.
struct StartUpServices {
    Settings &settings;
    TextLookup &texts;
    Prompts &prompts;
    Launcher &launcher;
    ErrorReporter &errorReporter;
    // Asks the sound server whether it has an output (waiting for its answer): run off the
    // GUI thread, from the opening of the start-up window on.
    std::function<bool()> soundCardPresent;
    std::function<SpeechControls()> startSpeech;
};

// Owns the program's two start windows: the start-up window, and the main window it loads
// after the start delay with the command line of the start.
class StartUp : public QObject
{
public:
    explicit StartUp(const StartUpServices &services);
    ~StartUp() override;

    // Opens the start-up window; `commandLine` reaches the main window's load.
    void open(const QString &commandLine);

    StartWindow *startWindow() const { return m_startWindow.get(); }
    MainWindow *mainWindow() const { return m_mainWindow.get(); }
    // True once the speech controls were asked for.
    bool speechStarted() const { return m_speech != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SpeechControls &speech();

    StartUpServices m_services;
    std::unique_ptr<SpeechControls> m_speech;
    std::unique_ptr<ThreadedSoundCheck> m_soundCheck;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<StartWindow> m_startWindow;
    // Until the main window shows, no other window (an error report of the load) is the
    // program's last one: closing it must not end the program.
    std::unique_ptr<QEventLoopLocker> m_running;
    bool m_painted = false;
};
