/*
 * Stands in for a speech engine in tests. Every entry point first goes through enter, which clears
 * the last error, logs the call as Name(argument), and fails with error 5 for the operations
 * listed in m_failing. Voices are numbered from 1, and the getters and setters act on the voice
 * numbered m_current. Speak keeps each text together with the pronunciation list and language tag
 * in force at that moment; spokenTexts applies those lists only when asked. RendererNow returns a
 * synthetic renderer that turns text into a square-wave tone.
 */
#include "FakeSpeechControl.h"

#include "engine/SpeechText.h"
#include "text/Pronunciation.h"

#include <algorithm>

FakeSpeechControl::FakeSpeechControl(QList<Voice> voices, QObject *parent)
    : SpeechControl(parent), m_voices(std::move(voices))
{
}

QList<FakeSpeechControl::Voice> FakeSpeechControl::standardVoices()
{
    // Each standard voice narrows one range, so tests can watch clamping on that property alone.
    // In tagOf, language 1031 maps to de and 1033 to en-us.
    Voice anna{QStringLiteral("Anna"), 1, 1031};
    anna.minSpeed = 100;
    anna.maxSpeed = 300;
    anna.speed = 150;
    Voice bernd{QStringLiteral("Bernd"), 2, 1031};
    bernd.minPitch = 10;
    bernd.maxPitch = 80;
    bernd.pitch = 40;
    Voice clara{QStringLiteral("Clara"), 1, 1033};
    clara.minVolume = 10;
    clara.maxVolume = 150;
    clara.volume = 90;
    Voice david{QStringLiteral("David"), 2, 1033};
    return {anna, bernd, clara, david};
}

QStringList FakeSpeechControl::takeCalls()
{
    QStringList calls;
    // Swapping hands over the log and leaves m_calls empty, so the next takeCalls sees only later
    // calls.
    calls.swap(m_calls);
    return calls;
}

QStringList FakeSpeechControl::callsNamed(const QString &name) const
{
    QStringList found;
    for (const QString &call : m_calls) {
        // The name is the text before the first parenthesis, so SetSpeed(120) matches SetSpeed.
        // The log is left unchanged.
        if (call.section(u'(', 0, 0) == name)
            found << call;
    }
    return found;
}

bool FakeSpeechControl::enter(const QString &operation, const QString &argument)
{
    // Clearing first means a successful call never leaves behind an error from an earlier one.
    clearError();
    // The call is logged even when it is then made to fail.
    m_calls << operation + u'(' + argument + u')';
    if (m_failing.contains(operation)) {
        setError(5, operation + QStringLiteral(" refused"));
        return false;
    }
    return true;
}

FakeSpeechControl::Voice *FakeSpeechControl::voiceAt(qint32 number)
{
    // Valid numbers run from 1 to the voice count; 0, negative numbers and larger numbers give
    // null.
    if (number < 1 || number > m_voices.size())
        return nullptr;
    return &m_voices[number - 1];
}

FakeSpeechControl::Voice *FakeSpeechControl::current()
{
    return voiceAt(m_current);
}

qint32 FakeSpeechControl::VoiceCount()
{
    return enter(QStringLiteral("VoiceCount")) ? qint32(m_voices.size()) : 0;
}

QString FakeSpeechControl::VoiceName(qint32 voice)
{
    if (!enter(QStringLiteral("VoiceName"), QString::number(voice)))
        return {};
    // Voice 0 gives an empty name without an error, unlike other numbers that have no voice.
    if (voice == 0)
        return {};
    if (const Voice *v = voiceAt(voice))
        return v->name;
    setError(5, QStringLiteral("No such voice"));
    return {};
}

qint32 FakeSpeechControl::VoiceGender(qint32 voice)
{
    if (!enter(QStringLiteral("VoiceGender"), QString::number(voice)))
        return 0;
    const Voice *v = voiceAt(voice);
    // An unknown voice gives 0 without setting an error.
    return v ? v->gender : 0;
}

qint32 FakeSpeechControl::VoiceLanguage(qint32 voice)
{
    if (!enter(QStringLiteral("VoiceLanguage"), QString::number(voice)))
        return 0;
    const Voice *v = voiceAt(voice);
    return v ? v->language : 0;
}

QString FakeSpeechControl::VoiceLanguageTag(qint32 voice)
{
    if (!enter(QStringLiteral("VoiceLanguageTag"), QString::number(voice)))
        return QString();
    return tagOf(voiceAt(voice));
}

QString FakeSpeechControl::tagOf(const Voice *voice)
{
    if (!voice)
        return QString();
    // An explicit tag takes precedence over the one derived from the language number.
    if (!voice->tag.isEmpty())
        return voice->tag;
    return voice->language == 1031   ? QStringLiteral("de")
           : voice->language == 1033 ? QStringLiteral("en-us")
                                     : QString();
}

qint32 FakeSpeechControl::CurrentVoice()
{
    return enter(QStringLiteral("CurrentVoice")) ? m_current : 0;
}

bool FakeSpeechControl::SetCurrentVoice(qint32 voice)
{
    if (!enter(QStringLiteral("SetCurrentVoice"), QString::number(voice)))
        return false;
    // A failed change leaves m_current as it was.
    if (!voiceAt(voice)) {
        setError(5, QStringLiteral("No such voice"));
        return false;
    }
    m_current = voice;
    return true;
}

bool FakeSpeechControl::SelectVoice(qint32 voice)
{
    // The call is only logged; the current voice does not change.
    return enter(QStringLiteral("SelectVoice"), QString::number(voice));
}

// Each generated getter reads its field from the current voice. It returns 0 when no voice is
// current or the operation is set to fail.
#define FAKE_GETTER(Name, field)                                                                   \
    qint32 FakeSpeechControl::Name()                                                               \
    {                                                                                              \
        if (!enter(QStringLiteral(#Name)))                                                         \
            return 0;                                                                              \
        const Voice *v = current();                                                                \
        return v ? v->field : 0;                                                                   \
    }
FAKE_GETTER(Speed, speed)
FAKE_GETTER(MinSpeed, minSpeed)
FAKE_GETTER(MaxSpeed, maxSpeed)
FAKE_GETTER(Pitch, pitch)
FAKE_GETTER(MinPitch, minPitch)
FAKE_GETTER(MaxPitch, maxPitch)
FAKE_GETTER(Volume, volume)
FAKE_GETTER(MinVolume, minVolume)
FAKE_GETTER(MaxVolume, maxVolume)
#undef FAKE_GETTER

#define FAKE_SETTER(Name, field, low, high)                                                        \
    bool FakeSpeechControl::Name(qint32 value)                                                     \
    {                                                                                              \
        if (!enter(QStringLiteral(#Name), QString::number(value)))                                 \
            return false;                                                                          \
        if (Voice *v = current())                                                                  \
            v->field = std::clamp(value, v->low, v->high);                                         \
        return true;                                                                               \
    }
FAKE_SETTER(SetSpeed, speed, minSpeed, maxSpeed)
FAKE_SETTER(SetPitch, pitch, minPitch, maxPitch)
FAKE_SETTER(SetVolume, volume, minVolume, maxVolume)
#undef FAKE_SETTER

bool FakeSpeechControl::SetSecondVolume(qint32 value)
{
    if (!enter(QStringLiteral("SetSecondVolume"), QString::number(value)))
        return false;
    // The value is stored as given, without clamping.
    m_secondVolume = value;
    return true;
}

bool FakeSpeechControl::SetPronunciationList(std::shared_ptr<const PronunciationList> list)
{
    // The logged argument is list when a list is given and empty otherwise, so the log shows
    // whether one was set.
    if (!enter(QStringLiteral("SetPronunciationList"), list ? QStringLiteral("list") : QString()))
        return false;
    m_pronunciation = std::move(list);
    return true;
}

bool FakeSpeechControl::Speak(const QString &text)
{
    return Speak(SpeechText::whole(text));
}

bool FakeSpeechControl::Speak(std::shared_ptr<SpeechText> text)
{
    if (!enter(QStringLiteral("Speak"), text->joined()))
        return false;
    // The three lists grow together, so index i of each belongs to the i-th text spoken. The list
    // and tag stored are those current at this call, not at the later spokenTexts call.
    m_texts << std::move(text);
    m_lists << m_pronunciation;
    m_languages << tagOf(voiceAt(m_current));
    return true;
}

QStringList FakeSpeechControl::spokenTexts() const
{
    QStringList spoken;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        const QString text = m_texts[i]->joined();
        ErrorRecord ignored;
        CorrectionRun run{m_languages[i], {}};
        // Corrections run only now, using the tag recorded at speaking time. List errors are
        // ignored, and a text spoken without a list comes back as joined.
        spoken << (m_lists[i] ? m_lists[i]->correct(text, run, ignored).text() : text);
    }
    return spoken;
}

bool FakeSpeechControl::ChangeSpeaking(qint32 speed, qint32 volume, qint32 pitch)
{
    if (!enter(QStringLiteral("ChangeSpeaking"),
               QStringLiteral("%1,%2,%3").arg(speed).arg(volume).arg(pitch)))
        return false;
    if (Voice *v = current()) {
        // Each value is clamped to the current voice's range, so speed 400 on Anna becomes 300.
        // With no current voice the call still succeeds but changes nothing.
        v->speed = std::clamp(speed, v->minSpeed, v->maxSpeed);
        v->volume = std::clamp(volume, v->minVolume, v->maxVolume);
        v->pitch = std::clamp(pitch, v->minPitch, v->maxPitch);
    }
    return true;
}

bool FakeSpeechControl::Pause()
{
    if (!enter(QStringLiteral("Pause")))
        return false;
    m_paused = true;
    return true;
}

bool FakeSpeechControl::Resume()
{
    if (!enter(QStringLiteral("Resume")))
        return false;
    m_paused = false;
    return true;
}

bool FakeSpeechControl::Stop()
{
    if (!enter(QStringLiteral("Stop")))
        return false;
    // Stop also ends a pause.
    m_paused = false;
    return true;
}

bool FakeSpeechControl::SetOutputFile(const QString &path)
{
    if (!enter(QStringLiteral("SetOutputFile"), path))
        return false;
    m_outputFile = path;
    return true;
}

bool FakeSpeechControl::SetFileReserve(qint64 bytes)
{
    if (!enter(QStringLiteral("SetFileReserve"), QString::number(bytes)))
        return false;
    m_fileReserve = bytes;
    return true;
}

QString FakeSpeechControl::OutputFile()
{
    return enter(QStringLiteral("OutputFile")) ? m_outputFile : QString();
}

qint32 FakeSpeechControl::Busy()
{
    return enter(QStringLiteral("Busy")) ? m_busy : 0;
}

TextRenderer FakeSpeechControl::RendererNow()
{
    if (!enter(QStringLiteral("RendererNow")))
        return {};
    // A speed of 175 is used when no voice is current.
    const qint32 speed = current() ? current()->speed : 175;
    // 60 ms of tone a character at 175 words a minute, in proportion at other speeds, with
    // 20 ms of silence before and after: the shape of speech where the schedule looks.
    return {22050,
            speed,
            449,
            current() ? current()->name : QString(),
            QStringLiteral("de"),
            [](const QString &text, int rate) -> std::optional<std::vector<int16_t>> {
                // Multiplying before each division keeps precision: 10 characters at rate 175 give
                // 13230 samples of tone (60 ms each at 22050 Hz), and at rate 350 they give 6615.
                const qint64 sound = qint64(text.size()) * 60 * 22050 / 1000 * 175 / rate;
                // The 441 zero samples on each side are the 20 ms of silence, so the 10-character
                // example yields 14112 samples in all.
                std::vector<int16_t> samples(size_t(441 + sound + 441), 0);
                for (qint64 i = 0; i < sound; ++i)
                    samples[size_t(441 + i)] = int16_t(i % 50 < 25 ? 6000 : -6000);
                return samples;
            }};
}
