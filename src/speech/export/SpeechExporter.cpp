#include "export/SpeechExporter.h"

#include "engine/SpeechControl.h"
#include "export/ExportProgress.h"
#include "speaking/SpeakingSession.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

constexpr int kPollMs = 50;

QString extensionOf(SoundFormat format)
{
    return QString::fromLatin1(SoundFormatInfo(format).extension);
}

bool startsLikeWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(4);
    return head.size() < 4 || head == "RIFF" || head == "RF64";
}

} // namespace

SpeechExporter::SpeechExporter(SpeechControl &voice, SpeechControl &voice2,
                               SpeakingSession &session, QObject *parent)
    : QObject(parent), m_voice(voice), m_voice2(voice2), m_session(session)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &SpeechExporter::poll);
}

SpeechExporter::~SpeechExporter()
{
    if (running()) {
        blockSignals(true);
        cancel();
    }
    stopWorker();
}

void SpeechExporter::start(const ExportOrder &order)
{
    if (running())
        return;
    m_order = order;
    m_clock.start();
    m_firstFraction = 0;
    QString error;
    const QString extension = extensionOf(order.format);
    if (!order.synchronous) {
        if (!m_output.create(order.target, extension, &error)) {
            m_step = Step::WaitingForVoice2; // so that end() reports it
            QTimer::singleShot(0, this, [this, error] { end(ExportOutcome::Failed, error); });
            return;
        }
        m_step = Step::WaitingForVoice2;
        m_firstWeight = 1;
        m_secondWeight =
            order.format == SoundFormat::Wav ? CopyCost() : ConversionCost(order.format);
        m_poll.start();
        QTimer::singleShot(0, this, &SpeechExporter::poll);
        return;
    }

    m_step = Step::Rendering;
    m_firstWeight = 1;
    m_secondWeight = order.format == SoundFormat::Wav ? 0 : ConversionCost(order.format);
    if (!m_rendered.create(order.target, extension, &error)) {
        QTimer::singleShot(0, this, [this, error] { end(ExportOutcome::Failed, error); });
        return;
    }
    if (!m_voice.SetOutputFile(m_rendered.path())) {
        const QString why = m_voice.lastError().Description;
        restoreVoices();
        QTimer::singleShot(0, this, [this, why] { end(ExportOutcome::Failed, why); });
        return;
    }
    // The second control renders the same text into its temporary file: it waits, so that
    // the export gets the engine to itself. Paused after the speak, which starts its rendering
    // afresh; a pause of the user's stays as it is.
    if (m_order.speak)
        m_order.speak();
    if (m_step != Step::Rendering)
        return; // cancelled meanwhile (the window closed during an error report)
    if (m_session.IsPaused() == 0)
        m_pausedVoice2 = m_voice2.Pause();
    if (m_voice.failed()) {
        const QString why = m_voice.lastError().Description;
        m_voice.Stop();
        restoreVoices();
        QTimer::singleShot(0, this, [this, why] { end(ExportOutcome::Failed, why); });
        return;
    }
    m_poll.start();
}

void SpeechExporter::poll()
{
    switch (m_step) {
    case Step::Rendering:
        pollRendering();
        break;
    case Step::WaitingForVoice2:
        pollVoice2();
        break;
    case Step::Transferring:
        pollTransfer();
        break;
    case Step::Idle:
        m_poll.stop();
        return;
    }
    if (running())
        Q_EMIT progressed();
}

double SpeechExporter::renderFraction(const QString &path, SoundFormat expected) const
{
    const qint64 size = QFileInfo(path).size();
    if (size <= 0)
        return 0;
    const SoundFormat format = startsLikeWav(path) ? SoundFormat::Wav : expected;
    const double estimate =
        EstimatedFileBytes(m_session.LastSpokenLength(), m_session.LastSpokenSpeed(), format);
    return std::min(0.99, double(size) / estimate);
}

void SpeechExporter::pollRendering()
{
    const qint32 busy = m_voice.Busy();
    // A control that cannot say whether it is busy, or that reports a failure of the
    // rendering, ends the wait.
    if (m_voice.failed()) {
        const QString why = m_voice.lastError().Description;
        m_voice.Stop();
        restoreVoices();
        end(ExportOutcome::Failed, why);
        return;
    }
    if (busy != 0) {
        m_firstFraction =
            std::max(m_firstFraction, renderFraction(m_rendered.path(), m_order.format));
        return;
    }
    renderingEnded();
}

void SpeechExporter::renderingEnded()
{
    restoreVoices();
    m_firstFraction = 1;
    const auto format = SoundFileFormat(m_rendered.path());
    QString error;
    if (!format) {
        end(ExportOutcome::Failed,
            QFile::exists(m_rendered.path())
                ? QStringLiteral("The speech was not rendered into a sound file.")
                : QString::fromLocal8Bit(std::strerror(ENOENT)));
        return;
    }
    if (*format == m_order.format) {
        if (!m_rendered.commit(&error)) {
            end(ExportOutcome::Failed, error);
            return;
        }
        end(ExportOutcome::Finished);
        return;
    }
    // Rendered as WAV: converted beside the target.
    if (!m_output.create(m_order.target, extensionOf(m_order.format), &error)) {
        end(ExportOutcome::Failed, error);
        return;
    }
    startTransfer(m_rendered.path(), true);
}

void SpeechExporter::pollVoice2()
{
    // The temporary file is copied only once its rendering has ended.
    const qint32 busy = m_voice2.Busy();
    if (m_voice2.failed()) {
        end(ExportOutcome::Failed, m_voice2.lastError().Description);
        return;
    }
    const QString source = m_session.TempWavePath();
    if (busy != 0) {
        m_firstFraction = std::max(m_firstFraction, renderFraction(source, SoundFormat::Wav));
        return;
    }
    m_firstFraction = 1;
    startTransfer(source, m_order.format != SoundFormat::Wav);
}

void SpeechExporter::startTransfer(const QString &source, bool convert)
{
    m_step = Step::Transferring;
    m_transfer = std::make_unique<TransferProgress>();
    m_workerDone = false;
    TransferProgress *progress = m_transfer.get();
    const QString target = m_output.path();
    const SoundFormat format = m_order.format;
    m_worker = std::thread([this, progress, source, target, format, convert] {
        QString error;
        const bool ok = convert ? ConvertSoundFile(source, target, format, *progress, &error)
                                : CopySoundFile(source, target, *progress, &error);
        {
            std::lock_guard lock(m_workerMutex);
            m_workerOk = ok;
            m_workerError = error;
        }
        m_workerDone = true;
        // Finished now rather than at the next look.
        QMetaObject::invokeMethod(this, &SpeechExporter::poll, Qt::QueuedConnection);
    });
    if (!m_poll.isActive())
        m_poll.start();
}

void SpeechExporter::pollTransfer()
{
    if (!m_workerDone)
        return;
    stopWorker();
    bool ok;
    QString error;
    {
        std::lock_guard lock(m_workerMutex);
        ok = m_workerOk;
        error = m_workerError;
    }
    m_rendered.discard();
    if (ok && m_output.commit(&error))
        end(ExportOutcome::Finished);
    else
        end(ExportOutcome::Failed, error);
}

void SpeechExporter::stopWorker()
{
    if (m_worker.joinable()) {
        if (m_transfer && !m_workerDone)
            m_transfer->cancel = true;
        m_worker.join();
    }
}

double SpeechExporter::fraction() const
{
    const double total = m_firstWeight + m_secondWeight;
    if (total <= 0)
        return 0;
    double done = m_firstWeight * m_firstFraction;
    if (m_step == Step::Transferring && m_transfer)
        done = m_firstWeight + m_secondWeight * m_transfer->fraction();
    return std::clamp(done / total, 0.0, 1.0);
}

std::optional<qint64> SpeechExporter::timeLeftMs() const
{
    return TimeLeftMs(elapsedMs(), fraction());
}

void SpeechExporter::restoreVoices()
{
    if (m_order.synchronous)
        m_voice.SetOutputFile(QString());
    if (m_pausedVoice2 && m_session.IsPaused() == 0)
        m_voice2.Resume();
    m_pausedVoice2 = false;
}

void SpeechExporter::cancel()
{
    if (!running())
        return;
    if (m_step == Step::Rendering) {
        m_voice.Stop();
        restoreVoices();
    }
    stopWorker();
    end(ExportOutcome::Cancelled);
}

void SpeechExporter::end(ExportOutcome::Kind kind, const QString &reason)
{
    if (!running())
        return;
    m_poll.stop();
    stopWorker();
    m_rendered.discard();
    m_output.discard();
    m_step = Step::Idle;
    Q_EMIT finished(ExportOutcome{kind, reason});
}
