#pragma once

#include "ChildProgram.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// A sound server of the test program's own (PulseAudio with a null sink), so that it can be
// taken away. Points PULSE_SERVER at itself: start it before the sound system is first used.
struct PrivateServer {
    QTemporaryDir dir;
    pid_t pid = -1;

    bool start()
    {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (pulseaudio.isEmpty() || !dir.isValid())
            return false;
        const QString socket = dir.filePath(QStringLiteral("native"));
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        QDir(dir.path()).mkpath(QStringLiteral("state"));
        qputenv("PULSE_RUNTIME_PATH", dir.filePath(QStringLiteral("runtime")).toLocal8Bit());
        qputenv("PULSE_STATE_PATH", dir.filePath(QStringLiteral("state")).toLocal8Bit());
        qputenv("PULSE_COOKIE", dir.filePath(QStringLiteral("cookie")).toLocal8Bit());
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
        pid = ChildProgram::Start(
            pulseaudio,
            {QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--system=no"), QStringLiteral("-n"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
             QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
             QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                 .arg(socket),
             QStringLiteral("--load=module-null-sink sink_name=parlora_loss")});
        if (pid < 0)
            return false;
        return QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
    }
    // SIGSTOP makes it stop answering, SIGCONT answer again.
    void signal(int number) { ::kill(pid, number); }
    // Takes the server away at once (a stopped one too).
    void kill()
    {
        ChildProgram::Kill(pid);
        pid = -1;
    }
    ~PrivateServer() { kill(); }
};

// The main of a test program with a sound server of its own: `Test` is made with the server,
// or with nullptr when it could not be started.
template <class Test> int RunWithPrivateServer(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivateServer server;
    Test test(server.start() ? &server : nullptr);
    return QTest::qExec(&test, argc, argv);
}
