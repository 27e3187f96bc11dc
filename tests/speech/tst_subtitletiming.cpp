// Subtitles against the real engine's sound: every cue starts where its speech is heard, at
// two speeds and with the pronunciation list on; speech placed at the times of subtitles
// starts at each cue.
#include "engine/SpeechVoice.h"
#include "export/SpeechRenderer.h"
#include "export/TextRenderer.h"
#include "SubtitleChecks.h"
#include "subtitles/CueBuilder.h"
#include "subtitles/CueSchedule.h"
#include "text/Pronunciation.h"

#include <QTest>

namespace
{

// The test's own idea of sound: louder than this, after this much quiet (longer than a stop
// before its burst, shorter than the pause after a sentence at 300 words a minute).
constexpr int kLoud = 400;
constexpr qint64 kQuietMs = 75;

// Sentences apart, each its own paragraph, most beginning with a stop.
const QString kText = QStringLiteral("Pick up the book.\n\nTake it home with you.\n\n"
                                     "Every day is new.\n\nDo not wait for tomorrow.\n\n"
                                     "Come back soon, and bring the book.\n\nGo now.");

struct Sound {
    std::vector<int16_t> samples;
    int rate = 22050;
    qint64 ms(size_t sample) const { return qint64(sample) * 1000 / rate; }

    // Where sound begins after a quiet stretch, in milliseconds.
    std::vector<qint64> onsetsAfterSilence() const
    {
        std::vector<qint64> onsets;
        size_t quietSince = 0;
        bool quiet = true;
        for (size_t i = 0; i < samples.size(); ++i) {
            const bool loud = std::abs(int(samples[i])) > kLoud;
            // The start of the sound counts as quiet.
            if (loud && quiet && (quietSince == 0 || ms(i) - ms(quietSince) >= kQuietMs))
                onsets.push_back(ms(i));
            if (loud)
                quiet = false;
            else if (!quiet) {
                quiet = true;
                quietSince = i;
            }
        }
        return onsets;
    }
    // The first loud sample at or after `fromMs`.
    qint64 onsetAfter(qint64 fromMs) const
    {
        for (size_t i = size_t(fromMs * rate / 1000); i < samples.size(); ++i)
            if (std::abs(int(samples[i])) > kLoud)
                return ms(i);
        return -1;
    }
};

} // namespace

class TestSubtitleTiming : public QObject
{
    Q_OBJECT
    std::shared_ptr<SpeechEngine> engine = SpeechEngine::shared();
    SpeechVoice voice{engine};

private Q_SLOTS:
    void initTestCase();
    void cuesStartAtTheSpeech_data();
    void cuesStartAtTheSpeech();
    void speechStartsAtTheCues();
};

void TestSubtitleTiming::initTestCase()
{
    QVERIFY2(engine->ready(), qPrintable(engine->initError()));
}

void TestSubtitleTiming::cuesStartAtTheSpeech_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("correction");
    QTest::newRow("normal speed") << 175 << false;
    QTest::newRow("fast") << 300 << false;
    QTest::newRow("pronunciation list") << 175 << true;
}

void TestSubtitleTiming::cuesStartAtTheSpeech()
{
    QFETCH(int, rate);
    QFETCH(bool, correction);
    ErrorRecord error;
    // Words at a sentence's start and inside it grow and shrink.
    voice.SetPronunciationList(
        correction ? PronunciationList::read("every,each and every\r\ntomorrow,later\r\n"
                                             "book,big old notebook\r\n",
                                             QStringLiteral("language.dat"), error)
                   : nullptr);
    QVERIFY(!error.failed());
    voice.SetSpeed(rate);

    Sound sound{{}, engine->sampleRate()};
    SpeechTimeline timeline;
    SpeechRenderer renderer(engine);
    const ErrorRecord failure = renderer.render(
        voice, kText,
        [&sound](const int16_t *s, qint64 n) {
            sound.samples.insert(sound.samples.end(), s, s + n);
            return true;
        },
        {}, {}, nullptr, &timeline);
    voice.SetPronunciationList(nullptr);
    QVERIFY2(!failure.failed(), qPrintable(failure.Description));
    QCOMPARE(timeline.samples(), qint64(sound.samples.size()));

    const auto cues = CueBuilder::build(kText, timeline, sound.rate);
    QStringList texts;
    for (const SubtitleCue &cue : cues)
        texts << cue.text;
    // The document's words, not the list's.
    QCOMPARE(texts.join(u'/'), QStringLiteral("Pick up the book./Take it home with you./Every "
                                              "day is new./Do not wait for tomorrow./Come back "
                                              "soon, and bring the book./Go now."));
    const auto onsets = sound.onsetsAfterSilence();
    QVERIFY2(onsets.size() >= cues.size(), qPrintable(QString::number(onsets.size())));
    for (const SubtitleCue &cue : cues) {
        const auto nearest =
            std::min_element(onsets.begin(), onsets.end(), [&](qint64 a, qint64 b) {
                return std::abs(a - cue.startMs) < std::abs(b - cue.startMs);
            });
        QVERIFY(nearest != onsets.end());
        QVERIFY2(std::abs(*nearest - cue.startMs) <= 20,
                 qPrintable(QStringLiteral("\"%1\" at %2 ms, its sound at %3 ms")
                                .arg(cue.text)
                                .arg(cue.startMs)
                                .arg(*nearest)));
        // It ends where its sound ends, before the next is heard.
        QVERIFY(sound.onsetAfter(cue.endMs + 1) > cue.endMs + 30 || &cue == &cues.back());
    }
    QString malformed;
    SubtitleChecks::Read(QStringLiteral("srt"), WriteSubtitles(SubtitleFormat::Srt, cues),
                         malformed, CueBuilder::kLines, CueBuilder::kLineLength);
    QVERIFY2(malformed.isEmpty(), qPrintable(malformed));
}

void TestSubtitleTiming::speechStartsAtTheCues()
{
    const std::vector<SubtitleCue> cues = {{0, 2000, QStringLiteral("Good morning.")},
                                           {5000, 7000, QStringLiteral("Pick up the phone.")},
                                           {10000, 12500, QStringLiteral("Take care.")}};
    voice.SetSpeed(175);
    ErrorRecord failure;
    const TextRenderer renderer = MakeTextRenderer(engine, voice, failure);
    QVERIFY2(renderer.speak, qPrintable(failure.Description));
    CueSchedule schedule(renderer.sampleRate, renderer.rate, renderer.fastest);
    Sound sound{{}, engine->sampleRate()};
    const bool done = schedule.run(cues, renderer.speak, [&sound](const int16_t *s, qint64 n) {
        sound.samples.insert(sound.samples.end(), s, s + n);
        return true;
    });
    QVERIFY(done);
    for (const SubtitleCue &cue : cues) {
        const qint64 onset = sound.onsetAfter(std::max<qint64>(cue.startMs - 200, 0));
        QVERIFY2(std::abs(onset - cue.startMs) <= 50,
                 qPrintable(
                     QStringLiteral("cue at %1 ms, speech at %2 ms").arg(cue.startMs).arg(onset)));
    }
    QVERIFY(schedule.overruns().empty());
    QVERIFY(sound.ms(sound.samples.size()) >= 12500);
}

QTEST_GUILESS_MAIN(TestSubtitleTiming)
#include "tst_subtitletiming.moc"
