#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A sound server of the test program's own (PulseAudio with a null sink), so that it can be
// taken away. Points PULSE_SERVER at itself: start it before the sound system is first used.
struct PrivateServer {
    QTemporaryDir dir;
    QProcess process;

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
        process.setProgram(pulseaudio);
        process.setArguments(
            {QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--system=no"), QStringLiteral("-n"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
             QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
             QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                 .arg(socket),
             QStringLiteral("--load=module-null-sink sink_name=parlora_loss")});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000);
    }
    ~PrivateServer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};
