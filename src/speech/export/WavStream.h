#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// A mono 16-bit WAV stream written one after the other to a file descriptor that may be a
// pipe (standard output): the header comes first with the length that readers of streamed
// WAV take for "until the end", and is set to the true lengths at the end where the
// descriptor is a file that allows it.
class WavStream
{
public:
    WavStream(int fd, int sampleRate);
    WavStream(const WavStream &) = delete;
    WavStream &operator=(const WavStream &) = delete;

    // Asked while a write into a pipe or a device waits for room, now and then: true ends
    // the write as failed, so that a reader that stops reading does not hold the writer.
    void setStopCheck(std::function<bool()> stopped) { m_stopped = std::move(stopped); }

    bool write(const int16_t *samples, qint64 count);
    // Writes what is buffered and, where it can, the true lengths.
    bool finish();
    // Why the last write failed.
    QString errorString() const { return m_error; }

private:
    bool put(const char *data, size_t size);
    bool flushBuffer();

    int m_fd;
    int m_sampleRate;
    std::function<bool()> m_stopped;
    bool m_started = false;
    bool m_regular = false;
    bool m_failed = false;
    qint64 m_headerAt = -1; // the header's offset in a file, -1 for a pipe
    quint64 m_dataBytes = 0;
    std::vector<char> m_buffer;
    QString m_error;
};
