/*
 * Builds a Form1 over test doubles held as harness fields, so tests can script prompts, inspect
 * launches and errors and drive two speech controls. SpyForm1 counts the speaking commands instead
 * of running them. load passes a command line to Form_Load, and child finds named widgets.
 */
#pragma once

#include "FakeSpeechControl.h"
#include "mainwindow/Form1.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"

#include <memory>
#include <QTest>

// Form1 with the speaking commands counted instead of run.
class SpyForm1 : public Form1
{
public:
    using Form1::Form1;
    int speaks = 0;
    int stops = 0;
    int pauses = 0;
    void GoSpeak() override { ++speaks; }
    void StopSpeech() override { ++stops; }
    void Pause() override { ++pauses; }
};

// One main window with every dependency scripted or recorded.
template <typename Window> struct Form1HarnessOf {
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    RecordingErrorReporter reporter;
    FakeSpeechControl voice;
    FakeSpeechControl voice2;
    bool soundCard = true;
    std::unique_ptr<Window> form;

    Form1HarnessOf()
    {
        // The lambda captures this, so it reads soundCard each time Form1 calls it, and the
        // harness must stay where it was built.
        form = std::make_unique<Window>(Form1::Services{prompts, launcher, reporter, voice,
                                                          voice2, [this] { return soundCard; }});
    }

    Window &load(const QString &commandLine = {})
    {
        form->Form_Load(commandLine);
        return *form;
    }

    template <typename T> T *child(const char *name) const
    {
        // A missing child ends the whole run through qFatal, so a misnamed widget fails at once
        // instead of crashing later on a null pointer.
        T *found = form->template findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
};

using Form1Harness = Form1HarnessOf<SpyForm1>;
