#pragma once

#ifndef PARLORA_SPEECH_PRIVATE
#error "engine/private/ belongs to the speech library: include engine/SpeechEngine.h instead"
#endif

#include "engine/private/SoundStream.h"
#include "engine/private/SpeechJob.h"
#include "engine/SpeechEngine.h"
#include "errors/ErrorRecord.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// Speech that failed in the background: the speak it belongs to and why.
struct SpeechFailure {
    qint32 speak;
    ErrorRecord error;
};

// The engine-side state of one speech control. Guarded by the engine's mutex.
struct SpeechChannel {
    std::deque<std::shared_ptr<SpeechJob>> jobs;
    std::uint64_t generation = 0;
    bool paused = false;
    // The worker synthesizes for the channel or closes its file: stop() waits for it.
    bool inWorker = false;
    // A file job is spoken by run processes on `runs`: the worker leaves the channel alone,
    // stop() waits for it too. Joined under the engine's mutex once it has ended.
    bool inRuns = false;
    std::thread runs;
    // The device stream the sink reads.
    SoundStream stream;

    // The last failure that ended a speak, for Busy(), and every failure, for the control's
    // signal.
    std::optional<SpeechFailure> lastEnding;
    std::deque<SpeechFailure> failures;
    // Timed parts that ran over, for the control's signal.
    std::deque<CueOverrun> overruns;
    // Called with the mutex held, from any thread: data arrived for a starved sink, a job
    // ended or failed. Must only post.
    std::function<void()> wake;
};
