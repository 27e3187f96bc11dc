#pragma once

#include "errors/ErrorRecord.h"
#include "parallel/SpeechRuns.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class PronunciationList;

// Speaks a run on the calling thread straight through the library, piece by piece as the
// engine's worker does (the same pieces, list, voice, speed, pitch and gain), without a
// thread of its own, so that the process may fork with the library loaded.
class RunSynthesizer
{
public:
    struct Values {
        QByteArray voice;
        int rate = 175;
        int pitch = 50;
        int gain = 4096;
        const PronunciationList *pronunciation = nullptr;
        QString language; // the voice's, for the rules of one language
    };

    // Takes what a run gives as it comes.
    class Output
    {
    public:
        // False stops the run.
        virtual bool sound(const int16_t *samples, int count) = 0;
        // A word begun at `sample` at `offset`, both counted from the run's start.
        virtual void word(qint64 sample, qsizetype offset) = 0;

    protected:
        ~Output() = default;
    };

    // Starts the library and loads `voice`; the failure, if any.
    static ErrorRecord start(const QByteArray &voice);

    // Speaks `run` into `output`. The failure that ended it, if any (an output that stopped
    // is one, with no description); the first failure of the pronunciation list, after which
    // the piece is spoken as corrected so far, comes in `warning`.
    static ErrorRecord speak(const SpeechRun &run, const Values &values, Output &output,
                             ErrorRecord &warning);
};
