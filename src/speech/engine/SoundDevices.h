#pragma once

#include <QString>
#include <QStringList>

// The sound server's outputs as it describes them, and the one it plays to unless told
// otherwise. Asks the server and waits at most `timeoutMs` for its answer.
struct SoundOutputs {
    bool answered = false;
    bool timedOut = false; // a server was there but did not answer in time
    QStringList outputs;
    QString defaultOutput;
};
SoundOutputs ListSoundOutputs(int timeoutMs = 2000);

// True when the sound server lists at least one output device. A server that does not answer
// within 2 s counts as present, since speaking waits for it and reports when it never comes.
// Waits for the server: the window asks it through a ThreadedSoundCheck.
bool SoundCardPresent();
