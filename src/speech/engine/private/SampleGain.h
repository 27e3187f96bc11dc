#pragma once

#ifndef PARLORA_SPEECH_PRIVATE
#error "engine/private/ belongs to the speech library: include engine/SpeechEngine.h instead"
#endif

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>

// A control's volume as a factor on its samples, in 4096ths.
constexpr int kUnityGain = 4096;

// `count` samples of `from` with `gain` on them into `to` (which may be `from`).
inline void ApplyGain(const int16_t *from, int16_t *to, qint64 count, int gain)
{
    if (gain == kUnityGain) {
        if (to != from)
            std::memcpy(to, from, size_t(count) * sizeof(int16_t));
        return;
    }
    for (qint64 i = 0; i < count; ++i)
        to[i] = int16_t(std::clamp((int(from[i]) * gain) >> 12, -32768, 32767));
}
