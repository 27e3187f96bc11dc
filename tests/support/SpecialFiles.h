#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Nodes that are no plain files, as a hostile or careless user hands them in.
namespace SpecialFiles
{

// A named pipe at `path`; ends the test program when it cannot be made.
inline QString MakeFifo(const QString &path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0666) != 0)
        qFatal("mkfifo %s: %s", qPrintable(path), std::strerror(errno));
    return path;
}

// A character device that swallows what is written (the kernel's null device): made at
// `path` where the system lets the test make device nodes (root with CAP_MKNOD), else
// /dev/null itself.
inline QString MakeNullDevice(const QString &path)
{
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return path;
    return QStringLiteral("/dev/null");
}

// Runs `read`, which opens the named pipe at `path`, on a thread of its own: true when it
// returned within five seconds. Else a writer that comes and goes lets the waiting read end,
// and it is false.
inline bool ReturnsWithoutAWriter(const QString &path, const std::function<void()> &read)
{
    auto reading = std::async(std::launch::async, read);
    if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return true;
    ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
    reading.wait();
    return false;
}

inline bool IsFifo(const QString &path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

inline bool IsCharacterDevice(const QString &path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

} // namespace SpecialFiles
