#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "PrivateSoundServer.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The sound server going away in the middle of speech, and a new one coming.
class TestSpeechServerLoss : public QObject
{
    Q_OBJECT
public:
    explicit TestSpeechServerLoss(PrivateServer *server) : m_server(server) {}

private Q_SLOTS:
    void speechEndsWhenTheServerGoes();

private:
    PrivateServer *m_server;
};

void TestSpeechServerLoss::speechEndsWhenTheServerGoes()
{
    PARLORA_REQUIRE_SOUND(m_server, "pulseaudio could not be started");
    QVERIFY(SoundCardPresent());
    QTemporaryDir dir;
    EspeakSpeechControl voice;
    EspeakSpeechControl voice2;
    QSignalSpy failures(&voice, &SpeechControl::SpeechFailed);
    int words = 0;
    connect(&voice, &SpeechControl::WordPosition, this, [&] { ++words; });
    QVERIFY(voice.Speak(QStringLiteral("Not this one.")));
    QVERIFY(voice.Speak(QStringLiteral("The server is about to go away. ").repeated(50)));
    QTRY_VERIFY_WITH_TIMEOUT(words >= 5, 10000);

    m_server->kill();
    // Said once, for the speak being heard, and by Busy until the speech is stopped.
    QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, 10000);
    QCOMPARE(failures[0].at(0).toInt(), 2);
    QCOMPARE(failures[0].at(1).toInt(), ErrorNumber::DeviceFailed);
    QCOMPARE(voice.Busy(), 0);
    QCOMPARE(voice.lastError().Number, ErrorNumber::DeviceFailed);
    QCOMPARE(voice.Busy(), 0);
    QCOMPARE(voice.lastError().Number, ErrorNumber::DeviceFailed);
    QVERIFY(voice.Stop());
    QCOMPARE(voice.Busy(), 0);
    QVERIFY(!voice.failed());
    QTest::qWait(300);
    QCOMPARE(failures.count(), 1);

    // Files do not need the server.
    voice2.SetOutputFile(dir.filePath(QStringLiteral("after.wav")));
    QVERIFY(voice2.Speak(QStringLiteral("Still writing.")));
    QTRY_COMPARE_WITH_TIMEOUT(voice2.Busy(), 0, 10000);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("after.wav"))).size() > 44 + 10000);

    // A server that comes back is found by the next speak.
    PrivateServer again;
    QVERIFY(again.start());
    words = 0;
    QVERIFY(voice.Speak(QStringLiteral("Back again.")));
    QTRY_COMPARE_WITH_TIMEOUT(voice.Busy(), 0, 20000);
    QVERIFY(!voice.failed());
    QCOMPARE(words, 2);
    QCOMPARE(failures.count(), 1);
}

int main(int argc, char **argv)
{
    return RunWithPrivateServer<TestSpeechServerLoss>(argc, argv);
}

#include "tst_speechserverloss.moc"
