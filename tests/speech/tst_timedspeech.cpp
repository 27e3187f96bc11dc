// Speech of timed parts (the cues of a subtitle document) on the sound device: what the sound
// server is handed, sample by sample from the first, has each cue's speech at its time.
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "engine/SpeechText.h"
#include "TestEnvironment.h"

#include <QTest>

#include <cstdlib>
#include <mutex>

namespace
{

// What the sound server was handed, in order.
struct HandedOver {
    std::mutex mutex;
    std::vector<int16_t> samples;

    explicit HandedOver(EspeakSpeechControl &voice)
    {
        voice.setConsumeObserver([this](const char *data, qint64 bytes, qint64) {
            const auto *from = reinterpret_cast<const int16_t *>(data);
            std::lock_guard lock(mutex);
            samples.insert(samples.end(), from, from + bytes / 2);
        });
    }
    std::vector<int16_t> taken()
    {
        std::lock_guard lock(mutex);
        return samples;
    }
};

// The first sample louder than speech's quiet at or after `fromMs`; -1 when none.
qint64 onsetMs(const std::vector<int16_t> &samples, int rate, qint64 fromMs, qint64 toMs)
{
    const size_t from = size_t(std::max<qint64>(fromMs, 0) * rate / 1000);
    const size_t to = std::min(samples.size(), size_t(toMs * rate / 1000));
    for (size_t i = from; i < to; ++i) {
        if (std::abs(int(samples[i])) > 400)
            return qint64(i) * 1000 / rate;
    }
    return -1;
}

} // namespace

class TestTimedSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cuesAreHeardAtTheirTimes();
};

void TestTimedSpeech::initTestCase()
{
    PARLORA_REQUIRE_SOUND(SoundCardPresent(),
                          "no sound output: run through scripts/test, which starts a null sink");
}

void TestTimedSpeech::cuesAreHeardAtTheirTimes()
{
    EspeakSpeechControl voice;
    QVERIFY(voice.SetCurrentVoice(1));
    QVERIFY(voice.SetSpeed(175));
    HandedOver handed(voice);
    std::vector<qint32> words;
    std::vector<std::tuple<qint32, qint32, qint64>> overruns;
    connect(&voice, &SpeechControl::WordPosition, this,
            [&](qint32, qint32, qint32 offset) { words.push_back(offset / 2); });
    connect(&voice, &SpeechControl::CueRanOver, this,
            [&](qint32 speak, qint32 cue, qint64 ms) { overruns.emplace_back(speak, cue, ms); });

    // Three cues at 0, 5 and 10 s; the third is far too long for the second it has before
    // the fourth, even at one and a half times the speed: it runs over, the fourth follows it.
    const QStringList cues = {
        QStringLiteral("Anna opens the door."), QStringLiteral("Outside it is raining."),
        QStringLiteral("She takes an umbrella from the hall, looks at the grey sky for a long "
                       "while and finally walks along the river towards the old bridge."),
        QStringLiteral("End.")};
    const QString text = cues.join(QStringLiteral("\r\n\r\n"));
    const qint64 startsMs[] = {0, 5000, 10000, 11000};
    SpeechTiming timing;
    for (qsizetype i = 0; i < cues.size(); ++i)
        timing.push_back({text.indexOf(cues[i]), startsMs[i]});
    auto speech = SpeechText::whole(text);
    speech->setTiming(timing);
    QVERIFY(voice.Speak(speech));
    QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 60000));
    QVERIFY2(!voice.failed(), qPrintable(voice.lastError().Description));

    const auto samples = handed.taken();
    const int rate = voice.engine().sampleRate();
    // Before each cue's time, nothing is heard since the cue before ended.
    for (int i = 0; i < 3; ++i) {
        const qint64 heard =
            onsetMs(samples, rate, startsMs[i] - (i == 0 ? 0 : 3000), startsMs[i] + 1000);
        QVERIFY2(heard >= 0 && std::abs(heard - startsMs[i]) <= 50,
                 qPrintable(QStringLiteral("cue %1 heard at %2 ms").arg(i + 1).arg(heard)));
    }
    // The long cue ran over, once, and was listed.
    QCOMPARE(overruns.size(), size_t(1));
    QCOMPARE(std::get<1>(overruns[0]), 2);
    const qint64 over = std::get<2>(overruns[0]);
    QVERIFY2(over > 100, qPrintable(QString::number(over)));
    // It runs straight on into the last cue, which ends after it.
    qint64 lastLoud = qint64(samples.size()) - 1;
    while (lastLoud > 0 && std::abs(int(samples[size_t(lastLoud)])) <= 400)
        --lastLoud;
    const qint64 endMs = lastLoud * 1000 / rate;
    QVERIFY2(endMs > 11000 + over + 100 && endMs < 11000 + over + 1500,
             qPrintable(QStringLiteral("speech ends at %1 ms, over by %2").arg(endMs).arg(over)));
    // Every cue's first word was marked, in order.
    for (qsizetype i = 0; i < cues.size(); ++i)
        QVERIFY2(std::find(words.begin(), words.end(), qint32(text.indexOf(cues[i]))) !=
                     words.end(),
                 qPrintable(QStringLiteral("no mark for cue %1").arg(i + 1)));
    QVERIFY(std::is_sorted(words.begin(), words.end()));
}

QTEST_MAIN(TestTimedSpeech)
#include "tst_timedspeech.moc"
