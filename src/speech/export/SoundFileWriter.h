#pragma once

#include "export/SoundFormat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// A mono sound file written as it grows, in any of the export formats, through libsndfile.
//
// WAV is RF64 that stays a plain RIFF WAVE while it is below 4 GiB, so no length of speech is
// cut; its header is brought up to date on every flush, so that the file is a valid WAV of
// what was written so far. MP3 (LAME itself, 48 kbit/s constant), Ogg Vorbis (quality 0.4), Opus
// (32 kbit/s, resampled to 24 kHz, the nearest rate it takes) and FLAC keep the speech's rate
// otherwise.
class SoundFileWriter
{
public:
    explicit SoundFileWriter(int sampleRate, SoundFormat format = SoundFormat::Wav);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter &) = delete;
    SoundFileWriter &operator=(const SoundFileWriter &) = delete;

    // Replaces any file of that name.
    bool open(const QString &path);
    bool isOpen() const;
    QString path() const { return m_path; }
    // Why the last open, write or finish failed.
    QString errorString() const { return m_error; }
    // A write, flush or close failed: the file ends with what reached the disk.
    bool failed() const { return m_failed; }
    SoundFormat format() const { return m_format; }

    // Appends samples; false when the disk or the encoder refused them (finish() still closes
    // the file).
    bool write(const int16_t *samples, qint64 count);
    // Everything written so far reaches the file (and for WAV its header).
    bool flush();
    // Ends the stream, writes the final header and closes the file.
    bool finish();

    // Samples handed to write() since open().
    qint64 samplesWritten() const { return m_samples; }

    // Leaves at least `bytes` free on the file's disk: once less is free, write() fails and the
    // file ends with what it holds. How much is free is asked before the first samples and
    // then after every megabyte, of `freeBytes` when given (the file system otherwise).
    void setSpaceReserve(qint64 bytes, std::function<qint64()> freeBytes = {});

    // Runs of zero bytes are skipped instead of written, leaving holes in a sparse file, so
    // that tests can pass 4 GiB of silence without the disk space.
    void setSparseForTesting(bool sparse) { m_sparse = sparse; }

private:
    struct Output;
    bool fail(const QString &why);
    bool keepsReserve(qint64 count);
    bool resampleAndWrite(const int16_t *samples, qint64 count, bool last);
    bool encodeMp3(const int16_t *samples, qint64 count);
    bool finishMp3();

    int m_sampleRate;
    SoundFormat m_format;
    QString m_path;
    QString m_error;
    qint64 m_samples = 0;
    bool m_failed = false;
    bool m_sparse = false;
    qint64 m_reserve = 0;
    std::function<qint64()> m_freeBytes;
    qint64 m_uncheckedBytes = -1; // -1: nothing asked since open()
    std::unique_ptr<Output> m_out;
};
