// Chapter marks of a rendering: a book's chapters, as places in the document, found among the
// words of the speech as the engine placed them.
#include "export/SpokenChapters.h"
#include "subtitles/SpeechTimeline.h"

#include <QTest>

namespace
{

// One sample a millisecond; a word every 100 ms at each start of a word of `spoken`.
SpeechTimeline timelineOf(const QString &spoken, qsizetype upTo = -1)
{
    SpeechTimeline timeline;
    qint64 sample = 0;
    for (qsizetype i = 0; i < spoken.size() && (upTo < 0 || i < upTo); ++i) {
        if (spoken[i].isLetter() && (i == 0 || !spoken[i - 1].isLetter())) {
            timeline.addWord(sample, i);
            sample += 100;
        }
    }
    const std::vector<int16_t> sound(size_t(sample + 50), 1000);
    timeline.addSamples(sound.data(), qint64(sound.size()));
    return timeline;
}

struct Expected {
    qint64 startMs;
    qint64 endMs;
    QString title;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<DocumentChapter>)
Q_DECLARE_METATYPE(std::vector<Expected>)

class TestSpokenChapters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marks_data()
    {
        QTest::addColumn<QString>("spoken"); // line breaks CR LF, as a speak takes them
        QTest::addColumn<qsizetype>("documentStart");
        QTest::addColumn<qsizetype>("spokenUpTo"); // words past it not heard; -1: all
        QTest::addColumn<std::vector<DocumentChapter>>("chapters");
        QTest::addColumn<std::vector<Expected>>("expected");

        // Document: "Eins\nan\n\nZwei\nbe\n\nDrei\nce" (a line break one position).
        const QString book = QStringLiteral("Eins\r\nan\r\n\r\nZwei\r\nbe\r\n\r\nDrei\r\nce");
        const std::vector<DocumentChapter> three{{0, "Eins"}, {9, "Zwei"}, {18, "Drei"}};
        QTest::newRow("each at its first word, line breaks counted once")
            << book << qsizetype(0) << qsizetype(-1) << three
            << std::vector<Expected>{{0, 200, "Eins"}, {200, 400, "Zwei"}, {400, 650, "Drei"}};
        // From the middle of the first chapter ("an"): it holds the start of the sound.
        QTest::newRow("spoken from inside a chapter")
            << book.mid(6) << qsizetype(5) << qsizetype(-1) << three
            << std::vector<Expected>{{0, 100, "Eins"}, {100, 300, "Zwei"}, {300, 550, "Drei"}};
        // From the second chapter on: the first is not in the sound.
        QTest::newRow("spoken from a later chapter")
            << book.mid(12) << qsizetype(9) << qsizetype(-1) << three
            << std::vector<Expected>{{0, 200, "Zwei"}, {200, 450, "Drei"}};
        // The speech was stopped in the second chapter: no mark of the third.
        QTest::newRow("a chapter not spoken")
            << book << qsizetype(0) << qsizetype(20) << three
            << std::vector<Expected>{{0, 200, "Eins"}, {200, 450, "Zwei"}};
        // A chapter without a word of its own (a part's title page) gets no mark.
        QTest::newRow("a chapter without words")
            << QStringLiteral("Eins\r\n\r\n***\r\n\r\nZwei") << qsizetype(0) << qsizetype(-1)
            << std::vector<DocumentChapter>{{0, "Eins"}, {6, "Teil"}, {11, "Zwei"}}
            << std::vector<Expected>{{0, 100, "Eins"}, {100, 250, "Zwei"}};
        QTest::newRow("not taken from the document")
            << book << qsizetype(-1) << qsizetype(-1) << three << std::vector<Expected>{};
    }

    void marks()
    {
        QFETCH(QString, spoken);
        QFETCH(qsizetype, documentStart);
        QFETCH(qsizetype, spokenUpTo);
        QFETCH(std::vector<DocumentChapter>, chapters);
        QFETCH(std::vector<Expected>, expected);
        const SpeechTimeline timeline = timelineOf(spoken, spokenUpTo);
        const std::vector<ChapterMark> marks =
            SpokenChapterMarks(chapters, spoken, documentStart, timeline, 1000);
        QCOMPARE(marks.size(), expected.size());
        for (size_t i = 0; i < marks.size(); ++i) {
            QCOMPARE(marks[i].title, expected[i].title);
            QCOMPARE(marks[i].startMs, expected[i].startMs);
            QCOMPARE(marks[i].endMs, expected[i].endMs);
        }
    }
};

QTEST_GUILESS_MAIN(TestSpokenChapters)
#include "tst_spokenchapters.moc"
