#include "mainwindow/StartUp.h"

#include "dialogs/StartWindow.h"
#include "mainwindow/MainWindow.h"
#include "platform/SoundCheck.h"

#include <QEvent>
#include <QEventLoopLocker>
#include <QGuiApplication>
#include <QTimer>

StartUp::StartUp(const StartUpServices &services) : m_services(services) {}

StartUp::~StartUp() = default;

SpeechControls &StartUp::speech()
{
    if (!m_speech)
        m_speech = std::make_unique<SpeechControls>(m_services.startSpeech());
    return *m_speech;
}

void StartUp::open(const QString &commandLine)
{
    m_running = std::make_unique<QEventLoopLocker>();
    // The answer is in long before the start delay is over, unless the server hangs.
    m_soundCheck = std::make_unique<ThreadedSoundCheck>(m_services.soundCardPresent);
    m_startWindow = std::make_unique<StartWindow>(
        m_services.settings, m_services.texts, [this, commandLine]() -> QWidget * {
            SpeechControls &controls = speech();
            m_mainWindow = std::make_unique<MainWindow>(MainWindowServices{
                m_services.settings, m_services.texts, m_services.prompts, m_services.launcher,
                m_services.errorReporter, controls.voice, controls.voice2, *m_soundCheck});
            m_mainWindow->load(commandLine);
            return m_mainWindow.get();
        });
    m_startWindow->installEventFilter(this);
    m_startWindow->load();
}

bool StartUp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_startWindow.get())
        return false;
    if (event->type() == QEvent::Paint && !m_painted) {
        // The window is on the screen once this paint has gone out: the engine starts then.
        m_painted = true;
        QTimer::singleShot(0, this, [this] {
            QGuiApplication::sync();
            speech();
        });
    } else if (event->type() == QEvent::Close && m_mainWindow && m_mainWindow->isVisible()) {
        // The main window shows: from now on it ends the program when it closes.
        m_running.reset();
    }
    return false;
}
