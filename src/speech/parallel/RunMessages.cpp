/*
 * Encodes and decodes the frames between the renderer and its worker processes. A frame is an
 * 8-byte header of type and payload length in native byte order, followed by the payload. Setup,
 * run and error payloads are QDataStream encodings, and each reader takes the fields in the order
 * its writer put them. FrameReader collects bytes as they come and cuts whole frames from them,
 * and writeAll pushes bytes out in full.
 */
#include "parallel/RunMessages.h"

#include <QDataStream>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace RunMessages
{

namespace
{

// Copied in and out with memcpy in native layout; the assertion rules out padding.
struct Header {
    quint32 type;
    quint32 length;
};
static_assert(sizeof(Header) == kHeaderBytes);

bool knownType(quint32 type)
{
    // The types are numbered one after another, Setup 1 to Failed 8, so a range check covers them.
    return type >= quint32(Type::Setup) && type <= quint32(Type::Failed);
}

QByteArray errorPayload(const ErrorRecord &error)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Number then description; readError reads them in that order.
    out << error.Number << error.Description;
    return payload;
}

} // namespace

void putHeader(Type type, quint32 length, char *to)
{
    const Header header{quint32(type), length};
    std::memcpy(to, &header, sizeof header);
}

QByteArray frame(Type type, const QByteArray &payload)
{
    QByteArray bytes(kHeaderBytes, Qt::Uninitialized);
    putHeader(type, quint32(payload.size()), bytes.data());
    bytes += payload;
    return bytes;
}

QByteArray setupFrame(const Setup &setup)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // This field order must match readSetup.
    out << setup.voice << setup.rate << setup.pitch << setup.gain << setup.pronunciation
        << setup.language;
    return frame(Type::Setup, payload);
}

QByteArray runFrame(const SpeechRun &run)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Part offsets are not sent; readRun rebuilds them from the text lengths.
    out << run.before << quint32(run.parts.size());
    for (const SpeechText::Part &part : run.parts)
        out << part.text << part.sentenceEnd;
    return frame(Type::Run, payload);
}

QByteArray failedFrame(const ErrorRecord &error)
{
    return frame(Type::Failed, errorPayload(error));
}

QByteArray warningFrame(const ErrorRecord &error)
{
    return frame(Type::Warning, errorPayload(error));
}

std::optional<Setup> readSetup(const QByteArray &payload)
{
    QDataStream in(payload);
    Setup setup;
    in >> setup.voice >> setup.rate >> setup.pitch >> setup.gain >> setup.pronunciation >>
        setup.language;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return setup;
}

std::optional<SpeechRun> readRun(const QByteArray &payload)
{
    QDataStream in(payload);
    quint32 count = 0;
    SpeechRun run;
    in >> run.before >> count;
    // A stream error stops the loop, so a wrong count cannot read past the payload.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        SpeechText::Part part;
        in >> part.text >> part.sentenceEnd;
        // Offsets follow from the lengths read: parts "ab" and "cde" get offsets 0 and 2 and a run
        // length of 5, counted from the run's length before the first part.
        part.offset = run.length;
        run.length += part.text.size();
        run.parts.push_back(std::move(part));
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return run;
}

ErrorRecord readError(const QByteArray &payload)
{
    QDataStream in(payload);
    ErrorRecord error;
    in >> error.Number >> error.Description;
    // A payload that does not decode, or decodes to no failure, becomes a generic EngineFailed, so
    // the caller always gets a failure.
    if (in.status() != QDataStream::Ok || !error.failed())
        error.set(ErrorNumber::EngineFailed, QStringLiteral("A speech process failed."));
    return error;
}

void FrameReader::add(const char *data, qsizetype size)
{
    // What was read is dropped once it is most of the buffer, so the buffer stays small.
    if (m_at > 0 && m_at >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    m_buffer.append(data, size);
}

std::optional<Frame> FrameReader::next()
{
    // Once broken, the reader yields nothing more.
    if (m_broken || pending() < qsizetype(sizeof(Header)))
        return std::nullopt;
    Header header;
    std::memcpy(&header, m_buffer.constData() + m_at, sizeof header);
    // The header is checked before waiting for the payload, so a bad length is not waited on.
    if (!knownType(header.type) || header.length > kMaxPayload) {
        m_broken = true;
        return std::nullopt;
    }
    // An incomplete frame leaves m_at unchanged; its header is read again when more bytes come.
    if (pending() < qsizetype(sizeof header + header.length))
        return std::nullopt;
    Frame frame{Type(header.type),
                m_buffer.mid(m_at + qsizetype(sizeof header), qsizetype(header.length))};
    m_at += qsizetype(sizeof header + header.length);
    return frame;
}

bool writeAll(int fd, const char *bytes, qsizetype size)
{
    while (size > 0) {
        // MSG_NOSIGNAL keeps a closed socket from raising SIGPIPE; pipes fail with ENOTSOCK and
        // are written with write.
        ssize_t written = ::send(fd, bytes, size_t(size), MSG_NOSIGNAL);
        if (written < 0 && errno == ENOTSOCK)
            written = ::write(fd, bytes, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Partial writes advance and the loop sends the rest.
        bytes += written;
        size -= written;
    }
    return true;
}

} // namespace RunMessages
