#pragma once

#include <QString>

// The voices a speech output offers and its values with their limits: what the voice
// catalogue reads. Voices are numbered from 1 to VoiceCount(). A call that fails returns 0 or
// the empty text, and failed() tells it until the next call.
class VoiceSource
{
public:
    virtual ~VoiceSource() = default;

    virtual qint32 VoiceCount() = 0;
    // Voice 0 gives the empty text and does not fail.
    virtual QString VoiceName(qint32 voice) = 0;
    // 2 male, 1 female.
    virtual qint32 VoiceGender(qint32 voice) = 0;
    // The Windows language identifier (LCID) of the voice's language, 4096 where none exists.
    virtual qint32 VoiceLanguage(qint32 voice) = 0;
    // The voice's language as a tag ("de", "en-us"), as pronunciation rules name it.
    virtual QString VoiceLanguageTag(qint32 voice) = 0;

    // Speed in words per minute; pitch and volume on the engine's scales. The limits are
    // those of the current voice.
    virtual qint32 Speed() = 0;
    virtual qint32 MinSpeed() = 0;
    virtual qint32 MaxSpeed() = 0;
    virtual qint32 Pitch() = 0;
    virtual qint32 MinPitch() = 0;
    virtual qint32 MaxPitch() = 0;
    virtual qint32 Volume() = 0;
    virtual qint32 MinVolume() = 0;
    virtual qint32 MaxVolume() = 0;

    virtual bool failed() const = 0;
};
