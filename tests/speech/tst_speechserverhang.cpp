#include "engine/EspeakSpeechControl.h"
#include "PrivateSoundServer.h"
#include "TestEnvironment.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace
{
PrivateServer *g_server = nullptr;
} // namespace

// The sound server stopping to answer in the middle of speech.
class TestSpeechServerHang : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void speechEndsWhenTheServerHangs();
};

void TestSpeechServerHang::speechEndsWhenTheServerHangs()
{
    // The sink's clock runs on from the local time, but the sink takes no more samples: the
    // speech is given up.
    if (!g_server) {
        if (SoundServerRequired())
            QFAIL("pulseaudio could not be started");
        QSKIP("pulseaudio could not be started");
    }
    QVERIFY(QTest::qWaitFor([] { return !QMediaDevices::audioOutputs().isEmpty(); }, 5000));
    EspeakSpeechControl voice;
    int words = 0;
    connect(&voice, &SpeechControl::WordPosition, this, [&] { ++words; });
    QVERIFY(voice.Speak(QStringLiteral("The server is about to stop answering. ").repeated(20)));
    QTRY_VERIFY_WITH_TIMEOUT(words >= 2, 10000);

    ::kill(pid_t(g_server->process.processId()), SIGSTOP);
    // The call that first reads 0 reports why.
    QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 15000));
    QVERIFY(voice.failed());
    QCOMPARE(voice.Busy(), 0);
    ::kill(pid_t(g_server->process.processId()), SIGCONT);
    // Qt 6.4 waits without end for a new stream on a connection that timed out meanwhile, so
    // the device is not tried again here.
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivateServer server;
    if (server.start())
        g_server = &server;
    TestSpeechServerHang test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speechserverhang.moc"
