#include "speech/EspeakSpeechControl.h"

#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>

class TestSpeechDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void probe();
};

void TestSpeechDevice::initTestCase()
{
    if (QMediaDevices::audioOutputs().isEmpty())
        QSKIP("No sound server: run through scripts/test, which starts a null sink.");
}

void TestSpeechDevice::probe()
{
    EspeakSpeechControl voice;
    QElapsedTimer clock;
    clock.start();
    struct Read { qint64 t; qint64 consumed; qint64 processed; };
    std::vector<Read> reads;
    voice.setConsumeObserver([&](qint64, qint64 consumed) {
        reads.push_back({clock.nsecsElapsed() / 1000, consumed, 0});
    });
    std::vector<std::pair<qint64, qint32>> events;
    connect(&voice, &SpeechControl::WordPosition, this,
            [&](qint32, qint32, qint32 off) { events.push_back({clock.nsecsElapsed() / 1000, off}); });
    const QString text = QStringLiteral("Hello there, this is a test. Another sentence follows here.");
    QVERIFY(voice.Speak(text));
    qint64 tSpeakDone = clock.nsecsElapsed() / 1000;
    QVERIFY(voice.Busy());
    QTRY_VERIFY_WITH_TIMEOUT(!voice.Busy(), 20000);
    qDebug() << "speak returned us" << tSpeakDone << "busy ended us" << clock.nsecsElapsed() / 1000;
    for (auto &r : reads)
        qDebug() << "read" << r.t << r.consumed;
    for (auto &e : events)
        qDebug() << "event" << e.first << e.second;
}

QTEST_MAIN(TestSpeechDevice)
#include "tst_speechdevice.moc"
