// The clipboard reader as a user starts it: it is heard on the sound server at once, and a
// second start leaves the one window running.
#include "PrivateSoundServer.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSnipvoxSound : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    PrivateServer server;
    QTemporaryDir sockets;

    static QProcessEnvironment environment(const QString &tmp)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("TMPDIR"), tmp);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }
    // Sink inputs of the server played by a program called `binary`.
    static int streamsOf(const QString &binary)
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        if (!pactl.waitForFinished(5000))
            return -1;
        const QString listed = QString::fromLocal8Bit(pactl.readAllStandardOutput());
        return int(listed.count(QStringLiteral("application.process.binary = \"") + binary + u'"'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        PARLORA_REQUIRE_SOUND(server.start(), "pulseaudio could not be started");
    }

    void speaksAtOnceAndStaysOne()
    {
        QProcess first;
        first.setProcessEnvironment(environment(sockets.path()));
        first.start(QStringLiteral(PARLORA_RUNTIME_DIR "/snipvox"), QStringList{});
        QVERIFY(first.waitForStarted());
        // The offscreen clipboard is empty: the reader says so aloud.
        QTRY_VERIFY_WITH_TIMEOUT(streamsOf(QStringLiteral("snipvox")) == 1, 30000);

        QProcess second;
        second.setProcessEnvironment(environment(sockets.path()));
        second.start(QStringLiteral(PARLORA_RUNTIME_DIR "/snipvox"), QStringList{});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(streamsOf(QStringLiteral("snipvox")) <= 1);

        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestSnipvoxSound)
#include "tst_snipvoxsound.moc"
