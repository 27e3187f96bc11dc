#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Speech with no sound server at all: the device fails cleanly and says so, files still work.
class TestSpeechNoDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void speakingToTheDeviceFails();
    void filesStillWork();
};

void TestSpeechNoDevice::initTestCase()
{
    QVERIFY(!SoundCardPresent());
}

void TestSpeechNoDevice::speakingToTheDeviceFails()
{
    EspeakSpeechControl voice;
    QSignalSpy failures(&voice, &SpeechControl::SpeechFailed);
    for (int i = 1; i <= 3; ++i) {
        // The server is looked for without holding up the caller; its absence comes as a
        // failure of that speak.
        QVERIFY(voice.Speak(QStringLiteral("Nobody hears this.")));
        QTRY_COMPARE(failures.count(), i);
        QCOMPARE(failures.last().at(0).toInt(), i);
        QCOMPARE(failures.last().at(1).toInt(), ErrorNumber::NoDevice);
        QVERIFY(!failures.last().at(2).toString().isEmpty());
        // The failure stays with its speak until the next one or a stop.
        QCOMPARE(voice.Busy(), 0);
        QCOMPARE(voice.lastError().Number, ErrorNumber::NoDevice);
        QCOMPARE(voice.Busy(), 0);
        QCOMPARE(voice.lastError().Number, ErrorNumber::NoDevice);
        QVERIFY(voice.Pause());
        QVERIFY(voice.Resume());
        QVERIFY(voice.Stop());
        QCOMPARE(voice.Busy(), 0);
        QVERIFY(!voice.failed());
    }
}

void TestSpeechNoDevice::filesStillWork()
{
    QTemporaryDir dir;
    EspeakSpeechControl voice;
    QSignalSpy failures(&voice, &SpeechControl::SpeechFailed);
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    QVERIFY(voice.SetOutputFile(path));
    QVERIFY(voice.Speak(QStringLiteral("Written all the same.")));
    QTRY_COMPARE_WITH_TIMEOUT(voice.Busy(), 0, 10000);
    QVERIFY(!voice.failed());
    QCOMPARE(failures.count(), 0);
    QVERIFY(QFileInfo(path).size() > 44 + 20000);
}

int main(int argc, char **argv)
{
    // Before the sound system is first touched: a server that is not there.
    qputenv("PULSE_SERVER", "unix:/nonexistent/parlora-no-sound-server");
    QCoreApplication app(argc, argv);
    TestSpeechNoDevice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speechnodevice.moc"
