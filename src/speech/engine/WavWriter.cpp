/*
 * Writes 16-bit mono PCM samples to a WAV file. open writes a 44-byte header with no data, write
 * gathers samples in memory up to a byte cap, flush appends them and rewrites the header's sizes,
 * and finish flushes and closes; the destructor calls finish. Because the header is rewritten at
 * each flush, its sizes match the samples written so far.
 */
#include "engine/WavWriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace
{
constexpr qsizetype kFlushBytes = 256 * 1024;

void put32(char *at, quint32 value)
{
    qToLittleEndian<quint32>(value, at);
}
void put16(char *at, quint16 value)
{
    qToLittleEndian<quint16>(value, at);
}
} // namespace

WavWriter::WavWriter(int sampleRate, qint64 maxDataBytes)
    : m_sampleRate(sampleRate), m_maxDataBytes(std::min(maxDataBytes, MaxDataBytes) & ~qint64(1))
{
}

WavWriter::~WavWriter()
{
    finish();
}

bool WavWriter::open(const QString &path)
{
    // Opening again finishes the previous file first, so its header holds its final size.
    finish();
    m_file.setFileName(path);
    m_dataBytes = 0;
    m_limitReached = false;
    m_failed = false;
    m_pending.clear();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    if (!writeHeader()) {
        m_file.close();
        return false;
    }
    return true;
}

bool WavWriter::writeHeader()
{
    char h[44];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, quint32(36 + m_dataBytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 1); // mono
    put32(h + 24, quint32(m_sampleRate));
    put32(h + 28, quint32(m_sampleRate * 2));
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, quint32(m_dataBytes));
    // The header is written at 0, then the position returns to where the data ends, or to just
    // past the header for a new file.
    const qint64 end = m_file.pos();
    if (!m_file.seek(0) || m_file.write(h, sizeof h) != qint64(sizeof h))
        return false;
    return m_file.seek(std::max<qint64>(end, sizeof h));
}

bool WavWriter::write(const int16_t *samples, qint64 count)
{
    if (!m_file.isOpen() || m_failed)
        return false;
    qint64 bytes = count * 2;
    // Buffered bytes count against the cap. Samples past it are dropped, and write returns false
    // from then on.
    const qint64 room = m_maxDataBytes - m_dataBytes - qint64(m_pending.size());
    if (bytes > room) {
        bytes = room;
        m_limitReached = true;
    }
    const char *from = reinterpret_cast<const char *>(samples);
    m_pending.insert(m_pending.end(), from, from + bytes);
    if (qsizetype(m_pending.size()) >= kFlushBytes && !flush())
        return false;
    return !m_limitReached;
}

bool WavWriter::flush()
{
    if (!m_file.isOpen() || m_failed)
        return false;
    if (!m_pending.empty()) {
        const qint64 n = qint64(m_pending.size());
        if (m_file.write(m_pending.data(), n) != n) {
            // Keep the header true to what reached the disk.
            m_failed = true;
            m_error = m_file.errorString();
            m_pending.clear();
            // The size is taken from the file and made even, and the file is cut to it.
            m_dataBytes = std::max<qint64>(0, m_file.size() - 44) & ~qint64(1);
            m_file.resize(44 + m_dataBytes);
            m_file.seek(44 + m_dataBytes);
            writeHeader();
            return false;
        }
        m_dataBytes += n;
        m_pending.clear();
    }
    return writeHeader();
}

bool WavWriter::finish()
{
    if (!m_file.isOpen())
        return true;
    const bool ok = flush() && !m_failed;
    m_file.close();
    return ok;
}
