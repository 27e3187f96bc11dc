#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// A 16-bit PCM mono WAV file written as it grows. The header is brought up to date after
// each flush, so the file is a valid WAV of what was written so far at every step.
class WavWriter
{
public:
    // The RIFF size field is 32 bits: the data chunk may hold at most this many bytes.
    static constexpr qint64 MaxDataBytes = 0xFFFFFFFFLL - 36 - 1; // even

    WavWriter(int sampleRate, qint64 maxDataBytes = MaxDataBytes);
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    // Replaces any file of that name.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    QString errorString() const { return m_failed ? m_error : m_file.errorString(); }

    // Appends samples up to the size limit; false when the limit cut them short or the
    // disk refused them (the file is still closed cleanly by finish()).
    bool write(const int16_t *samples, qint64 count);
    bool limitReached() const { return m_limitReached; }
    // The disk refused samples: what reached it stays, with a header that says so.
    bool failed() const { return m_failed; }
    bool flush();
    // Writes the final header and closes the file.
    bool finish();

private:
    bool writeHeader();

    QFile m_file;
    int m_sampleRate;
    qint64 m_maxDataBytes;
    qint64 m_dataBytes = 0;
    bool m_limitReached = false;
    bool m_failed = false;
    QString m_error; // why the disk refused
    std::vector<char> m_pending;
};
