// A Speak of a subtitle document: which cue is heard when, in the text as it is handed over,
// and how the placement fits each cue's speech among the others.
#include "engine/SpeechText.h"
#include "speaking/DocumentFeed.h"
#include "speaking/SpokenTextMap.h"
#include "speaking/SubtitleSpeak.h"
#include "subtitles/CuePlacement.h"
#include "subtitles/SubtitleReader.h"

#include <QTest>
#include <QTextDocument>

namespace
{

constexpr int kRate = 1000; // a sample a millisecond

std::vector<SubtitleCue> cues()
{
    return {{1000, 2000, QStringLiteral("Good morning.")},
            {4000, 6000, QStringLiteral("Two lines\nin one cue.")},
            {9000, 9500, QStringLiteral("Bye!")}};
}

// Made-up speech of a cue: 30 ms a character at 100 words a minute, in proportion at others.
CuePlacement::Speak madeUp(int characters, std::vector<int> &rates)
{
    return [characters, &rates](int rate) -> std::optional<qint64> {
        rates.push_back(rate);
        return qint64(characters) * 30 * 100 / rate;
    };
}

} // namespace

class TestSubtitleSpeak : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachCueAtItsTimeInTheTextHandedOver_data();
    void eachCueAtItsTimeInTheTextHandedOver();
    void speakFromTheCueTheCaretIsIn_data();
    void speakFromTheCueTheCaretIsIn();
    void editedParagraphsAreNotTimed();
    void silenceUntilTheCue();
    void fitsFasterUpToTheLimit_data();
    void fitsFasterUpToTheLimit();
    void speechWithoutItsSilence();
};

void TestSubtitleSpeak::eachCueAtItsTimeInTheTextHandedOver_data()
{
    QTest::addColumn<int>("from"); // a character of the document
    QTest::addColumn<QList<int>>("timedCues");
    QTest::addColumn<QList<qint64>>("startsMs");
    // From the document's start the cues keep their own times (silence before the first).
    QTest::newRow("whole") << 0 << QList<int>{0, 1, 2} << QList<qint64>{1000, 4000, 9000};
    // From the second cue on: it is heard at once, the third 5 s after it.
    QTest::newRow("second") << 15 << QList<int>{1, 2} << QList<qint64>{0, 5000};
    // From the middle of the first: its rest first, then the second at once, the third later.
    QTest::newRow("mid cue") << 5 << QList<int>{1, 2} << QList<qint64>{0, 5000};
}

void TestSubtitleSpeak::eachCueAtItsTimeInTheTextHandedOver()
{
    QFETCH(int, from);
    QFETCH(QList<int>, timedCues);
    QFETCH(QList<qint64>, startsMs);
    QTextDocument document(SubtitleReader::documentText(cues()));
    const qsizetype end = document.characterCount() - 1;
    const auto speak = TimeSubtitleSpeak(document, cues(), from, end);
    QVERIFY(speak);
    // The text as the session hands it over: CR LF line breaks.
    auto text = std::make_shared<SpeechText>();
    DocumentFeed feed;
    feed.start(text, document, from, end, std::make_shared<SpokenTextMap>(), true);
    QVERIFY(text->complete());
    QCOMPARE(text->partCount(), size_t(1));
    const QString handed = text->joined();
    QCOMPARE(speak->timing.size(), size_t(timedCues.size()));
    for (qsizetype i = 0; i < timedCues.size(); ++i) {
        const SubtitleCue &cue = cues()[size_t(timedCues[i])];
        const QString first = cue.text.section(u'\n', 0, 0);
        QCOMPARE(handed.mid(speak->timing[size_t(i)].offset, first.size()), first);
        QCOMPARE(speak->timing[size_t(i)].startMs, startsMs[i]);
        QCOMPARE(speak->cue[size_t(i)], size_t(timedCues[i]));
    }
}

void TestSubtitleSpeak::speakFromTheCueTheCaretIsIn_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("start");
    // "Good morning.\n\nTwo lines in one cue.\n\nBye!"
    QTest::newRow("in the first") << 6 << 0;
    QTest::newRow("end of the first") << 13 << 0;
    QTest::newRow("empty line between") << 14 << 15;
    QTest::newRow("in the second") << 30 << 15;
    QTest::newRow("in the last") << 41 << 38;
}

void TestSubtitleSpeak::speakFromTheCueTheCaretIsIn()
{
    QFETCH(int, caret);
    QFETCH(int, start);
    QTextDocument document(SubtitleReader::documentText(cues()));
    QCOMPARE(CueParagraphStart(document, caret), qsizetype(start));
}

void TestSubtitleSpeak::editedParagraphsAreNotTimed()
{
    QTextDocument document(SubtitleReader::documentText(cues()) + QStringLiteral("\n\nMore."));
    QVERIFY(!TimeSubtitleSpeak(document, cues(), 0, document.characterCount() - 1));
}

void TestSubtitleSpeak::silenceUntilTheCue()
{
    const CuePlacement placement(kRate, 100, 449);
    const std::vector<qint64> starts = {0, 5000, 5000, 9000};
    QCOMPARE(placement.silenceBefore(starts, 1, 1200), qint64(3800));
    QCOMPARE(placement.silenceBefore(starts, 1, 6000), qint64(0)); // late: at once
    // Room until the next cue that starts later, from where the speech begins.
    QCOMPARE(placement.room(starts, 0, 0), std::optional<qint64>(5000));
    QCOMPARE(placement.room(starts, 1, 5000), std::optional<qint64>(4000));
    QCOMPARE(placement.room(starts, 2, 7000), std::optional<qint64>(2000));
    QCOMPARE(placement.room(starts, 3, 9000), std::nullopt);
}

void TestSubtitleSpeak::fitsFasterUpToTheLimit_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("fasterOnly"); // spoken faster than chosen
    QTest::addColumn<bool>("over");
    // At 100 words a minute: 30 ms a character; the limit is 150.
    QTest::newRow("fits") << 50 << qint64(2000) << false << false;
    QTest::newRow("a little faster") << 70 << qint64(2000) << true << false;
    QTest::newRow("just at the limit") << 99 << qint64(2000) << true << false;
    QTest::newRow("too long") << 200 << qint64(2000) << true << true;
    QTest::newRow("no room at all") << 10 << qint64(0) << true << true;
}

void TestSubtitleSpeak::fitsFasterUpToTheLimit()
{
    QFETCH(int, characters);
    QFETCH(qint64, room);
    QFETCH(bool, fasterOnly);
    QFETCH(bool, over);
    const CuePlacement placement(kRate, 100, 449);
    QCOMPARE(placement.fastestRate(), 150);
    std::vector<int> rates;
    const auto fit = placement.fit(room, madeUp(characters, rates));
    QVERIFY(fit);
    QCOMPARE(rates.front(), 100);
    QCOMPARE(fit->rate, rates.back()); // the last rendering is the one placed
    QVERIFY(std::is_sorted(rates.begin(), rates.end()));
    QVERIFY(rates.size() <= 4);
    QCOMPARE(fit->rate > 100, fasterOnly);
    QVERIFY(fit->rate <= 150);
    QCOMPARE(fit->length, qint64(characters) * 30 * 100 / fit->rate);
    QCOMPARE(fit->over > 0, over);
    QCOMPARE(fit->over, std::max<qint64>(fit->length - room, 0));
    if (over)
        QCOMPARE(fit->rate, 150);
    // The last cue has all the time it needs.
    rates.clear();
    QCOMPARE(placement.fit(std::nullopt, madeUp(characters, rates))->rate, 100);
    // An engine that fails fails the fit.
    QVERIFY(!placement.fit(room, [](int) { return std::optional<qint64>(); }));
}

void TestSubtitleSpeak::speechWithoutItsSilence()
{
    const std::vector<int16_t> samples = {0, 12, -200, 300, 0, -900, 20, 0};
    QCOMPARE(CuePlacement::SpeechBounds(samples.data(), qint64(samples.size())),
             (std::pair<qint64, qint64>(3, 6)));
    QCOMPARE(CuePlacement::SpeechBounds(samples.data(), 3), (std::pair<qint64, qint64>(0, 0)));
}

QTEST_GUILESS_MAIN(TestSubtitleSpeak)
#include "tst_subtitlespeak.moc"
