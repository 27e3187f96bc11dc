#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

// One running instance per user: the first start listens on a local socket, a later start
// hands its message to the running one and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        First,      // this process is the one instance; messages come by messageReceived
        HandedOver, // the running instance took the message: end this process
        Alone,      // no socket could be made: run without hand-over
    };

    // `name` is a socket name of this user's: see NameFor().
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket name of `program` for the user running this process.
    static QString NameFor(const QString &program);

    Role start(const QByteArray &message);

Q_SIGNALS:
    void messageReceived(const QByteArray &message);

private:
    bool handOver(const QByteArray &message);
    void onConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};
