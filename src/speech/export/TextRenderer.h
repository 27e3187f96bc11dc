#pragma once

#include "errors/ErrorRecord.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SpeechEngine;
class SpeechVoice;

// Speech of texts into memory with a voice, its values and pronunciation list as they were
// when it was made, usable on any one thread at a time: the cues of subtitles, each rendered
// to be placed at its time. `speak` gives nothing when the engine failed.
struct TextRenderer {
    int sampleRate = 0;
    int rate = 0;     // the speed chosen
    int fastest = 0;  // the engine's fastest
    QString voice;    // its name
    QString language; // its language tag
    std::function<std::optional<std::vector<int16_t>>(const QString &text, int rate)> speak;
};

// A renderer speaking with a copy of `voice` as it is now, on a channel of its own on `engine`
// (`voice`'s), closed with the last copy of `speak`. One without `speak`, and `failure`, when
// the voice is not there.
TextRenderer MakeTextRenderer(std::shared_ptr<SpeechEngine> engine, const SpeechVoice &voice,
                              ErrorRecord &failure);
