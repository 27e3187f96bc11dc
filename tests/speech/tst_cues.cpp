// Subtitles out of rendered speech (a cue per sentence, cut at clauses to two lines of 42,
// timed by the words and the silences) and speech placed at the times of subtitles.
#include "SubtitleChecks.h"
#include "subtitles/CueBuilder.h"
#include "subtitles/CueSchedule.h"
#include "subtitles/SpeechTimeline.h"

#include <QTest>

namespace
{

// One sample a millisecond, so that samples read as times.
constexpr int kRate = 1000;

// Speech made up for a text: each word sounds from where it is given for as long as given,
// silence elsewhere. `silentStart` ms of each word are still quiet (a stop before its burst).
struct MadeUpSpeech {
    struct Word {
        QString word;
        qint64 at;
        qint64 length;
        qint64 silentStart = 0;
    };
    QString text;
    std::vector<Word> words;
    qint64 total = 0;

    SpeechTimeline timeline() const
    {
        SpeechTimeline timeline(5, 256);
        std::vector<int16_t> samples(size_t(total), 0);
        qsizetype from = 0;
        for (const Word &w : words) {
            const qsizetype offset = text.indexOf(w.word, from);
            Q_ASSERT(offset >= 0);
            from = offset + w.word.size();
            timeline.addWord(w.at, offset);
            for (qint64 i = w.at + w.silentStart; i < w.at + w.length; ++i)
                samples[size_t(i)] = int16_t(i % 2 ? 6000 : -6000);
        }
        timeline.addSamples(samples.data(), qint64(samples.size()));
        return timeline;
    }
};

// Each word of `text` in turn, `length` ms long with `gap` ms between, `pause` more after a
// sentence.
MadeUpSpeech evenly(const QString &text, qint64 length = 200, qint64 gap = 30, qint64 pause = 400)
{
    MadeUpSpeech speech{text, {}, 0};
    qint64 at = 100;
    for (const QString &word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!word.front().isLetterOrNumber() && !word.back().isLetterOrNumber())
            continue; // "* * *" is not spoken
        speech.words.push_back({word, at, length});
        at += length + gap + (word.back() == u'.' ? pause : 0);
    }
    speech.total = at + 500;
    return speech;
}

void checkWellFormed(const std::vector<SubtitleCue> &cues)
{
    QString error;
    SubtitleChecks::Read(QStringLiteral("srt"), WriteSubtitles(SubtitleFormat::Srt, cues), error,
                         CueBuilder::kLines, CueBuilder::kLineLength);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QString texts(const std::vector<SubtitleCue> &cues)
{
    QStringList out;
    for (const SubtitleCue &cue : cues)
        out << QString(cue.text).replace(u'\n', u'|');
    return out.join(u'/');
}

// Speech made up for the schedule: 60 ms a character at 200 words a minute, in proportion at
// other speeds, with 20 ms of silence before and 30 ms after.
std::optional<std::vector<int16_t>> fakeSpeak(const QString &text, int rate)
{
    const qint64 sound = qint64(text.size()) * 60 * 200 / rate;
    std::vector<int16_t> samples(size_t(20 + sound + 30), 0);
    for (qint64 i = 20; i < 20 + sound; ++i)
        samples[size_t(i)] = 8000;
    return samples;
}

struct Track {
    std::vector<int16_t> samples;
    CueSchedule::Sink sink()
    {
        return [this](const int16_t *s, qint64 n) {
            samples.insert(samples.end(), s, s + n);
            return true;
        };
    }
    // Where sound starts after `from` (ms).
    qint64 onsetAfter(qint64 from) const
    {
        for (size_t i = size_t(from); i < samples.size(); ++i)
            if (samples[i] != 0)
                return qint64(i);
        return -1;
    }
};

} // namespace

class TestCues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void silencesOfTheSound();
    void cuePerSentenceFromWordsAndSilence();
    void cueStartsWhereTheWordIsHeard();
    void longSentencesSplit_data();
    void longSentencesSplit();
    void linesAreEven_data();
    void linesAreEven();
    void silentSpeechShowsUntilTheNext();
    void wordsNotHeardKeepTheLimits_data();
    void wordsNotHeardKeepTheLimits();
    void offsetsAfterTheFirstText();
    void placesCuesAtTheirStart();
    void fasterUpToTheLimitThenRunsOver();
    void fastestIsTheEngines();
    void failuresEndTheSchedule();
};

void TestCues::silencesOfTheSound()
{
    SpeechTimeline timeline(5, 256);
    std::vector<int16_t> samples(100, 0);
    std::fill(samples.begin() + 10, samples.begin() + 30, 1000);
    samples[33] = 1000; // a gap of 2: no silence
    std::fill(samples.begin() + 36, samples.begin() + 60, -1000);
    // Fed in pieces, as the sound comes.
    timeline.addSamples(samples.data(), 25);
    timeline.addSamples(samples.data() + 25, 75);
    const auto quiet = timeline.silences();
    QCOMPARE(quiet.size(), size_t(2));
    QCOMPARE(quiet[0].start, 0);
    QCOMPARE(quiet[0].end, 10);
    QCOMPARE(quiet[1].start, 60);
    QCOMPARE(quiet[1].end, 100);
    QCOMPARE(timeline.soundStart(2, 50), 10);
    QCOMPARE(timeline.soundStart(2, 8), 2); // no sound before 8
    QCOMPARE(timeline.soundStart(20, 50), 20);
    QCOMPARE(timeline.soundEnd(15, 90), 60);
    QCOMPARE(timeline.soundEnd(15, 50), 50); // still sounding at 50
    QCOMPARE(timeline.soundEnd(70, 90), 70);
}

void TestCues::cuePerSentenceFromWordsAndSilence()
{
    const MadeUpSpeech speech = evenly(QStringLiteral(
        "The first sentence is short.\n\n* * *\n\nA second one follows! And a third?"));
    const auto cues = CueBuilder::build(speech.text, speech.timeline(), kRate);
    QCOMPARE(texts(cues), QStringLiteral("The first sentence is short./A second one "
                                         "follows!/And a third?"));
    // From the first word's sound to the end of the last word's.
    const auto &w = speech.words;
    QCOMPARE(cues[0].startMs, w[0].at);
    QCOMPARE(cues[0].endMs, w[4].at + w[4].length);
    QCOMPARE(cues[1].startMs, w[5].at);
    QCOMPARE(cues[1].endMs, w[8].at + w[8].length);
    QCOMPARE(cues[2].endMs, w.back().at + w.back().length);
    checkWellFormed(cues);
}

void TestCues::cueStartsWhereTheWordIsHeard()
{
    MadeUpSpeech speech = evenly(QStringLiteral("Hello there. Pick it up. Go."));
    // "Pick" begins with a stop: 45 ms of closure before its sound. "Go" is quiet for longer
    // than any onset, so the word's own start stands.
    speech.words[2].silentStart = 45;
    speech.words[5].silentStart = 300;
    speech.words[5].length = 400;
    speech.total += 300;
    const auto cues = CueBuilder::build(speech.text, speech.timeline(), kRate);
    QCOMPARE(cues.size(), size_t(3));
    QCOMPARE(cues[1].startMs, speech.words[2].at + 45);
    QCOMPARE(cues[2].startMs, speech.words[5].at);
}

void TestCues::longSentencesSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cues");
    QTest::newRow("fits in two lines")
        << QStringLiteral("When the night came over the hills, the shepherd went home.")
        << QStringLiteral("When the night came over the hills,|the shepherd went home.");
    QTest::newRow("at a clause")
        << QStringLiteral("When the night came over the silent grey hills of the north, the "
                          "old shepherd gathered all of his sheep and walked slowly home.")
        << QStringLiteral("When the night came over the|silent grey hills of the north,/the old "
                          "shepherd gathered all of|his sheep and walked slowly home.");
    QTest::newRow("at a dash")
        << QStringLiteral("He had waited for this day for many long and weary years \u2013 "
                          "and now it had come at last.")
        << QStringLiteral("He had waited for this day|for many long and weary years/\u2013 and "
                          "now it had come at last.");
    QTest::newRow("between words, about even")
        << QStringLiteral("one two three four five six seven eight nine ten eleven twelve "
                          "thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty")
        << QStringLiteral("one two three four five six seven|eight nine ten eleven "
                          "twelve/thirteen fourteen fifteen sixteen|seventeen eighteen nineteen "
                          "twenty");
    QTest::newRow("a word longer than a line")
        << QStringLiteral("See https://example.org/a/very/long/path/that/goes/on/and/on now.")
        << QStringLiteral("See/https://example.org/a/very/long/path/that/|goes/on/and/on now.");
}

void TestCues::longSentencesSplit()
{
    QFETCH(QString, text);
    QFETCH(QString, cues);
    const MadeUpSpeech speech = evenly(text);
    const auto built = CueBuilder::build(speech.text, speech.timeline(), kRate);
    QCOMPARE(texts(built), cues);
    checkWellFormed(built);
    // A cue cut inside a sentence ends where its last word's sound ends.
    for (size_t i = 0; i + 1 < built.size(); ++i)
        QVERIFY(built[i].endMs < built[i + 1].startMs);
}

void TestCues::linesAreEven_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("lines");
    QTest::newRow("one line") << QStringLiteral("Short enough.") << QStringLiteral("Short enough.");
    QTest::newRow("even") << QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj")
                          << QStringLiteral("aaaa bbbb cccc dddd eeee|ffff gggg hhhh iiii jjjj");
    QTest::newRow("after a comma")
        << QStringLiteral("aaaa bbbb cccc, dddd eeee ffff gggg hhhh iiii jjjj")
        << QStringLiteral("aaaa bbbb cccc,|dddd eeee ffff gggg hhhh iiii jjjj");
}

void TestCues::linesAreEven()
{
    QFETCH(QString, words);
    QFETCH(QString, lines);
    QCOMPARE(CueBuilder::wrap(words.split(u' ')).join(u'|'), lines);
}

void TestCues::silentSpeechShowsUntilTheNext()
{
    // Spoken at a volume of 0: the words are there, their sound is not.
    const MadeUpSpeech speech = evenly(QStringLiteral("First one. Second one."));
    SpeechTimeline timeline(5, 256);
    const SpeechTimeline heard = speech.timeline();
    for (const SpeechTimeline::Word &word : heard.words())
        timeline.addWord(word.sample, word.offset);
    const std::vector<int16_t> silence(size_t(speech.total), 0);
    timeline.addSamples(silence.data(), qint64(silence.size()));
    const auto cues = CueBuilder::build(speech.text, timeline, kRate);
    QCOMPARE(cues.size(), size_t(2));
    QCOMPARE(cues[0].startMs, speech.words[0].at);
    QCOMPARE(cues[0].endMs, speech.words[2].at);
    QCOMPARE(cues[1].endMs, speech.total);
}

void TestCues::wordsNotHeardKeepTheLimits_data()
{
    // A sentence of 24 words, word1 to word24: those after `from` up to `to` are not heard;
    // past `heard` nothing is (the rendering stopped there).
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("heard");
    QTest::newRow("rendering stopped mid-sentence") << 0 << 0 << 9;
    QTest::newRow("a long stretch not heard in the middle") << 4 << 20 << 24;
    QTest::newRow("a long stretch not heard at the start") << 0 << 16 << 24;
    QTest::newRow("a long stretch not heard at the end") << 8 << 23 << 24;
}

void TestCues::wordsNotHeardKeepTheLimits()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, heard);
    QStringList numbered;
    for (int n = 1; n <= 24; ++n)
        numbered << QStringLiteral("word%1").arg(n);
    const QString text = QStringLiteral("Said first. ") + numbered.join(u' ');
    MadeUpSpeech speech = evenly(text);
    std::erase_if(speech.words, [&](const MadeUpSpeech::Word &w) {
        const int n = w.word.startsWith(QStringLiteral("word")) ? w.word.mid(4).toInt() : 0;
        return (n > from && n <= to) || n > heard;
    });
    const auto cues = CueBuilder::build(speech.text, speech.timeline(), kRate);
    checkWellFormed(cues);
    // Every word up to the last heard is shown once and in order; nothing past it.
    QStringList shown;
    for (const SubtitleCue &cue : cues)
        shown << QString(cue.text).replace(u'\n', u' ');
    QCOMPARE(shown.join(u' '), QStringLiteral("Said first. ") + numbered.mid(0, heard).join(u' '));
}

void TestCues::offsetsAfterTheFirstText()
{
    // Two texts in one sound, as parlora-render joins its inputs: the words of the second
    // are placed after the first's.
    const QString first = QStringLiteral("One text ends.");
    MadeUpSpeech speech = evenly(first + QStringLiteral("\n\nAnother begins."));
    const auto cues = CueBuilder::build(speech.text, speech.timeline(), kRate);
    QCOMPARE(texts(cues), QStringLiteral("One text ends./Another begins."));
    QCOMPARE(cues[1].startMs, speech.words[3].at);
}

void TestCues::placesCuesAtTheirStart()
{
    const std::vector<SubtitleCue> cues = {{0, 2000, QStringLiteral("Good morning.")},
                                           {5000, 6000, QStringLiteral("Second\nline.")},
                                           {10000, 14000, QStringLiteral("Third.")}};
    CueSchedule schedule(kRate, 200, 449);
    Track track;
    QVERIFY(schedule.run(cues, fakeSpeak, track.sink()));
    QCOMPARE(track.onsetAfter(0), 0);
    QCOMPARE(track.onsetAfter(1000), 5000);
    QCOMPARE(track.onsetAfter(6000), 10000);
    // To the last cue's end at least.
    QCOMPARE(qint64(track.samples.size()), 14000);
    QVERIFY(schedule.overruns().empty());
    for (const auto &placed : schedule.placed())
        QCOMPARE(placed.rate, 200);
    const auto spoken = schedule.spokenCues(cues);
    QCOMPARE(spoken[1].startMs, 5000);
    QCOMPARE(spoken[1].endMs, 5000 + 12 * 60); // "Second line."
    checkWellFormed(spoken);
}

void TestCues::fasterUpToTheLimitThenRunsOver()
{
    // 40 characters: 2400 ms at 200 words a minute.
    const QString forty = QStringLiteral("abcdefghij abcdefghij abcdefghij abcdefg");
    const std::vector<SubtitleCue> cues = {
        {0, 1000, forty},    // 2000 ms of room: faster, and fits
        {2000, 3000, forty}, // 1000 ms: too little even at 300
        {3000, 4000, QStringLiteral("Late.")},
        {9000, 9500, forty}, // the last has all the time it needs
    };
    CueSchedule schedule(kRate, 200, 449);
    Track track;
    QVERIFY(schedule.run(cues, fakeSpeak, track.sink()));
    const auto &placed = schedule.placed();
    QVERIFY2(placed[0].rate > 200 && placed[0].rate <= 300,
             qPrintable(QString::number(placed[0].rate)));
    QVERIFY(placed[0].endMs <= 2000);
    QCOMPARE(placed[1].rate, 300);
    QCOMPARE(placed[1].startMs, 2000);
    QCOMPARE(placed[1].overMs, 1600 - 1000);
    // The next begins where the one that ran over ends.
    QCOMPARE(placed[2].startMs, 3600);
    QCOMPARE(placed[3].rate, 200);
    QCOMPARE(schedule.overruns().size(), size_t(1));
    QCOMPARE(CueSchedule::overrunText(schedule.overruns()[0], cues),
             QStringLiteral("cue 2 at 00:00:02,000 ran over by 0.60 s"));
}

void TestCues::fastestIsTheEngines()
{
    QCOMPARE(CueSchedule(kRate, 400, 449).fastestRate(), 449);
    QCOMPARE(CueSchedule(kRate, 100, 449).fastestRate(), 150);
    QCOMPARE(CueSchedule(kRate, 449, 449).fastestRate(), 449);
}

void TestCues::failuresEndTheSchedule()
{
    const std::vector<SubtitleCue> cues = {{0, 100, QStringLiteral("One.")},
                                           {1000, 1100, QStringLiteral("Two.")}};
    CueSchedule engineFails(kRate, 200, 449);
    int spoken = 0;
    QVERIFY(!engineFails.run(
        cues,
        [&spoken](const QString &text, int rate) -> std::optional<std::vector<int16_t>> {
            if (++spoken > 1)
                return std::nullopt;
            return fakeSpeak(text, rate);
        },
        [](const int16_t *, qint64) { return true; }));
    QCOMPARE(engineFails.placed().size(), size_t(1));
    QVERIFY(!engineFails.sinkFailed());

    CueSchedule sinkFails(kRate, 200, 449);
    QVERIFY(!sinkFails.run(cues, fakeSpeak, [](const int16_t *, qint64) { return false; }));
    QVERIFY(sinkFails.sinkFailed());
    QVERIFY(sinkFails.placed().empty());
}

QTEST_GUILESS_MAIN(TestCues)
#include "tst_cues.moc"
