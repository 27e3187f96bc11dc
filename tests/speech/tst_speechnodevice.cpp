#include "engine/EspeakSpeechControl.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

// Speech with no sound server at all: the device fails cleanly, files still work.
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
    QVERIFY(QMediaDevices::audioOutputs().isEmpty());
}

void TestSpeechNoDevice::speakingToTheDeviceFails()
{
    EspeakSpeechControl voice;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!voice.Speak(QStringLiteral("Nobody hears this.")));
        QVERIFY(voice.failed());
        QVERIFY(!voice.lastError().Description.isEmpty());
        QCOMPARE(voice.Busy(), 0);
        QVERIFY(voice.Pause());
        QVERIFY(voice.Resume());
        QVERIFY(voice.Stop());
    }
}

void TestSpeechNoDevice::filesStillWork()
{
    QTemporaryDir dir;
    EspeakSpeechControl voice;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    QVERIFY(voice.SetOutputFile(path));
    QVERIFY(voice.Speak(QStringLiteral("Written all the same.")));
    QTRY_COMPARE_WITH_TIMEOUT(voice.Busy(), 0, 10000);
    QVERIFY(!voice.failed());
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
