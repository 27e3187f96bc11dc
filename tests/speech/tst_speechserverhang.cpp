#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "MonitorRecorder.h"
#include "PrivateSoundServer.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace
{

// The longest time the event loop went without running a 10 ms timer, while `work` runs
// inside it for `ms`.
qint64 longestStall(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start(10);
    QTest::qWait(ms);
    return std::max(longest, clock.elapsed() - last);
}

QStringList kWords = {"Alpha", "Echo",  "India", "Oscar", "Amber", "Olive",
                      "Ember", "Onion", "Argon", "Ivory", "Alarm", "Evening"};

} // namespace

// A sound server that stops answering for a while: the caller never waits for it, and the
// speech goes on where it stopped once the server is back.
class TestSpeechServerHang : public QObject
{
    Q_OBJECT
public:
    explicit TestSpeechServerHang(PrivateServer *server) : m_server(server) {}

private Q_SLOTS:
    void initTestCase();
    void speakWhileTheServerIsStopped();
    void stalledSpeechGoesOnWhereItStopped();

private:
    PrivateServer *m_server;
};

void TestSpeechServerHang::initTestCase()
{
    PARLORA_REQUIRE_SOUND(m_server, "pulseaudio could not be started");
    QVERIFY(SoundCardPresent());
}

void TestSpeechServerHang::speakWhileTheServerIsStopped()
{
    // A control that has not met the server yet: it connects while the server is stopped.
    EspeakSpeechControl voice;
    QSignalSpy failures(&voice, &SpeechControl::SpeechFailed);
    std::vector<qint32> words;
    connect(&voice, &SpeechControl::WordPosition, this,
            [&](qint32, qint32, qint32 offset) { words.push_back(offset / 2); });
    m_server->signal(SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(voice.Speak(QStringLiteral("This is not heard now.")));
    QCOMPARE(voice.Busy(), 1);
    const qint64 speak = clock.elapsed();
    QVERIFY2(speak < 1000, qPrintable(QString::number(speak)));
    const qint64 stall = longestStall(1500);
    qInfo("Speak took %lld ms, the event loop waited at most %lld ms", speak, stall);
    QVERIFY2(stall < 1000, qPrintable(QString::number(stall)));
    QCOMPARE(voice.Busy(), 1);
    // Stop and a new speak do not wait for the server either.
    clock.restart();
    QVERIFY(voice.Stop());
    QCOMPARE(voice.Busy(), 0);
    const QString text = QStringLiteral("Here I am again.");
    QVERIFY(voice.Speak(text));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(words.empty());

    m_server->signal(SIGCONT);
    QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 20000));
    QVERIFY(!voice.failed());
    QCOMPARE(failures.count(), 0);
    QVERIFY(words.size() >= 3);
    QCOMPARE(words.front(), 0);
    QCOMPARE(words.back(), text.indexOf(QStringLiteral("again")));
}

void TestSpeechServerHang::stalledSpeechGoesOnWhereItStopped()
{
    MonitorRecorder recorder;
    QVERIFY(recorder.start());
    EspeakSpeechControl voice;
    QSignalSpy failures(&voice, &SpeechControl::SpeechFailed);
    int words = 0;
    connect(&voice, &SpeechControl::WordPosition, this, [&] { ++words; });
    QVERIFY(voice.Speak(kWords.join(QStringLiteral(". ")) + u'.'));
    QTRY_VERIFY_WITH_TIMEOUT(words >= 2, 10000);

    // Six seconds without the server taking a sample: longer than any buffer.
    m_server->signal(SIGSTOP);
    const int before = words;
    const qint64 stall = longestStall(6000);
    QVERIFY2(stall < 1000, qPrintable(QString::number(stall)));
    QCOMPARE(voice.Busy(), 1);
    QVERIFY(!voice.failed());
    // The marks wait with the sound (the position may have been carried on a little).
    QVERIFY(words <= before + 1);
    m_server->signal(SIGCONT);

    QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 30000));
    QVERIFY(!voice.failed());
    QCOMPARE(failures.count(), 0);
    QCOMPARE(qsizetype(words), kWords.size());
    QTest::qWait(300);
    recorder.stop();
    // Everything was heard: as much sound as in the same speech written to a file (the
    // server may have put silence where it caught up).
    QTemporaryDir dir;
    EspeakSpeechControl writer;
    writer.SetOutputFile(dir.filePath(QStringLiteral("whole.wav")));
    QVERIFY(writer.Speak(kWords.join(QStringLiteral(". ")) + u'.'));
    QVERIFY(QTest::qWaitFor([&] { return writer.Busy() == 0; }, 30000));
    QFile file(dir.filePath(QStringLiteral("whole.wav")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll().mid(44);
    const std::vector<int16_t> whole(reinterpret_cast<const int16_t *>(wav.constData()),
                                     reinterpret_cast<const int16_t *>(wav.constData()) +
                                         wav.size() / 2);
    const int heard = LoudWindows(recorder.samples(), MonitorRecorder::kRate, 400);
    const int said = LoudWindows(whole, voice.engine().sampleRate(), 400);
    QVERIFY2(std::abs(heard - said) <= said / 20,
             qPrintable(QStringLiteral("%1 of %2").arg(heard).arg(said)));
}

int main(int argc, char **argv)
{
    return RunWithPrivateServer<TestSpeechServerHang>(argc, argv);
}

#include "tst_speechserverhang.moc"
