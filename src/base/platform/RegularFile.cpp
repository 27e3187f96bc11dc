/*
 * Sorts a path into a kind with stat, links followed, and gives the reason a non-regular file is
 * refused. OpenForReading checks the kind by name, opens without blocking, then checks the opened
 * descriptor again. A pipe swapped in between is refused without waiting on it.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile
{

namespace
{

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Directory;
    if (S_ISFIFO(mode))
        return Kind::NamedPipe;
    if (S_ISCHR(mode))
        return Kind::CharacterDevice;
    if (S_ISBLK(mode))
        return Kind::BlockDevice;
    // Every mode not matched above lands here.
    return Kind::Socket;
}

} // namespace

Kind KindOf(const QString &path)
{
    struct stat info {
    };
    // Any stat failure, a permission error included, is reported as Missing.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    return kindOfMode(info.st_mode);
}

QString Refusal(Kind kind)
{
    switch (kind) {
    case Kind::Missing:
    case Kind::Regular:
        break;
    case Kind::Directory:
        return systemError(EISDIR);
    case Kind::NamedPipe:
        return QStringLiteral("Is a named pipe, not a file");
    case Kind::CharacterDevice:
    case Kind::BlockDevice:
        return QStringLiteral("Is a device, not a file");
    case Kind::Socket:
        return QStringLiteral("Is a socket, not a file");
    }
    return QString();
}

bool OpenForReading(QFile &file, const QString &path, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const Kind before = KindOf(path);
    // Missing goes on to the open, so the system's own reason, such as ENOENT, is reported.
    if (before != Kind::Regular && before != Kind::Missing)
        return refuse(Refusal(before));
    // Not waiting even if a pipe took the file's place since: the open does not block, and
    // what was opened is looked at again.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(systemError(errno));
    struct stat info {
    };
    // The descriptor is what will be read, so its kind decides, whatever the name showed before.
    // An empty refusal becomes EIO.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const QString why = Refusal(kindOfMode(info.st_mode));
        ::close(fd);
        return refuse(why.isEmpty() ? systemError(EIO) : why);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds. Only on failure is it
    // closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
}

QString ReplaceRefusal(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    // Nothing there, or nothing stat can see, allows the replacement.
    if (::stat(name.constData(), &info) != 0)
        return QString();
    if (!S_ISREG(info.st_mode))
        return Refusal(kindOfMode(info.st_mode));
    // No write bit at all refuses even root, whom access() would let pass. Otherwise access()
    // decides for this user.
    if ((info.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0)
        return systemError(EACCES);
    return QString();
}

} // namespace RegularFile
