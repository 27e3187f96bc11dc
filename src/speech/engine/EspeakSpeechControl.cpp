#include "engine/EspeakSpeechControl.h"

#include "engine/private/PulseOutput.h"
#include "engine/private/SpeechChannel.h"
#include "engine/SpeechText.h"
#include "export/SoundFileWriter.h"
#include "subtitles/SpeechTimeline.h"

#include <QFileInfo>

#include <algorithm>

using namespace ErrorNumber;

namespace
{

// While words are due, the next one is looked at no later than this.
constexpr int kLongestTickMs = 50;

} // namespace

EspeakSpeechControl::EspeakSpeechControl(QObject *parent)
    : EspeakSpeechControl(SpeechEngine::shared(), parent)
{
}

EspeakSpeechControl::EspeakSpeechControl(std::shared_ptr<SpeechEngine> engine, QObject *parent)
    : SpeechControl(parent), m_engine(std::move(engine)), m_voice(m_engine)
{
    PulseOutput::Callbacks callbacks;
    callbacks.pull = [this](char *data, qint64 maxBytes) {
        const qint64 n = m_engine->read(*m_channel, data, maxBytes);
        std::lock_guard lock(m_observerMutex);
        if (m_consumeObserver && n > 0)
            m_consumeObserver(data, n, m_engine->streamState(*m_channel).consumed);
        return n;
    };
    callbacks.failed = [this](bool everConnected, const QString &description) {
        QMetaObject::invokeMethod(
            this,
            [this, everConnected, description] { onOutputFailed(everConnected, description); },
            Qt::QueuedConnection);
    };
    m_output = std::make_unique<PulseOutput>(
        m_engine->sampleRate() > 0 ? m_engine->sampleRate() : 22050, std::move(callbacks));
    m_channel = m_engine->openChannel([this] {
        // Runs on the worker with the engine locked; closeChannel() clears it before we go.
        m_output->dataAvailable();
        QMetaObject::invokeMethod(this, &EspeakSpeechControl::onWake, Qt::QueuedConnection);
    });
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &EspeakSpeechControl::onTick);
}

EspeakSpeechControl::~EspeakSpeechControl()
{
    // The worker lets go of the channel first, then the output stops pulling from it.
    m_engine->closeChannel(m_channel);
    m_output.reset();
}

bool EspeakSpeechControl::SetSpeed(qint32 value)
{
    m_voice.SetSpeed(value);
    return relay(true);
}

bool EspeakSpeechControl::SetPitch(qint32 value)
{
    m_voice.SetPitch(value);
    return relay(true);
}

bool EspeakSpeechControl::SetVolume(qint32 value)
{
    m_voice.SetVolume(value);
    return relay(true);
}

bool EspeakSpeechControl::SetSecondVolume(qint32 value)
{
    m_voice.SetSecondVolume(value);
    return relay(true);
}

bool EspeakSpeechControl::SetOutputFile(const QString &path)
{
    clearError();
    m_outputFile = path;
    return true;
}

bool EspeakSpeechControl::SetFileReserve(qint64 bytes)
{
    clearError();
    m_fileReserve = std::max<qint64>(bytes, 0);
    return true;
}

QString EspeakSpeechControl::OutputFile()
{
    clearError();
    return m_outputFile;
}

bool EspeakSpeechControl::SetPronunciationList(std::shared_ptr<const PronunciationList> list)
{
    m_voice.SetPronunciationList(std::move(list));
    return relay(true);
}

bool EspeakSpeechControl::Speak(const QString &text)
{
    return Speak(SpeechText::whole(text));
}

TextRenderer EspeakSpeechControl::RendererNow()
{
    ErrorRecord failure;
    TextRenderer renderer = MakeTextRenderer(m_engine, m_voice, failure);
    if (failure.failed())
        setError(failure.Number, failure.Description);
    else
        clearError();
    return renderer;
}

bool EspeakSpeechControl::Speak(std::shared_ptr<SpeechText> text)
{
    auto job = relay(m_voice.makeJob(std::move(text)));
    if (!job)
        return false;
    // A speak that follows one still under way into the same output shares its fate.
    const bool resting = !devicePlaybackPending() && !m_engine->streamState(*m_channel).jobsLeft;
    if (resting || m_outputFile != m_runOutput)
        endRun();
    job->speak = m_speaks + 1;
    if (!m_outputFile.isEmpty()) {
        if (!m_engine->enqueueToOpenFile(*m_channel, job, m_outputFile)) {
            // The file's extension names its format; WAV for any other.
            auto writer = std::make_shared<SoundFileWriter>(
                m_engine->sampleRate(), SoundFormatForExtension(QFileInfo(m_outputFile).suffix())
                                            .value_or(SoundFormat::Wav));
            writer->setSpaceReserve(m_fileReserve);
            if (!writer->open(m_outputFile)) {
                setError(FileAccess, QStringLiteral("The file %1 could not be written: %2")
                                         .arg(m_outputFile, writer->errorString()));
                return false;
            }
            job->writer = std::move(writer);
            job->timeline = std::make_shared<SpeechTimeline>();
            const VoiceInfo &voice = m_engine->voices()[size_t(m_voice.CurrentVoice() - 1)];
            m_fileSpeech = {m_outputFile,  job->text,
                            job->timeline, m_engine->sampleRate(),
                            voice.name,    QString::fromLatin1(voice.language)};
            m_engine->enqueue(*m_channel, std::move(job));
        }
        ++m_speaks;
        return true;
    }
    m_deviceSpeak = ++m_speaks;
    m_deviceActive = true;
    m_output->start();
    m_engine->enqueue(*m_channel, std::move(job));
    if (!m_tick.isActive())
        m_tick.start(0);
    return true;
}

bool EspeakSpeechControl::ChangeSpeaking(qint32 speed, qint32 volume, qint32 pitch)
{
    m_voice.Change(speed, volume, pitch);
    m_engine->retune(*m_channel, m_voice.Speed(), m_voice.Pitch(), m_voice.gain());
    return relay(true);
}

bool EspeakSpeechControl::Pause()
{
    clearError();
    m_paused = true;
    m_engine->setPaused(*m_channel, true);
    m_output->setPaused(true);
    return true;
}

bool EspeakSpeechControl::Resume()
{
    clearError();
    m_paused = false;
    m_engine->setPaused(*m_channel, false);
    m_output->setPaused(false);
    if (m_deviceActive && !m_tick.isActive())
        m_tick.start(0);
    return true;
}

bool EspeakSpeechControl::Stop()
{
    clearError();
    stopAll();
    endRun();
    return true;
}

void EspeakSpeechControl::endRun()
{
    m_runStart = m_speaks + 1;
    m_runOutput = m_outputFile;
    m_runFailure.clear();
}

void EspeakSpeechControl::stopAll()
{
    ++m_stops;
    // The output lets go of the stream before the engine empties what it pulls from.
    m_output->stop();
    m_engine->stop(*m_channel);
    m_paused = false;
    m_output->setPaused(false);
    m_tick.stop();
    m_deviceActive = false;
}

qint32 EspeakSpeechControl::Busy()
{
    clearError();
    const bool busy = devicePlaybackPending() || m_engine->streamState(*m_channel).jobsLeft;
    // A failure that ended the speaks of this run in the background, read after the state, so
    // that a speak that has just ended is seen with its failure.
    const ErrorRecord failure =
        m_runFailure.failed() ? m_runFailure : m_engine->endingFailure(*m_channel, m_runStart);
    if (failure.failed())
        setError(failure.Number, failure.Description);
    return busy ? 1 : 0;
}

qint64 EspeakSpeechControl::bufferedSamples() const
{
    const auto state = m_engine->streamState(*m_channel);
    return state.written - state.consumed;
}

qint64 EspeakSpeechControl::heardSamples()
{
    return m_output->heardSamples();
}

bool EspeakSpeechControl::devicePlaybackPending()
{
    // Until the listener has heard the last sample synthesized for the device. A server that
    // stopped answering only makes this wait; one that went away ends it (onOutputFailed).
    return m_deviceActive && m_output->heardSamples() < m_engine->streamState(*m_channel).written;
}

qint32 EspeakSpeechControl::currentDeviceSpeak()
{
    if (const auto mark = m_engine->nextMark(*m_channel))
        return mark->speak;
    return m_deviceSpeak;
}

void EspeakSpeechControl::emitFailures()
{
    for (const SpeechFailure &failure : m_engine->takeFailures(*m_channel))
        Q_EMIT SpeechFailed(failure.speak, failure.error.Number, failure.error.Description);
    for (const CueOverrun &over : m_engine->takeOverruns(*m_channel))
        Q_EMIT CueRanOver(over.speak, over.cue, over.overMs);
}

void EspeakSpeechControl::onWake()
{
    emitFailures();
    // New words may be due before the tick planned without them.
    if (m_deviceActive)
        scheduleTick(m_output->heardSamples());
}

void EspeakSpeechControl::onTick()
{
    if (!m_deviceActive)
        return;
    // A word is raised when the listener hears its first sample.
    const qint64 heard = m_output->heardSamples();
    const quint64 stops = m_stops;
    for (const WordMark &mark : m_engine->takeMarks(*m_channel, heard)) {
        Q_EMIT WordPosition(mark.speak, 0, mark.offset * 2);
        if (m_stops != stops)
            return; // a receiver stopped the speech
    }
    const auto state = m_engine->streamState(*m_channel);
    if (!state.jobsLeft && heard >= state.written) {
        // All heard: the output rests until the next speak.
        m_deviceActive = false;
        m_output->setIdle();
        return;
    }
    scheduleTick(heard);
}

void EspeakSpeechControl::scheduleTick(qint64 heard)
{
    int wait = kLongestTickMs;
    if (const auto mark = m_engine->nextMark(*m_channel)) {
        const qint64 ms = (mark->sample - heard) * 1000 / m_engine->sampleRate();
        wait = int(std::clamp<qint64>(ms, 1, kLongestTickMs));
    }
    m_tick.start(wait);
}

void EspeakSpeechControl::onOutputFailed(bool everConnected, const QString &description)
{
    // A report from a connection that a later speak has replaced meanwhile is stale.
    if (!m_output->failed())
        return;
    const bool speaking = m_deviceActive;
    const qint32 speak = currentDeviceSpeak();
    stopAll();
    // Nothing is lost when the server goes while nothing plays: the next speak connects anew.
    if (!speaking)
        return;
    const qint32 number = everConnected ? DeviceFailed : NoDevice;
    // Everything queued went with the device, a file queued behind it too.
    m_runFailure.set(number, description);
    m_engine->reportError(*m_channel, speak, number, description);
    emitFailures();
}

void EspeakSpeechControl::setConsumeObserver(
    std::function<void(const char *data, qint64 bytes, qint64 consumedSamples)> observer)
{
    std::lock_guard lock(m_observerMutex);
    m_consumeObserver = std::move(observer);
}
