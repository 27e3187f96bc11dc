#pragma once

#include "FakeSpeechControl.h"
#include "i18n/TextLookup.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/VoicePanel.h"
#include "platform/SoundCheck.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <memory>
#include <QAction>
#include <QTest>

// MainWindow with the speaking commands counted instead of run.
class SpyMainWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    int speaks = 0;
    int stops = 0;
    int pauses = 0;
    void speak() override { ++speaks; }
    void stopSpeech() override { ++stops; }
    void pause() override { ++pauses; }
};

// One main window over the program folder of `env` and the given settings, with every other
// dependency scripted or recorded.
template <typename Window> struct MainWindowHarnessOf {
    Settings &settings;
    TextLookup texts;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    RecordingErrorReporter reporter;
    FakeSpeechControl voice;
    FakeSpeechControl voice2;
    bool soundCard = true;
    // Answered at the load: the sound server's question is long done by then.
    struct AnsweredAtLoad : SoundCheck {
        const bool &present;
        explicit AnsweredAtLoad(const bool &answer) : present(answer) {}
        void whenAnswered(QObject *, std::function<void(bool)> then) override { then(present); }
    } soundCheck{soundCard};
    std::unique_ptr<Window> window;

    MainWindowHarnessOf(const TestEnvironment &env, Settings &stored)
        : settings(stored), texts(env.folder())
    {
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        window = std::make_unique<Window>(MainWindowServices{settings, texts, prompts, launcher,
                                                             reporter, voice, voice2, soundCheck,
                                                             QLocale(QLocale::German)});
    }

    Window &load(const QString &commandLine = {})
    {
        window->load(commandLine);
        return *window;
    }

    template <typename T> T *child(const char *name) const
    {
        T *found = window->template findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    QAction *action(const char *name) const { return child<QAction>(name); }
    // The text of `key` in the window's current language.
    QString text(const QString &key) const { return texts.GetLanguageString(key); }
};

using MainWindowHarness = MainWindowHarnessOf<SpyMainWindow>;
