#pragma once

#include "engine/VoiceSource.h"

// The number of the first English voice of `voices`, the first voice where there is none.
inline qint32 FirstEnglishVoice(VoiceSource &voices)
{
    for (qint32 v = 1; v <= voices.VoiceCount(); ++v)
        if (voices.VoiceName(v).startsWith(QStringLiteral("English")))
            return v;
    return 1;
}
