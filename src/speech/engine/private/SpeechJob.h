#pragma once

#ifndef PARLORA_SPEECH_PRIVATE
#error "engine/private/ belongs to the speech library: include engine/SpeechEngine.h instead"
#endif

#include "engine/private/SampleGain.h"
#include "engine/SpeechText.h"
#include "text/Pronunciation.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>

class SoundFileWriter;
class SpeechText;
class SpeechTimeline;

// What one speak hands to the engine: the text and the control's values at that moment.
struct SpeechJob {
    std::shared_ptr<SpeechText> text;
    QByteArray voice;
    int rate = 175;
    int pitch = 50;
    int gain = kUnityGain;                   // on the samples
    std::shared_ptr<SoundFileWriter> writer; // null: the sound device
    // A file job's words and silences as written, for subtitles (worker only until it ends).
    std::shared_ptr<SpeechTimeline> timeline;
    // Rewrites each piece before it is spoken; word positions stay those of `text`. The run
    // holds the voice's language and, on the worker, the rules stopped for this speak.
    std::shared_ptr<const PronunciationList> pronunciation;
    CorrectionRun correction;
    // A device job's times: each timed part starts that long after the job's first sample
    // (`timeOrigin` in the stream, set when it is first taken; under the engine's mutex).
    std::shared_ptr<const SpeechTiming> timing;
    std::optional<qint64> timeOrigin;
    qint32 speak = 0;                // the control's number of this speak
    size_t part = 0;                 // next piece starts in this part of the text...
    qsizetype position = 0;          // ...here (under the engine's mutex)
    bool correctionReported = false; // worker only
    std::uint64_t generation = 0;
};
