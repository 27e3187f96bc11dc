#include "engine/private/EspeakLibrary.h"

#include "engine/LanguageCodes.h"

#include <QSet>

#include <espeak-ng/speak_lib.h>

namespace
{

QString voiceDisplayName(const char *name)
{
    return QString::fromUtf8(name).replace(u'_', u' ').simplified();
}

// What the library's callback needs of one synthesis: it comes as the events' user data.
struct Synthesis {
    EspeakLibrary::Receiver &receiver;
    std::vector<SpokenWord> &words;
};

int onSynthesized(short *wav, int count, espeak_EVENT *events)
{
    if (!events || !events->user_data)
        return 0;
    auto *synthesis = static_cast<Synthesis *>(events->user_data);
    synthesis->words.clear();
    for (const espeak_EVENT *e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD && e->length > 0 && e->text_position >= 1)
            synthesis->words.push_back({qint64(e->sample), size_t(e->text_position - 1)});
    }
    return synthesis->receiver.sound(wav, count, synthesis->words) ? 0 : 1;
}

} // namespace

// eSpeak NG 1.51 makes a sound device of its own at every start, whatever the output mode
// (later versions only for playback): pcaudiolib then opens a stream on the sound server to
// see that it works, which takes a 64 MB shared memory pool and waits without end for a
// server that takes the connection and never answers. This program plays through its own
// output and takes the samples from the library, so that device is never made: this
// definition is found before pcaudiolib's for the library's call, and the library runs as on
// a machine without sound, which its every use of the device allows for.
extern "C" struct audio_object *create_audio_device_object(const char *, const char *, const char *)
{
    return nullptr;
}

EspeakLibrary &EspeakLibrary::instance()
{
    // Never destroyed, as the library is never ended: the shared engine, a static made before
    // it, goes after it at exit and stops its worker only then.
    static auto *library = new EspeakLibrary;
    return *library;
}

int EspeakLibrary::start()
{
    std::lock_guard lock(m_mutex);
    if (m_tried)
        return m_sampleRate;
    m_tried = true;
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 60, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        return 0;
    m_sampleRate = rate;
    espeak_SetSynthCallback(&onSynthesized);
    espeak_SetParameter(espeakVOLUME, 100, 0);

    // Every language voice as a male and a female rendition.
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    QSet<QString> names;
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE *v = list[i];
        if (!v->identifier || !v->name)
            continue;
        const QByteArray id(v->identifier);
        QByteArray language;
        if (v->languages && v->languages[0])
            language = QByteArray(v->languages + 1);
        const QString base = voiceDisplayName(v->name);
        const qint32 lcid = LanguageCodes::lcidForLanguage(language);
        for (const bool male : {true, false}) {
            VoiceInfo info;
            info.language = language;
            info.languageId = lcid;
            info.gender = male ? 2 : 1;
            // The engine's own voices are mostly male; its variants give the other sex.
            if (male)
                info.espeakName = v->gender == 2 ? id + "+m3" : id;
            else
                info.espeakName = v->gender == 2 ? id : id + "+f3";
            info.name = base + (male ? QStringLiteral(" male") : QStringLiteral(" female"));
            if (names.contains(info.name))
                info.name += QStringLiteral(" (%1)").arg(QString::fromUtf8(id));
            names.insert(info.name);
            m_voices.push_back(std::move(info));
        }
    }
    return m_sampleRate;
}

std::vector<VoiceInfo> EspeakLibrary::voices()
{
    std::lock_guard lock(m_mutex);
    return m_voices;
}

SpeechLibraryInfo EspeakLibrary::info()
{
    std::lock_guard lock(m_mutex);
    const char *dataFolder = nullptr;
    const char *version = espeak_Info(&dataFolder);
    return {QString::fromLatin1(version), QString::fromLocal8Bit(dataFolder)};
}

bool EspeakLibrary::Turn::setVoice(const QByteArray &voice)
{
    if (m_library.m_voice == voice)
        return true;
    if (espeak_SetVoiceByName(voice.constData()) != EE_OK) {
        m_library.m_voice.clear();
        return false;
    }
    m_library.m_voice = voice;
    return true;
}

void EspeakLibrary::Turn::setRateAndPitch(int rate, int pitch)
{
    espeak_SetParameter(espeakRATE, rate, 0);
    espeak_SetParameter(espeakPITCH, pitch, 0);
}

bool EspeakLibrary::Turn::synthesize(const QByteArray &utf8, bool endPause, Receiver &receiver)
{
    std::vector<SpokenWord> words;
    Synthesis synthesis{receiver, words};
    const unsigned flags = espeakCHARS_UTF8 | (endPause ? espeakENDPAUSE : 0);
    return espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, flags,
                        nullptr, &synthesis) == EE_OK;
}
