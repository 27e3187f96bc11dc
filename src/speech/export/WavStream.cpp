#include "export/WavStream.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr size_t kBufferBytes = 256 * 1024;
constexpr size_t kHeaderBytes = 44;
// The length that readers of streamed WAV (sox among them) take for "until the end".
constexpr quint32 kUnknown = 0x7FFFF000u;
constexpr quint32 kLargest = 0xFFFFFFFFu;
// How often a write that waits for room asks whether to stop.
constexpr int kWaitMs = 100;

// The canonical 44-byte header of 16-bit mono PCM.
void makeHeader(char *header, int sampleRate, quint32 riffSize, quint32 dataSize)
{
    std::memcpy(header, "RIFF", 4);
    qToLittleEndian(riffSize, header + 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, header + 16);
    qToLittleEndian<quint16>(1, header + 20); // PCM
    qToLittleEndian<quint16>(1, header + 22); // mono
    qToLittleEndian(quint32(sampleRate), header + 24);
    qToLittleEndian(quint32(sampleRate) * 2, header + 28);
    qToLittleEndian<quint16>(2, header + 32);
    qToLittleEndian<quint16>(16, header + 34);
    std::memcpy(header + 36, "data", 4);
    qToLittleEndian(dataSize, header + 40);
}

} // namespace

WavStream::WavStream(int fd, int sampleRate) : m_fd(fd), m_sampleRate(sampleRate)
{
    m_buffer.reserve(kBufferBytes);
}

bool WavStream::put(const char *data, size_t size)
{
    // Into a pipe with room for it, a write of PIPE_BUF bytes at most does not block.
    const bool watched = m_stopped && !m_regular;
    while (size > 0) {
        if (watched) {
            pollfd ready{m_fd, POLLOUT, 0};
            const int polled = ::poll(&ready, 1, kWaitMs);
            if (m_stopped()) {
                m_failed = true;
                m_error = QStringLiteral("stopped");
                return false;
            }
            if (polled == 0 || (polled < 0 && errno == EINTR))
                continue;
        }
        const ssize_t n = ::write(m_fd, data, watched ? std::min<size_t>(size, PIPE_BUF) : size);
        if (n < 0 && (errno == EINTR || (watched && errno == EAGAIN)))
            continue;
        if (n <= 0) {
            m_failed = true;
            m_error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool WavStream::flushBuffer()
{
    const bool ok = m_buffer.empty() || put(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

bool WavStream::write(const int16_t *samples, qint64 count)
{
    if (m_failed)
        return false;
    if (!m_started) {
        m_started = true;
        // A file written from its current place (not appended to) can take the lengths later.
        struct stat info {
        };
        const int flags = ::fcntl(m_fd, F_GETFL);
        m_regular = ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode);
        if (m_regular && flags >= 0 && !(flags & O_APPEND))
            m_headerAt = ::lseek(m_fd, 0, SEEK_CUR);
        char header[kHeaderBytes];
        makeHeader(header, m_sampleRate, kUnknown + kHeaderBytes - 8, kUnknown);
        m_buffer.insert(m_buffer.end(), header, header + kHeaderBytes);
    }
    const auto *bytes = reinterpret_cast<const char *>(samples);
    const size_t size = size_t(count) * 2;
    if (m_buffer.size() + size > kBufferBytes && !flushBuffer())
        return false;
    if (size >= kBufferBytes) {
        if (!put(bytes, size))
            return false;
    } else {
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    }
    m_dataBytes += size;
    return true;
}

bool WavStream::finish()
{
    if (!m_started && !write(nullptr, 0))
        return false;
    if (m_failed || !flushBuffer())
        return false;
    // Past 4 GiB the lengths stay unknown, as a WAV file cannot tell them.
    if (m_headerAt < 0 || m_dataBytes + kHeaderBytes - 8 > kLargest)
        return true;
    char header[kHeaderBytes];
    makeHeader(header, m_sampleRate, quint32(m_dataBytes + kHeaderBytes - 8), quint32(m_dataBytes));
    if (::pwrite(m_fd, header, kHeaderBytes, m_headerAt) != ssize_t(kHeaderBytes)) {
        m_failed = true;
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}
