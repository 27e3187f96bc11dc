#include "engine/EspeakSpeechControl.h"
#include "PrivateSoundServer.h"
#include "TestEnvironment.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

PrivateServer *g_server = nullptr;

} // namespace

// The sound server going away in the middle of speech.
class TestSpeechServerLoss : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void speechEndsWhenTheServerGoes();
};

void TestSpeechServerLoss::speechEndsWhenTheServerGoes()
{
    if (!g_server) {
        if (SoundServerRequired())
            QFAIL("pulseaudio could not be started");
        QSKIP("pulseaudio could not be started");
    }
    QVERIFY(QTest::qWaitFor([] { return !QMediaDevices::audioOutputs().isEmpty(); }, 5000));
    QTemporaryDir dir;
    EspeakSpeechControl voice;
    EspeakSpeechControl voice2;
    int words = 0;
    connect(&voice, &SpeechControl::WordPosition, this, [&] { ++words; });
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("The server is about to go away. ");
    QVERIFY(voice.Speak(text));
    QTRY_VERIFY_WITH_TIMEOUT(words >= 2, 10000);

    g_server->process.kill();
    QVERIFY(g_server->process.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(voice.Busy(), 0, 10000);

    // Later speech to the device fails or plays; either way it ends. Files are unaffected.
    if (voice.Speak(QStringLiteral("Anyone there?")))
        QTRY_COMPARE_WITH_TIMEOUT(voice.Busy(), 0, 10000);
    else
        QVERIFY(voice.failed());
    QCOMPARE(voice.Busy(), 0);
    voice2.SetOutputFile(dir.filePath(QStringLiteral("after.wav")));
    QVERIFY(voice2.Speak(QStringLiteral("Still writing.")));
    QTRY_COMPARE_WITH_TIMEOUT(voice2.Busy(), 0, 10000);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("after.wav"))).size() > 44 + 10000);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PrivateServer server;
    if (server.start())
        g_server = &server;
    TestSpeechServerLoss test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speechserverloss.moc"
