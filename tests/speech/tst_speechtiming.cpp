// The word marks and the end of speech against what the sound server really played: its
// output is recorded through the monitor, and each event is compared with the sound.
#include "engine/EspeakSpeechControl.h"
#include "MonitorRecorder.h"
#include "TestEnvironment.h"

#include <QTest>

#include <algorithm>
#include <limits>

using Clock = MonitorRecorder::Clock;

namespace
{

qint64 msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

} // namespace

class TestSpeechTiming : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_recorder.reset(); }
    void wordEventsComeWithTheirSound();
    void busyUntilTheLastSoundIsHeard();

private:
    std::unique_ptr<MonitorRecorder> m_recorder;
};

void TestSpeechTiming::init()
{
    m_recorder = std::make_unique<MonitorRecorder>();
    PARLORA_REQUIRE_SOUND(m_recorder->start(), "the sound server's monitor cannot be recorded "
                                               "(scripts/test starts a server with a null sink)");
}

void TestSpeechTiming::wordEventsComeWithTheirSound()
{
    // Words that begin with a voiced sound, each a sentence of its own, so that a long
    // silence comes before each.
    const QStringList words = {"Alpha", "Echo",  "India", "Oscar", "Amber", "Olive",
                               "Ember", "Onion", "Argon", "Ivory", "Alarm", "Evening"};
    // A machine busy with other work can hold this process (or the server) up for longer
    // than the tolerance; such a run is measured again, a wrong position fails every run.
    QString runs;
    for (int run = 0; run < 5; ++run) {
        if (run > 0)
            init();
        EspeakSpeechControl voice;
        std::vector<Clock::time_point> events;
        connect(&voice, &SpeechControl::WordPosition, this,
                [&] { events.push_back(Clock::now()); });
        QVERIFY(voice.Speak(words.join(QStringLiteral(". ")) + u'.'));
        QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 30000));
        QVERIFY(!voice.failed());
        QTest::qWait(300);
        m_recorder->stop();

        const auto onsets = SoundOnsets(m_recorder->samples(), MonitorRecorder::kRate, 150, 400);
        QCOMPARE(qsizetype(events.size()), words.size());
        QString leads;
        qint64 worst = 0;
        if (qsizetype(onsets.size()) == words.size()) {
            for (size_t i = 0; i < events.size(); ++i) {
                const qint64 lead = msBetween(events[i], m_recorder->timeOf(onsets[i]));
                leads += QStringLiteral(" %1").arg(lead);
                worst = std::max<qint64>(worst, std::abs(lead));
            }
        } else {
            // A gap in the sound split a word, or words ran together.
            leads = QStringLiteral(" %1 sounds for %2 words").arg(onsets.size()).arg(words.size());
            worst = std::numeric_limits<qint64>::max();
        }
        // Positive: the event came before its sound.
        qInfo("lead of each word event before its sound, ms:%s", qPrintable(leads));
        runs += leads + u';';
        if (worst <= 60)
            return;
    }
    QFAIL(qPrintable(QStringLiteral("a word event more than 60 ms off its sound in every run:") +
                     runs));
}

void TestSpeechTiming::busyUntilTheLastSoundIsHeard()
{
    EspeakSpeechControl voice;
    QVERIFY(voice.Speak(QStringLiteral("Busy until the end.")));
    QCOMPARE(voice.Busy(), 1);
    QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 30000));
    const auto ended = Clock::now();
    QTest::qWait(300);
    m_recorder->stop();

    const auto samples = m_recorder->samples();
    const auto last = std::find_if(samples.rbegin(), samples.rend(),
                                   [](int16_t v) { return std::abs(int(v)) > 400; });
    QVERIFY(last != samples.rend());
    const auto lastSound = m_recorder->timeOf(int64_t(samples.rend() - last) - 1);
    // Not before the last sound went out, and soon after.
    const qint64 after = msBetween(lastSound, ended);
    QVERIFY2(after >= -30 && after <= 600, qPrintable(QString::number(after)));
}

QTEST_GUILESS_MAIN(TestSpeechTiming)
#include "tst_speechtiming.moc"
