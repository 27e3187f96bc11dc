/*
 * Keeps one instance per user: start() takes a lock file, offers its message to whoever listens
 * under m_name, and only when no "ok" comes back does it listen itself. onConnection reads one
 * line from each client, answers kTaken and emits messageReceived, so the sender knows its message
 * was taken before it ends.
 */
#include "common/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace
{
constexpr int kWaitMs = 2000;
// The only answer handOver accepts; any other reply, or none within the waits, counts as not
// taken.
const QByteArray kTaken = "ok\n";
} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::NameFor(const QString &program)
{
    // The user id keeps users apart: program "novafetch" run by uid 1000 gives
    // "parlora-novafetch-1000".
    return QStringLiteral("parlora-%1-%2").arg(program).arg(::getuid());
}

SingleInstance::Role SingleInstance::start(const QByteArray &message)
{
    // Two starts at the same moment: one finds the other listening, never both listen.
    QLockFile lock(QDir::temp().filePath(m_name + QStringLiteral(".lock")));
    // A second start waits here up to two seconds; the lock is released when `lock` leaves scope
    // as start returns.
    lock.tryLock(kWaitMs);
    if (handOver(message))
        return Role::HandedOver;
    // Nobody answered: a socket left by an instance that ended without closing it.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        return Role::Alone;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return Role::First;
}

bool SingleInstance::handOver(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    QByteArray answer;
    // Keeps reading until a line break arrives or two seconds pass with nothing new.
    while (!answer.endsWith('\n') && socket.waitForReadyRead(kWaitMs))
        answer += socket.readAll();
    return answer == kTaken;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // One short line is all a start sends; anything longer is not ours.
                if (socket->bytesAvailable() > 4096)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine().trimmed();
            // The answer goes out before the signal, so the sender is released however long a
            // receiver takes.
            socket->write(kTaken);
            socket->flush();
            Q_EMIT messageReceived(line);
        });
    }
}
