#include "engine/EspeakSpeechControl.h"

#include "engine/WavWriter.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

using namespace ErrorNumber;

namespace
{

// Playback that shows no progress for this long although it should is taken as lost.
constexpr qint64 kStallMs = 5000;

} // namespace

SpeechAudioSource::SpeechAudioSource(SpeechEngine *engine, SpeechChannel *channel, QObject *parent)
    : QIODevice(parent), m_engine(engine), m_channel(channel)
{
}

qint64 SpeechAudioSource::readData(char *data, qint64 maxSize)
{
    const qint64 n = m_engine->read(*m_channel, data, maxSize);
    if (observer && n > 0)
        observer(n, m_engine->streamState(*m_channel).consumed);
    return n;
}

EspeakSpeechControl::EspeakSpeechControl(QObject *parent)
    : EspeakSpeechControl(SpeechEngine::shared(), parent)
{
}

EspeakSpeechControl::EspeakSpeechControl(std::shared_ptr<SpeechEngine> engine, QObject *parent)
    : SpeechControl(parent), m_engine(std::move(engine))
{
    m_channel = m_engine->openChannel([this] {
        // Runs on the worker with the engine locked; closeChannel() clears it before we go.
        QMetaObject::invokeMethod(this, &EspeakSpeechControl::onWake, Qt::QueuedConnection);
    });
    m_source = new SpeechAudioSource(m_engine.get(), m_channel.get(), this);
    m_tick.setInterval(5);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &EspeakSpeechControl::onTick);
    // Start with an English voice where there is one.
    const auto &voices = m_engine->voices();
    for (size_t i = 0; i < voices.size(); ++i) {
        if (voices[i].language == "en-gb" || voices[i].language == "en") {
            m_voice = qint32(i) + 1;
            break;
        }
    }
}

EspeakSpeechControl::~EspeakSpeechControl()
{
    m_engine->closeChannel(m_channel);
    // The sink goes before its source.
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        delete m_sink;
    }
}

bool EspeakSpeechControl::checkEngine()
{
    if (m_engine->ready())
        return true;
    setError(NoEngine, m_engine->initError());
    return false;
}

bool EspeakSpeechControl::checkVoice(qint32 voice)
{
    if (!checkEngine())
        return false;
    if (voice >= 1 && voice <= qint32(m_engine->voices().size()))
        return true;
    setError(InvalidCall, QStringLiteral("There is no voice number %1.").arg(voice));
    return false;
}

qint32 EspeakSpeechControl::VoiceCount()
{
    clearError();
    return qint32(m_engine->voices().size());
}

QString EspeakSpeechControl::VoiceName(qint32 voice)
{
    clearError();
    if (voice == 0)
        return {};
    return checkVoice(voice) ? m_engine->voices()[size_t(voice - 1)].name : QString();
}

qint32 EspeakSpeechControl::VoiceGender(qint32 voice)
{
    clearError();
    return checkVoice(voice) ? m_engine->voices()[size_t(voice - 1)].gender : 0;
}

qint32 EspeakSpeechControl::VoiceLanguage(qint32 voice)
{
    clearError();
    return checkVoice(voice) ? m_engine->voices()[size_t(voice - 1)].languageId : 0;
}

qint32 EspeakSpeechControl::CurrentVoice()
{
    clearError();
    return m_voice;
}

bool EspeakSpeechControl::SetCurrentVoice(qint32 voice)
{
    clearError();
    if (!checkVoice(voice))
        return false;
    m_voice = voice;
    return true;
}

bool EspeakSpeechControl::SelectVoice(qint32 voice)
{
    // The voice is loaded on the worker with each job; selecting only makes it current.
    return SetCurrentVoice(voice);
}

bool EspeakSpeechControl::SetSpeed(qint32 value)
{
    clearError();
    m_speed = std::clamp(value, kMinSpeed, kMaxSpeed);
    return true;
}

bool EspeakSpeechControl::SetPitch(qint32 value)
{
    clearError();
    m_pitch = std::clamp(value, kMinPitch, kMaxPitch);
    return true;
}

bool EspeakSpeechControl::SetVolume(qint32 value)
{
    clearError();
    m_volume = std::clamp(value, kMinVolume, kMaxVolume);
    return true;
}

bool EspeakSpeechControl::SetSecondVolume(qint32 value)
{
    clearError();
    m_secondVolume = std::clamp(value, kMinVolume, kMaxVolume);
    return true;
}

bool EspeakSpeechControl::SetOutputFile(const QString &path)
{
    clearError();
    m_outputFile = path;
    return true;
}

QString EspeakSpeechControl::OutputFile()
{
    clearError();
    return m_outputFile;
}

bool EspeakSpeechControl::ensureSink()
{
    if (m_sink && m_sink->state() != QAudio::StoppedState)
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        setError(NoDevice, QStringLiteral("There is no sound output device."));
        return false;
    }
    // A sink stopped by Stop starts again; one that failed, or plays elsewhere than the
    // present default output, is replaced.
    if (m_sink && (m_sink->error() != QAudio::NoError || m_sinkDevice != device)) {
        m_sink->disconnect(this);
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    if (!m_sink) {
        QAudioFormat format;
        format.setSampleRate(m_engine->sampleRate());
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        m_sink = new QAudioSink(device, format, this);
        m_sinkDevice = device;
    }
    if (!m_source->isOpen())
        m_source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_sink->disconnect(this);
    m_sink->start(m_source);
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        setError(NoDevice, QStringLiteral("The sound device could not be opened."));
        m_sink->deleteLater();
        m_sink = nullptr;
        return false;
    }
    // Watched only once started, so that a failing start is handled here alone.
    connect(m_sink, &QAudioSink::stateChanged, this, &EspeakSpeechControl::onSinkState);
    if (m_paused)
        m_sink->suspend();
    m_lastConsumed = -1;
    return true;
}

bool EspeakSpeechControl::Speak(const QString &text)
{
    clearError();
    if (!checkVoice(m_voice))
        return false;
    const VoiceInfo &voice = m_engine->voices()[size_t(m_voice - 1)];
    auto job = std::make_shared<SpeechJob>();
    job->text = text;
    job->voice = voice.espeakName;
    job->rate = m_speed;
    job->pitch = m_pitch;
    // Mono output: the two volumes are the two channels' gains, mixed down.
    job->gain = (m_volume + m_secondVolume) * 4096 / 200;
    if (!m_outputFile.isEmpty()) {
        job->writer = m_engine->pendingWriter(*m_channel, m_outputFile);
        if (!job->writer) {
            auto writer =
                std::make_shared<WavWriter>(m_engine->sampleRate(), m_engine->wavSizeLimit());
            if (!writer->open(m_outputFile)) {
                setError(FileAccess, QStringLiteral("The file %1 could not be written: %2")
                                         .arg(m_outputFile, writer->errorString()));
                return false;
            }
            job->writer = std::move(writer);
        }
    } else if (!ensureSink()) {
        return false;
    }
    const bool device = !job->writer;
    job->speak = ++m_speaks;
    m_engine->enqueue(*m_channel, std::move(job));
    if (device) {
        m_sinceProgress.start();
        m_tick.start();
    }
    return true;
}

bool EspeakSpeechControl::Pause()
{
    clearError();
    m_paused = true;
    m_engine->setPaused(*m_channel, true);
    if (m_sink && (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState))
        m_sink->suspend();
    return true;
}

bool EspeakSpeechControl::Resume()
{
    clearError();
    m_paused = false;
    m_engine->setPaused(*m_channel, false);
    if (m_sink && m_sink->state() == QAudio::SuspendedState) {
        m_sink->resume();
        Q_EMIT m_source->readyRead();
    }
    m_sinceProgress.start();
    return true;
}

bool EspeakSpeechControl::Stop()
{
    clearError();
    ++m_stops;
    m_engine->stop(*m_channel);
    m_paused = false;
    m_tick.stop();
    if (m_sink)
        m_sink->stop();
    return true;
}

qint32 EspeakSpeechControl::Busy()
{
    clearError();
    // The playback check first: it may give up a stalled device and drop the jobs.
    const bool playing = devicePlaybackPending();
    const bool busy = playing || m_engine->streamState(*m_channel).jobsLeft;
    // A failure that ended speech in the background is reported once, here.
    const ErrorRecord failure = m_engine->takeAsyncError(*m_channel);
    if (failure.Number != 0)
        setError(failure.Number, failure.Description);
    return busy ? 1 : 0;
}

qint64 EspeakSpeechControl::bufferedSamples() const
{
    const auto state = m_engine->streamState(*m_channel);
    return state.written - state.consumed;
}

bool EspeakSpeechControl::devicePlaybackPending()
{
    if (!m_sink || m_sink->state() == QAudio::StoppedState)
        return false;
    const auto state = m_engine->streamState(*m_channel);
    if (state.written == 0)
        return false;
    // The sink goes idle as soon as its source runs dry, a buffer before the end is heard:
    // the end is when its clock has passed the last sample written.
    const qint64 processedUs = m_sink->processedUSecs();
    const qint64 played = std::min(processedUs * m_engine->sampleRate() / 1000000, state.consumed);
    if (state.consumed >= state.written && played >= state.written - m_engine->sampleRate() / 100)
        return false;
    if (m_sink->state() == QAudio::SuspendedState) {
        m_sinceProgress.start();
        return true;
    }
    // The sink's clock runs on from the local time even when the server stops answering, so
    // progress is the sink taking samples while there are some to take.
    if (state.consumed != m_lastConsumed || state.consumed >= state.written) {
        m_lastConsumed = state.consumed;
        m_sinceProgress.start();
    } else if (m_sinceProgress.isValid() && m_sinceProgress.elapsed() > kStallMs) {
        endDevicePlayback(QStringLiteral("The sound device stopped playing."));
        return false;
    }
    return true;
}

void EspeakSpeechControl::endDevicePlayback(const QString &failure)
{
    ++m_stops;
    m_engine->stop(*m_channel);
    m_paused = false;
    m_tick.stop();
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    if (!failure.isEmpty())
        m_engine->reportError(*m_channel, DeviceFailed, failure);
}

void EspeakSpeechControl::onWake()
{
    // Data for a sink that ran dry: pull mode restarts on readyRead.
    if (m_sink && m_sink->state() == QAudio::IdleState)
        Q_EMIT m_source->readyRead();
}

void EspeakSpeechControl::onTick()
{
    if (!m_sink) {
        m_tick.stop();
        return;
    }
    // A word is raised once the sink has taken its first sample. The sink's clock lags its
    // reads by a few hundred milliseconds on some servers, so it is not used here.
    const auto state = m_engine->streamState(*m_channel);
    const quint64 stops = m_stops;
    for (const WordMark &mark : m_engine->takeMarks(*m_channel, state.consumed)) {
        m_lastWordSample = mark.sample;
        Q_EMIT WordPosition(mark.speak, 0, mark.offset * 2);
        if (m_stops != stops || !m_sink)
            return; // a receiver stopped the speech
    }
    if (m_sink && m_sink->state() == QAudio::IdleState && state.written > state.consumed)
        Q_EMIT m_source->readyRead();
    if (!devicePlaybackPending() && !m_engine->streamState(*m_channel).jobsLeft)
        m_tick.stop();
}

void EspeakSpeechControl::onSinkState(QAudio::State state)
{
    if (!m_sink || state != QAudio::StoppedState || m_sink->error() == QAudio::NoError)
        return;
    // The sound server went away: the speech ends here.
    endDevicePlayback(QStringLiteral("The sound device failed while speaking."));
}

void EspeakSpeechControl::setConsumeObserver(
    std::function<void(qint64 bytes, qint64 consumedSamples)> observer)
{
    m_source->observer = std::move(observer);
}
