#include "export/SoundFileWriter.h"

#include "export/Mp3Encoder.h"

#include <QFile>
#include <QtEndian>

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr size_t kBufferBytes = 256 * 1024;
// How much is written between two looks at the free space a reserve needs.
constexpr qint64 kSpaceCheckBytes = 1 << 20;
constexpr int kOpusRate = 24000;
constexpr int kMp3Kbps = 48;
// libsndfile's compression level: Opus maps 0..1 onto 256..6 kbit/s; a quarter kbit/s more
// keeps the rounding on the right side.
constexpr double kOpusLevel = (256.0 - 32.25) / 250.0;

int sndfileFormat(SoundFormat format)
{
    switch (format) {
    case SoundFormat::Wav:
        return SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    case SoundFormat::Mp3: // LAME itself (Mp3Encoder)
        return 0;
    case SoundFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFormat::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SoundFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    }
    return 0;
}

// The start of a RIFF WAVE file, with where its "fmt " and "data" chunks begin (-1: not in it).
struct WavHeader {
    char bytes[4096];
    ssize_t size = 0;
    ssize_t fmtAt = -1;
    ssize_t dataAt = -1;
};

std::optional<WavHeader> readWavHeader(int fd)
{
    WavHeader h;
    h.size = ::pread(fd, h.bytes, sizeof h.bytes, 0);
    if (h.size < 12 || std::memcmp(h.bytes, "RIFF", 4) != 0 ||
        std::memcmp(h.bytes + 8, "WAVE", 4) != 0)
        return std::nullopt;
    for (ssize_t at = 12; at + 8 <= h.size && h.dataAt < 0;) {
        const quint32 chunk = qFromLittleEndian<quint32>(h.bytes + at + 4);
        if (std::memcmp(h.bytes + at, "fmt ", 4) == 0)
            h.fmtAt = at;
        else if (std::memcmp(h.bytes + at, "data", 4) == 0)
            h.dataAt = at;
        at += 8 + ssize_t(chunk) + ssize_t(chunk & 1);
    }
    return h;
}

bool writeLe32(int fd, quint32 value, off_t at)
{
    char le[4];
    qToLittleEndian(value, le);
    return ::pwrite(fd, le, 4, at) == 4;
}

// Sets the RIFF and "data" sizes of a WAV file of `length` bytes to what it holds: the samples
// that reached the disk before a write failed.
bool fixWavSizes(int fd, sf_count_t length)
{
    const auto h = readWavHeader(fd);
    if (!h || h->dataAt < 0)
        return false;
    const sf_count_t data = length - (h->dataAt + 8);
    return data >= 0 && writeLe32(fd, quint32(length - 8), 4) &&
           writeLe32(fd, quint32(data), h->dataAt + 4);
}

// libsndfile's WAV has the extensible format chunk, which some readers refuse (Python's wave
// among them); below 4 GiB the plain PCM chunk says the same. It takes the place of the chunks
// before the samples, the rest of that room a JUNK chunk, so that the samples stay put.
bool plainPcmFormat(int fd)
{
    const auto h = readWavHeader(fd);
    constexpr quint16 kExtensible = 0xFFFE, kPcm = 1;
    // The extensible chunk: the plain fields, cbSize, valid bits, channel mask, the sub-format
    // whose first two bytes name the coding.
    if (!h || h->fmtAt < 0 || h->dataAt < 0 || h->fmtAt + 8 + 40 > h->size)
        return false;
    const char *fmt = h->bytes + h->fmtAt;
    if (qFromLittleEndian<quint32>(fmt + 4) < 40 ||
        qFromLittleEndian<quint16>(fmt + 8) != kExtensible ||
        qFromLittleEndian<quint16>(fmt + 8 + 24) != kPcm)
        return false;
    const ssize_t room = h->dataAt - 12;
    const ssize_t junk = room - 24 - 8;
    if (junk < 0 || junk % 2 != 0)
        return false;
    std::vector<char> chunks(size_t(room), 0);
    std::memcpy(chunks.data(), "fmt \x10\0\0\0", 8);
    std::memcpy(chunks.data() + 8, fmt + 8, 16);
    qToLittleEndian(kPcm, chunks.data() + 8);
    std::memcpy(chunks.data() + 24, "JUNK", 4);
    qToLittleEndian(quint32(junk), chunks.data() + 28);
    return ::pwrite(fd, chunks.data(), chunks.size(), 12) == room;
}

bool allZero(const char *data, size_t size)
{
    return size > 0 && data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0;
}

} // namespace

// The file under libsndfile (or LAME): its own I/O, so that every failure of the disk is seen with
// its reason (the encoders do not all pass them on), with appends gathered into large writes.
struct SoundFileWriter::Output {
    int fd = -1;
    sf_count_t pos = 0;
    sf_count_t length = 0;
    std::vector<char> buffer;
    sf_count_t bufferStart = 0;
    bool sparse = false;
    int ioError = 0;
    // After a failing write: only the header, within what reached the disk, is written.
    bool headerOnly = false;
    SNDFILE *file = nullptr;
    std::unique_ptr<Mp3Encoder> mp3;
    std::vector<unsigned char> encoded;
    soxr_t resampler = nullptr;
    std::vector<int16_t> resampled;

    ~Output()
    {
        if (file)
            sf_close(file);
        if (resampler)
            soxr_delete(resampler);
        if (fd >= 0)
            ::close(fd);
    }

    bool writeAt(const char *data, size_t size, sf_count_t at)
    {
        if (sparse && allZero(data, size))
            return true;
        while (size > 0) {
            const ssize_t n = ::pwrite(fd, data, size, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ioError = n < 0 ? errno : ENOSPC;
                return false;
            }
            data += n;
            size -= size_t(n);
            at += n;
        }
        return true;
    }

    bool flushBuffer()
    {
        if (buffer.empty())
            return ioError == 0;
        const bool ok = writeAt(buffer.data(), buffer.size(), bufferStart);
        buffer.clear();
        return ok;
    }

    sf_count_t write(const void *data, sf_count_t size)
    {
        if (ioError != 0)
            return 0;
        if (headerOnly) {
            if (pos + size > length || !writeAt(static_cast<const char *>(data), size_t(size), pos))
                return 0;
            pos += size;
            return size;
        }
        const auto *bytes = static_cast<const char *>(data);
        const bool appends = !buffer.empty() && pos == bufferStart + sf_count_t(buffer.size());
        if (!appends && !flushBuffer())
            return 0;
        if (buffer.empty())
            bufferStart = pos;
        if (buffer.size() + size_t(size) > kBufferBytes) {
            if (!flushBuffer())
                return 0;
            bufferStart = pos;
            if (size_t(size) >= kBufferBytes) {
                if (!writeAt(bytes, size_t(size), pos))
                    return 0;
                pos += size;
                length = std::max(length, pos);
                return size;
            }
        }
        buffer.insert(buffer.end(), bytes, bytes + size);
        pos += size;
        length = std::max(length, pos);
        return size;
    }

    sf_count_t read(void *data, sf_count_t size)
    {
        if (!flushBuffer())
            return 0;
        ssize_t n;
        do
            n = ::pread(fd, data, size_t(size), pos);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return 0;
        // Holes past the file's end read as the zeros they stand for.
        if (n < size && pos + size <= length) {
            std::memset(static_cast<char *>(data) + n, 0, size_t(size - n));
            n = ssize_t(size);
        }
        pos += n;
        return n;
    }

    static Output &of(void *user) { return *static_cast<Output *>(user); }
    static sf_count_t lengthOf(void *user) { return of(user).length; }
    static sf_count_t seekTo(sf_count_t offset, int whence, void *user)
    {
        Output &o = of(user);
        const sf_count_t base = whence == SEEK_CUR ? o.pos : whence == SEEK_END ? o.length : 0;
        if (base + offset < 0)
            return -1;
        o.pos = base + offset;
        return o.pos;
    }
    static sf_count_t readFrom(void *data, sf_count_t size, void *user)
    {
        return of(user).read(data, size);
    }
    static sf_count_t writeTo(const void *data, sf_count_t size, void *user)
    {
        return of(user).write(data, size);
    }
    static sf_count_t tellOf(void *user) { return of(user).pos; }
};

SoundFileWriter::SoundFileWriter(int sampleRate, SoundFormat format)
    : m_sampleRate(sampleRate), m_format(format)
{
}

SoundFileWriter::~SoundFileWriter()
{
    finish();
}

bool SoundFileWriter::isOpen() const
{
    return m_out != nullptr;
}

bool SoundFileWriter::fail(const QString &why)
{
    if (!m_failed)
        m_error = why;
    m_failed = true;
    return false;
}

void SoundFileWriter::setSpaceReserve(qint64 bytes, std::function<qint64()> freeBytes)
{
    m_reserve = bytes;
    m_freeBytes = std::move(freeBytes);
}

bool SoundFileWriter::keepsReserve(qint64 count)
{
    if (m_reserve <= 0)
        return true;
    if (m_uncheckedBytes >= 0 && m_uncheckedBytes < kSpaceCheckBytes) {
        m_uncheckedBytes += count * 2;
        return true;
    }
    m_uncheckedBytes = count * 2;
    qint64 free = -1;
    if (m_freeBytes) {
        free = m_freeBytes();
    } else {
        struct statvfs disk {
        };
        if (::fstatvfs(m_out->fd, &disk) == 0)
            free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    }
    if (free < 0 || free >= m_reserve)
        return true;
    return fail(QStringLiteral("less than %1 MB would stay free on its disk").arg(m_reserve >> 20));
}

bool SoundFileWriter::open(const QString &path)
{
    finish();
    m_path = path;
    m_error.clear();
    m_failed = false;
    m_samples = 0;
    m_uncheckedBytes = -1;

    auto out = std::make_unique<Output>();
    out->sparse = m_sparse;
    const QByteArray name = QFile::encodeName(path);
    // Some encoders read back what they wrote.
    out->fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out->fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));

    SF_INFO info{};
    info.samplerate = m_format == SoundFormat::Opus ? kOpusRate : m_sampleRate;
    info.channels = 1;
    info.format = sndfileFormat(m_format);
    SF_VIRTUAL_IO io{&Output::lengthOf, &Output::seekTo, &Output::readFrom, &Output::writeTo,
                     &Output::tellOf};
    if (m_format == SoundFormat::Mp3) {
        QString why;
        out->mp3 = Mp3Encoder::create(m_sampleRate, kMp3Kbps, why);
        if (!out->mp3) {
            out.reset();
            QFile::remove(path);
            return fail(why);
        }
    } else if (!(out->file = sf_open_virtual(&io, SFM_WRITE, &info, out.get()))) {
        const QString why = out->ioError ? QString::fromLocal8Bit(std::strerror(out->ioError))
                                         : QString::fromUtf8(sf_strerror(nullptr));
        out.reset();
        QFile::remove(path);
        return fail(why);
    }
    switch (m_format) {
    case SoundFormat::Wav:
        sf_command(out->file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
        break;
    case SoundFormat::Opus: {
        double level = kOpusLevel;
        sf_command(out->file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
        out->resampler = soxr_create(m_sampleRate, kOpusRate, 1, &error, &io, &quality, nullptr);
        if (!out->resampler) {
            out.reset();
            QFile::remove(path);
            return fail(QString::fromUtf8(error ? error : "resampler"));
        }
        break;
    }
    case SoundFormat::Mp3:
    case SoundFormat::OggVorbis:
    case SoundFormat::Flac:
        break;
    }
    // The file is a valid one from the start, as a reader that comes early expects.
    if (m_format == SoundFormat::Wav)
        sf_command(out->file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    if (!out->flushBuffer()) {
        const int error = out->ioError;
        out.reset();
        QFile::remove(path);
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    m_out = std::move(out);
    return true;
}

bool SoundFileWriter::resampleAndWrite(const int16_t *samples, qint64 count, bool last)
{
    Output &o = *m_out;
    const size_t room = size_t(count * kOpusRate / m_sampleRate) + 1024;
    o.resampled.resize(room);
    qint64 taken = 0;
    for (;;) {
        size_t used = 0;
        size_t made = 0;
        const soxr_error_t error =
            last ? soxr_process(o.resampler, nullptr, 0, nullptr, o.resampled.data(), room, &made)
                 : soxr_process(o.resampler, samples + taken, size_t(count - taken), &used,
                                o.resampled.data(), room, &made);
        if (error)
            return fail(QString::fromUtf8(error));
        taken += qint64(used);
        if (made > 0 &&
            sf_write_short(o.file, o.resampled.data(), sf_count_t(made)) != sf_count_t(made))
            return false;
        if (last ? made == 0 : taken >= count && made < room)
            return true;
    }
}

bool SoundFileWriter::encodeMp3(const int16_t *samples, qint64 count)
{
    Output &o = *m_out;
    o.encoded.clear();
    if (!o.mp3->encode(samples, count, o.encoded))
        return fail(QStringLiteral("the MP3 encoder refused the samples"));
    return o.write(o.encoded.data(), sf_count_t(o.encoded.size())) == sf_count_t(o.encoded.size());
}

bool SoundFileWriter::finishMp3()
{
    Output &o = *m_out;
    o.encoded.clear();
    if (!o.mp3->finish(o.encoded))
        return fail(QStringLiteral("the MP3 encoder failed at the end"));
    return o.write(o.encoded.data(), sf_count_t(o.encoded.size())) == sf_count_t(o.encoded.size());
}

bool SoundFileWriter::write(const int16_t *samples, qint64 count)
{
    if (!m_out || m_failed)
        return false;
    if (count <= 0)
        return true;
    if (!keepsReserve(count))
        return false;
    m_samples += count;
    bool ok;
    if (m_out->resampler)
        ok = resampleAndWrite(samples, count, false);
    else if (m_out->mp3)
        ok = encodeMp3(samples, count);
    else
        ok = sf_write_short(m_out->file, samples, count) == count;
    if (m_out->ioError)
        return fail(QString::fromLocal8Bit(std::strerror(m_out->ioError)));
    if (!ok)
        return fail(QString::fromUtf8(sf_strerror(m_out->file)));
    return true;
}

bool SoundFileWriter::flush()
{
    if (!m_out || m_failed)
        return false;
    if (m_format == SoundFormat::Wav)
        sf_command(m_out->file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    if (!m_out->flushBuffer())
        return fail(QString::fromLocal8Bit(std::strerror(m_out->ioError)));
    return true;
}

bool SoundFileWriter::finish()
{
    if (!m_out)
        return !m_failed;
    Output &o = *m_out;
    // Readers (libsndfile too) refuse an MP3, FLAC or Opus file without one frame of sound: a
    // speech stopped before its first sample ends as 20 ms of silence there.
    if (!m_failed && m_format != SoundFormat::Wav && m_samples == 0)
        write(std::vector<int16_t>(size_t(m_sampleRate / 50), 0).data(), m_sampleRate / 50);
    if (!m_failed && o.resampler)
        resampleAndWrite(nullptr, 0, true);
    if (!m_failed && o.mp3)
        finishMp3();
    // A full disk or a size limit: a WAV file ends with a header true to the whole samples that
    // reached the disk. Its header is rewritten in place, which needs no room.
    struct stat written {
    };
    if (m_failed && o.ioError != 0 && m_format == SoundFormat::Wav &&
        ::fstat(o.fd, &written) == 0) {
        o.buffer.clear();
        o.length = written.st_size & ~sf_count_t(1);
        if (o.length != written.st_size && ::ftruncate(o.fd, o.length) != 0)
            o.length = written.st_size;
        o.ioError = 0;
        o.headerOnly = true;
    }
    const int closed = o.file ? sf_close(o.file) : 0;
    o.file = nullptr;
    if (closed != 0 && !o.ioError && !o.headerOnly)
        fail(QString::fromUtf8(sf_error_number(closed)));
    if (o.headerOnly)
        fixWavSizes(o.fd, o.length);
    else if (!o.flushBuffer() || o.ioError)
        fail(QString::fromLocal8Bit(std::strerror(o.ioError)));
    // A hole at the end of a sparse file still counts to its length.
    if (o.sparse && !m_failed && ::ftruncate(o.fd, o.length) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (m_format == SoundFormat::Wav)
        plainPcmFormat(o.fd);
    m_out.reset();
    return !m_failed;
}
