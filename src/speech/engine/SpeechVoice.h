#pragma once

#include "engine/SpeechEngine.h"
#include "engine/VoiceSource.h"
#include "errors/ErrorRecord.h"

#include <memory>

class PronunciationList;
class SpeechText;
struct SpeechJob;

// The voice and values one speech output speaks with, over the engine's voices: what a speak
// hands to the engine. The window's controls keep one each, parlora-render one for its run.
// Every call clears lastError() first; one that fails records why.
class SpeechVoice final : public VoiceSource
{
public:
    explicit SpeechVoice(std::shared_ptr<SpeechEngine> engine);

    SpeechEngine &engine() const { return *m_engine; }

    qint32 VoiceCount() override;
    QString VoiceName(qint32 voice) override;
    qint32 VoiceGender(qint32 voice) override;
    qint32 VoiceLanguage(qint32 voice) override;
    QString VoiceLanguageTag(qint32 voice) override;
    qint32 CurrentVoice() { return get(m_voice); }
    bool SetCurrentVoice(qint32 voice);

    qint32 Speed() override { return get(m_speed); }
    qint32 MinSpeed() override { return get(kMinSpeed); }
    qint32 MaxSpeed() override { return get(kMaxSpeed); }
    qint32 Pitch() override { return get(m_pitch); }
    qint32 MinPitch() override { return get(kMinPitch); }
    qint32 MaxPitch() override { return get(kMaxPitch); }
    qint32 Volume() override { return get(m_volume); }
    qint32 MinVolume() override { return get(kMinVolume); }
    qint32 MaxVolume() override { return get(kMaxVolume); }
    // Values outside the limits are clamped.
    void SetSpeed(qint32 value);
    void SetPitch(qint32 value);
    void SetVolume(qint32 value);
    void SetSecondVolume(qint32 value);
    // Speed, both volumes and pitch at once.
    void Change(qint32 speed, qint32 volume, qint32 pitch);
    void SetPronunciationList(std::shared_ptr<const PronunciationList> list);
    // Mono output: the two volumes are the two channels' gains, mixed down (4096 = unity).
    int gain() const { return (m_volume + m_secondVolume) * 4096 / 200; }

    // What a speak of `text` hands to the engine now: the current voice, values and
    // pronunciation list; nothing (and lastError()) when the voice is not there.
    std::shared_ptr<SpeechJob> makeJob(std::shared_ptr<SpeechText> text);

    const ErrorRecord &lastError() const { return m_lastError; }
    bool failed() const override { return m_lastError.Number != 0; }

    // eSpeak NG's ranges; speed stays below the point where its speed-up breaks the word
    // positions.
    static constexpr qint32 kMinSpeed = 80, kMaxSpeed = 449, kDefaultSpeed = 175;
    static constexpr qint32 kMinPitch = 0, kMaxPitch = 99, kDefaultPitch = 50;
    static constexpr qint32 kMinVolume = 0, kMaxVolume = 200, kDefaultVolume = 100;

private:
    qint32 get(qint32 value)
    {
        m_lastError.clear();
        return value;
    }
    bool checkVoice(qint32 voice);

    std::shared_ptr<SpeechEngine> m_engine;
    qint32 m_voice = 1;
    qint32 m_speed = kDefaultSpeed;
    qint32 m_pitch = kDefaultPitch;
    qint32 m_volume = kDefaultVolume;
    qint32 m_secondVolume = kDefaultVolume;
    std::shared_ptr<const PronunciationList> m_pronunciation;
    ErrorRecord m_lastError;
};
