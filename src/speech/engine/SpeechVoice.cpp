/*
 * Holds the voice, speed, pitch, two volumes and pronunciation list of one speech output, checks
 * voice numbers against the engine's catalogue, and packs the current values into a SpeechJob in
 * makeJob(). Voice numbers are one-based indexes into the catalogue. Each public method clears the
 * last error first, and checkVoice() records NoEngine or InvalidCall when it refuses a number.
 */
#include "engine/SpeechVoice.h"

#include "engine/private/SpeechJob.h"
#include "engine/SpeechText.h"
#include "errors/ErrorNumbers.h"

#include <algorithm>

using namespace ErrorNumber;

SpeechVoice::SpeechVoice(std::shared_ptr<SpeechEngine> engine) : m_engine(std::move(engine))
{
    // Start with an English voice where there is one.
    const auto &voices = m_engine->voices();
    // The first voice tagged en-gb or en is chosen; if there is none, m_voice keeps its default of
    // 1.
    for (size_t i = 0; i < voices.size(); ++i) {
        if (voices[i].language == "en-gb" || voices[i].language == "en") {
            // Catalogue index 0 is voice number 1.
            m_voice = qint32(i) + 1;
            break;
        }
    }
}

bool SpeechVoice::checkVoice(qint32 voice)
{
    // An engine that did not start reports its own start error, even for a voice number that would
    // otherwise be in range.
    if (!m_engine->ready()) {
        m_lastError.set(NoEngine, m_engine->initError());
        return false;
    }
    if (voice >= 1 && voice <= qint32(m_engine->voices().size()))
        return true;
    m_lastError.set(InvalidCall, QStringLiteral("There is no voice number %1.").arg(voice));
    return false;
}

qint32 SpeechVoice::VoiceCount()
{
    m_lastError.clear();
    return qint32(m_engine->voices().size());
}

QString SpeechVoice::VoiceName(qint32 voice)
{
    m_lastError.clear();
    // Voice 0 gives an empty name with no error recorded, unlike any other number out of range.
    if (voice == 0)
        return {};
    return checkVoice(voice) ? m_engine->voices()[size_t(voice - 1)].name : QString();
}

qint32 SpeechVoice::VoiceGender(qint32 voice)
{
    m_lastError.clear();
    return checkVoice(voice) ? m_engine->voices()[size_t(voice - 1)].gender : 0;
}

qint32 SpeechVoice::VoiceLanguage(qint32 voice)
{
    m_lastError.clear();
    return checkVoice(voice) ? m_engine->voices()[size_t(voice - 1)].languageId : 0;
}

QString SpeechVoice::VoiceLanguageTag(qint32 voice)
{
    m_lastError.clear();
    return checkVoice(voice) ? QString::fromLatin1(m_engine->voices()[size_t(voice - 1)].language)
                             : QString();
}

bool SpeechVoice::SetCurrentVoice(qint32 voice)
{
    m_lastError.clear();
    if (!checkVoice(voice))
        return false;
    m_voice = voice;
    return true;
}

void SpeechVoice::SetSpeed(qint32 value)
{
    m_lastError.clear();
    m_speed = std::clamp(value, kMinSpeed, kMaxSpeed);
}

void SpeechVoice::SetPitch(qint32 value)
{
    m_lastError.clear();
    m_pitch = std::clamp(value, kMinPitch, kMaxPitch);
}

void SpeechVoice::SetVolume(qint32 value)
{
    m_lastError.clear();
    m_volume = std::clamp(value, kMinVolume, kMaxVolume);
}

void SpeechVoice::SetSecondVolume(qint32 value)
{
    m_lastError.clear();
    m_secondVolume = std::clamp(value, kMinVolume, kMaxVolume);
}

void SpeechVoice::Change(qint32 speed, qint32 volume, qint32 pitch)
{
    m_lastError.clear();
    m_speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    // Both volumes get the same value, so gain() works out to volume * 4096 / 100: a volume of 100
    // gives 4096, which is unity.
    m_volume = m_secondVolume = std::clamp(volume, kMinVolume, kMaxVolume);
    m_pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void SpeechVoice::SetPronunciationList(std::shared_ptr<const PronunciationList> list)
{
    m_lastError.clear();
    m_pronunciation = std::move(list);
}

std::shared_ptr<SpeechJob> SpeechVoice::makeJob(std::shared_ptr<SpeechText> text)
{
    m_lastError.clear();
    // On a refused voice, lastError stays set and the caller gets null.
    if (!checkVoice(m_voice))
        return nullptr;
    auto job = std::make_shared<SpeechJob>();
    // The timing is read before the move, because the moved-from text pointer is null afterwards.
    job->timing = text ? text->timing() : nullptr;
    job->text = std::move(text);
    const VoiceInfo &voice = m_engine->voices()[size_t(m_voice - 1)];
    job->voice = voice.espeakName;
    job->correction.language = QString::fromLatin1(voice.language);
    job->rate = m_speed;
    job->pitch = m_pitch;
    // The two volumes are mixed down here: 100 and 50 give 150 * 4096 / 200 = 3072.
    job->gain = gain();
    job->pronunciation = m_pronunciation;
    return job;
}
