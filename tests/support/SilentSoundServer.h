#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A sound server's socket that takes every connection and never answers: the kernel accepts
// connections into its queue, nobody takes them from there. Whether a client asked is seen
// in that queue.
class SilentSoundServer
{
public:
    explicit SilentSoundServer(const QString &socketPath) : m_path(QFile::encodeName(socketPath))
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.constData(), sizeof address.sun_path - 1);
        ::unlink(m_path.constData());
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 16) != 0)
            qFatal("cannot listen on %s: %s", m_path.constData(), std::strerror(errno));
    }
    ~SilentSoundServer()
    {
        ::close(m_fd);
        ::unlink(m_path.constData());
    }
    SilentSoundServer(const SilentSoundServer &) = delete;
    SilentSoundServer &operator=(const SilentSoundServer &) = delete;

    // The value of PULSE_SERVER that leads a client here.
    QByteArray address() const { return "unix:" + m_path; }
    // Some client connected since the start (or the last look).
    bool asked()
    {
        const int connection = ::accept(m_fd, nullptr, nullptr);
        if (connection < 0)
            return false;
        ::close(connection);
        return true;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};
