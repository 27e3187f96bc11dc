#include "speaking/VoiceCatalogue.h"

#include "engine/SpeechControl.h"
#include "text/LanguageNames.h"

VoiceCatalogue::VoiceCatalogue(SpeechControl &voice, const ProgramFolder &folder)
    : m_voice(voice), m_folder(folder)
{
}

QStringList VoiceCatalogue::Names(int filter)
{
    QStringList names;
    const qint32 count = m_voice.VoiceCount();
    for (qint32 n = 1; n <= count; ++n) {
        const qint32 gender = filter == AllVoices ? 0 : m_voice.VoiceGender(n);
        const bool passes = filter == AllVoices || (filter == MaleVoices && gender == 2) ||
                            (filter == FemaleVoices && gender == 1);
        if (passes)
            names << m_voice.VoiceName(n);
    }
    return names;
}

qint32 VoiceCatalogue::GetVoiceIndex(const QString &name)
{
    const qint32 count = m_voice.VoiceCount();
    qint32 found = 0;
    for (qint32 n = 0; n <= count; ++n) {
        if (m_voice.VoiceName(n) == name)
            found = n;
    }
    return found;
}

bool VoiceCatalogue::IsMale(qint32 voice)
{
    return m_voice.VoiceGender(voice) == 2;
}

std::optional<VoiceCatalogue::SliderRange>
VoiceCatalogue::range(Getter min, Getter max, Getter value, int belowMin, int aboveMax)
{
    qint32 read[3] = {};
    const Getter getters[3] = {min, max, value};
    for (int i = 0; i < 3; ++i) {
        read[i] = (m_voice.*getters[i])();
        if (m_voice.failed())
            return std::nullopt;
    }
    return SliderRange{read[0] - belowMin, read[1] + aboveMax, read[2]};
}

std::optional<VoiceCatalogue::SliderRange> VoiceCatalogue::SpeedRange()
{
    return range(&SpeechControl::MinSpeed, &SpeechControl::MaxSpeed, &SpeechControl::Speed, 0, 1);
}

std::optional<VoiceCatalogue::SliderRange> VoiceCatalogue::VolumeRange()
{
    return range(&SpeechControl::MinVolume, &SpeechControl::MaxVolume, &SpeechControl::Volume, 0,
                 0);
}

std::optional<VoiceCatalogue::SliderRange> VoiceCatalogue::PitchRange()
{
    return range(&SpeechControl::MinPitch, &SpeechControl::MaxPitch, &SpeechControl::Pitch, 1, 0);
}

std::optional<QString> VoiceCatalogue::LanguageName(const QString &voiceName,
                                                    const QString &interfaceLanguage)
{
    const qint32 code = m_voice.VoiceLanguage(GetVoiceIndex(voiceName));
    if (m_voice.failed())
        return std::nullopt;
    ErrorRecord ignored;
    return LookUpLanguageName(m_folder, interfaceLanguage, code, ignored);
}
