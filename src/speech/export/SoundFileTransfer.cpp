/*
 * Copies a sound file byte for byte, in the kernel where possible, or decodes it with libsndfile
 * and re-encodes it through SoundFileWriter, mixed to mono. Both report into a TransferProgress
 * shared with another thread and check its cancel flag before each step. Descriptor and
 * SoundFileHandle close their files on every return path.
 */
#include "export/SoundFileTransfer.h"

#include "export/SoundFileWriter.h"

#include <QFile>

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr qint64 kCopyStep = 16 * 1024 * 1024;
constexpr sf_count_t kFramesPerStep = 64 * 1024;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool failWith(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString cancelledText()
{
    return QStringLiteral("cancelled");
}

// Owns a file descriptor; close() hands back the result once and sets the descriptor to -1, so the
// destructor does not close it again.
struct Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() { close(); }
    // Late write errors of some file systems come with the close.
    int close()
    {
        const int result = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return result;
    }
};

struct SoundFileCloser {
    void operator()(SNDFILE *file) const { sf_close(file); }
};
using SoundFileHandle = std::unique_ptr<SNDFILE, SoundFileCloser>;

} // namespace

std::optional<SoundFormat> SoundFileFormat(const QString &path)
{
    SF_INFO info{};
    SoundFileHandle file(sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file)
        return std::nullopt;
    // The container is in TYPEMASK; for Ogg the codec in SUBMASK decides, and other Ogg codecs or
    // other containers give nothing.
    switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return SoundFormat::Wav;
    case SF_FORMAT_MPEG:
        return SoundFormat::Mp3;
    case SF_FORMAT_FLAC:
        return SoundFormat::Flac;
    case SF_FORMAT_OGG:
        if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS)
            return SoundFormat::Opus;
        if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
            return SoundFormat::OggVorbis;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool CopySoundFile(const QString &source, const QString &target, TransferProgress &progress,
                   QString *error)
{
    const Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return failWith(error, systemError(errno));
    struct stat info;
    if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return failWith(error, systemError(S_ISDIR(info.st_mode) ? EISDIR : errno));
    Descriptor out(::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.fd < 0)
        return failWith(error, systemError(errno));
    // For a copy, progress counts bytes of the source.
    progress.total = info.st_size;
    // The kernel copies without the data passing through here, as cp does; read and write
    // where it cannot.
    bool inKernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (progress.cancel)
            return failWith(error, cancelledText());
        ssize_t n = -1;
        if (inKernel) {
            n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, size_t(kCopyStep), 0);
            // These errors mean the kernel cannot copy between these files; read and write take
            // over for the rest, after the cancel check.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                          errno == EOPNOTSUPP || errno == EPERM)) {
                inKernel = false;
                continue;
            }
        } else {
            buffer.resize(1024 * 1024);
            n = ::read(in.fd, buffer.data(), buffer.size());
            // write may take only part of the buffer, so it is called until all n bytes are out;
            // an interrupted write is retried and a write of 0 is reported as ENOSPC.
            for (ssize_t written = 0; n > 0 && written < n;) {
                const ssize_t w = ::write(out.fd, buffer.data() + written, size_t(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return failWith(error, systemError(w < 0 ? errno : ENOSPC));
                written += w;
            }
        }
        // n is the bytes moved by either path: an interrupted call is retried, and 0 means the
        // source is done.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWith(error, systemError(errno));
        if (n == 0)
            break;
        progress.done += n;
    }
    if (out.close() != 0)
        return failWith(error, systemError(errno));
    return true;
}

bool ConvertSoundFile(const QString &source, const QString &target, SoundFormat format,
                      TransferProgress &progress, QString *error)
{
    SF_INFO info{};
    SoundFileHandle in(sf_open(QFile::encodeName(source).constData(), SFM_READ, &info));
    // A missing source is reported as ENOENT, any other open failure with libsndfile's message.
    if (!in) {
        if (!QFile::exists(source))
            return failWith(error, systemError(ENOENT));
        return failWith(error, QString::fromUtf8(sf_strerror(nullptr)));
    }
    if (info.channels < 1 || info.samplerate < 1)
        return failWith(error, QStringLiteral("The file holds no sound."));
    // For a conversion, progress counts frames.
    progress.total = info.frames;
    SoundFileWriter writer(info.samplerate, format);
    if (!writer.open(target))
        return failWith(error, writer.errorString());
    std::vector<int16_t> frames(size_t(kFramesPerStep * info.channels));
    std::vector<int16_t> mono(static_cast<size_t>(kFramesPerStep));
    for (;;) {
        // The writer is finished before a cancel is reported; its result is not checked.
        if (progress.cancel) {
            writer.finish();
            return failWith(error, cancelledText());
        }
        const sf_count_t n = sf_readf_short(in.get(), frames.data(), kFramesPerStep);
        // A read of 0 frames or fewer ends the loop; sf_error() below tells a read error apart
        // from the end.
        if (n <= 0)
            break;
        const int16_t *samples = frames.data();
        // Each frame's channels are averaged with integer division. Example: a stereo frame of
        // 1000 and -1 sums to 999 and gives 499.
        if (info.channels > 1) {
            for (sf_count_t i = 0; i < n; ++i) {
                int sum = 0;
                for (int c = 0; c < info.channels; ++c)
                    sum += frames[size_t(i * info.channels + c)];
                mono[size_t(i)] = int16_t(sum / info.channels);
            }
            samples = mono.data();
        }
        if (!writer.write(samples, n)) {
            writer.finish();
            return failWith(error, writer.errorString());
        }
        progress.done += n;
    }
    if (sf_error(in.get()) != SF_ERR_NO_ERROR) {
        writer.finish();
        return failWith(error, QString::fromUtf8(sf_strerror(in.get())));
    }
    // Success also needs the writer's finish() to succeed.
    if (!writer.finish())
        return failWith(error, writer.errorString());
    return true;
}
