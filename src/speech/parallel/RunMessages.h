#pragma once

#include "errors/ErrorRecord.h"
#include "parallel/SpeechRuns.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

// What the process that renders a long text and its run processes tell each other through
// their pipes: frames of a type and a length, in the machine's own byte order (both ends are
// the same program on the same machine).
namespace RunMessages
{

enum class Type : quint32 {
    // To a worker.
    Setup = 1, // the voice and its values, once
    Run,       // a run to speak
    // From a worker.
    Ready,   // the voice is loaded
    Samples, // int16_t samples of the run, counted from its start
    Words,   // Word records
    Warning, // the pronunciation list failed; the run goes on
    RunEnd,  // the run is spoken whole
    Failed,  // the worker or its run failed; nothing more comes from it
};

struct Frame {
    Type type;
    QByteArray payload;
};

// A word the library reached: its first sample and its offset, both counted from the start
// of the run.
struct Word {
    qint64 sample;
    qint64 offset;
};

// What every run is spoken with.
struct Setup {
    QByteArray voice; // the library's name of the voice
    qint32 rate = 175;
    qint32 pitch = 50;
    qint32 gain = 4096;
    QByteArray pronunciation; // PronunciationList::toBytes(), empty for none
    QString language;         // the voice's, for the rules of one language
};

// Frames are at most this long; a longer one is a fault of the other end.
constexpr quint32 kMaxPayload = 64 * 1024 * 1024;

// The bytes before a frame's payload, and putting them there: a large frame is written where
// it was gathered, without a copy.
constexpr qsizetype kHeaderBytes = 8;
void putHeader(Type type, quint32 length, char *to);

QByteArray frame(Type type, const QByteArray &payload = {});
QByteArray setupFrame(const Setup &setup);
QByteArray runFrame(const SpeechRun &run);
QByteArray failedFrame(const ErrorRecord &error);
QByteArray warningFrame(const ErrorRecord &error);

std::optional<Setup> readSetup(const QByteArray &payload);
std::optional<SpeechRun> readRun(const QByteArray &payload);
ErrorRecord readError(const QByteArray &payload);

// Frames out of a byte stream that comes in pieces of any size.
class FrameReader
{
public:
    void add(const char *data, qsizetype size);
    // The next whole frame; nothing while it has not all come. A frame that cannot be one
    // (an unknown type, a length past kMaxPayload) makes broken() true.
    std::optional<Frame> next();
    bool broken() const { return m_broken; }
    // Bytes taken but not yet read as frames.
    qsizetype pending() const { return m_buffer.size() - m_at; }

private:
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_broken = false;
};

// Writes all of `bytes` to `fd`, going on after interruptions; false (errno set) when it
// cannot. A socket is written without SIGPIPE.
bool writeAll(int fd, const char *bytes, qsizetype size);
inline bool writeAll(int fd, const QByteArray &bytes)
{
    return writeAll(fd, bytes.constData(), bytes.size());
}

} // namespace RunMessages
