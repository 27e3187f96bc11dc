// A long text cut into runs for several processes: the runs make up the text, each is long
// enough, and the engine speaks each run's pieces as it speaks them in the whole text, with
// the same pauses and the same corrections, whether the text came whole or in parts.
#include "engine/PieceText.h"
#include "engine/SpeechText.h"
#include "engine/TextPieces.h"
#include "parallel/SpeechRuns.h"
#include "PronunciationRuleText.h"
#include "text/Pronunciation.h"

#include <QTest>

namespace
{

struct PieceEnd {
    qsizetype at;
    bool pause;
    friend bool operator==(const PieceEnd &, const PieceEnd &) = default;
};

// Where the engine ends its pieces in `parts` (offsets from `offset`), and whether a pause
// follows each.
std::vector<PieceEnd> pieceEnds(const std::vector<SpeechText::Part> &parts, qsizetype offset)
{
    std::vector<PieceEnd> ends;
    for (const SpeechText::Part &part : parts) {
        for (qsizetype at = 0; at < part.text.size();) {
            const TextPieces::Piece piece = TextPieces::nextInPart(part.text, at, part.sentenceEnd);
            at = piece.end;
            ends.push_back({offset + part.offset + at, piece.sentenceEnd});
        }
    }
    return ends;
}

struct Spoken {
    QString text;
    qsizetype start; // in the whole text
    friend bool operator==(const Spoken &, const Spoken &) = default;
};

// What the engine speaks of each piece of `text` with `list`, with the blanks `before` it.
std::vector<Spoken> spokenPieces(const SpeechText &text, const PronunciationList &list,
                                 qsizetype offset, const QString &before = {})
{
    std::vector<Spoken> spoken;
    SpeechText::Part part;
    for (size_t i = 0; text.part(i, part); ++i) {
        for (qsizetype at = 0; at < part.text.size();) {
            PieceText piece;
            if (!PieceText::take(text, i, at, &list, piece, nullptr, before))
                return {};
            spoken.push_back({piece.spoken().toString(), offset + piece.sourceStart});
            at = piece.piece.end;
        }
    }
    return spoken;
}

std::vector<SpeechText::Part> partsOf(const SpeechText &text)
{
    std::vector<SpeechText::Part> parts;
    SpeechText::Part part;
    for (size_t i = 0; text.part(i, part); ++i)
        parts.push_back(part);
    return parts;
}

QString prose(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i) {
        text += QStringLiteral("Sentence number %1 goes on for a while, as sentences do").arg(i);
        text += i % 7 == 6 ? QStringLiteral(".\n\n") : QStringLiteral(". ");
    }
    return text;
}

} // namespace

class TestSpeechRuns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runsSpeakAsTheWholeText_data();
    void runsSpeakAsTheWholeText();
    void partsAsTheyCome_data();
    void partsAsTheyCome();
};

void TestSpeechRuns::runsSpeakAsTheWholeText_data()
{
    // The text in parts (a part ending at '|' goes on without a pause after it, as a document
    // taken a part at a time is cut at a blank); the least length of a run; how many runs.
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<int>("runLength");
    QTest::addColumn<int>("runs");
    QTest::newRow("sentences") << QStringList{prose(100)} << 1000 << 6;
    QTest::newRow("short text is one run") << QStringList{prose(3)} << 1000 << 1;
    QTest::newRow("empty") << QStringList() << 1000 << 0;
    QTest::newRow("paragraphs without marks")
        << QStringList{QStringLiteral("A heading without a mark\n\n").repeated(200)} << 1000 << 6;
    QTest::newRow("no pause anywhere: one run")
        << QStringList{QStringLiteral("word ").repeated(2000)} << 1000 << 1;
    QTest::newRow("ideographic stops")
        << QStringList{QStringLiteral("你好世界，这是一个句子。").repeated(500)} << 1000 << 6;
    QTest::newRow("surrogate pairs")
        << QStringList{QStringLiteral("Ein \U0001F600 Satz mit Bild. ").repeated(300)} << 1000 << 7;
    QTest::newRow("parts cut at a sentence and at a blank")
        << QStringList{prose(30), prose(20) + QStringLiteral("and so|"), prose(40)} << 1000 << 5;
    QTest::newRow("several parts") << QStringList{prose(20), prose(20), prose(20)} << 1100 << 3;
    QTest::newRow("a run starts with a part after blanks")
        << QStringList{QStringLiteral("Sentence ") + QStringLiteral("word ").repeated(250) +
                           QStringLiteral("done.   "),
                       prose(30)}
        << 1000 << 3;
}

void TestSpeechRuns::runsSpeakAsTheWholeText()
{
    QFETCH(QStringList, parts);
    QFETCH(int, runLength);
    QFETCH(int, runs);
    SpeechText text;
    for (QString part : parts) {
        const bool pause = !part.endsWith(u'|');
        if (!pause)
            part.chop(1);
        text.append(part, pause);
    }
    text.finish();

    const std::vector<SpeechRun> cut = CutIntoRuns(text, runLength);
    QCOMPARE(int(cut.size()), runs);
    QString joined;
    std::vector<PieceEnd> ends;
    for (size_t i = 0; i < cut.size(); ++i) {
        const SpeechRun &run = cut[i];
        QCOMPARE(run.offset, joined.size());
        qsizetype length = 0;
        for (const SpeechText::Part &part : run.parts) {
            QCOMPARE(part.offset, length);
            length += part.text.size();
            joined += part.text;
        }
        QCOMPARE(run.length, length);
        if (i + 1 < cut.size())
            QVERIFY2(run.length >= runLength, qPrintable(QString::number(run.length)));
        const auto runEnds = pieceEnds(run.parts, run.offset);
        // Every run but the last ends with a pause, as the piece it ends with did.
        QVERIFY(!runEnds.empty());
        QVERIFY(runEnds.back().pause);
        ends.insert(ends.end(), runEnds.begin(), runEnds.end());
    }
    QCOMPARE(joined, text.joined());
    QVERIFY(ends == pieceEnds(partsOf(text), 0));

    // Corrected alike: an entry that begins with a blank also matches a run's first word,
    // which the engine takes with the blanks before it from the run before.
    const auto list = PronunciationList::fromRules(
        {Rule(QStringLiteral(" sentence"), QStringLiteral(" clause")),
         Rule(QStringLiteral("\\s+a heading"), QStringLiteral(" the title"),
              PronunciationRule::Kind::RegularExpression),
         Rule(QStringLiteral("number"), QStringLiteral("no."),
              PronunciationRule::Kind::WholeWord)});
    std::vector<Spoken> inRuns;
    for (const SpeechRun &run : cut) {
        SpeechText runText;
        for (const SpeechText::Part &part : run.parts)
            runText.append(part.text, part.sentenceEnd);
        runText.finish();
        const auto spoken = spokenPieces(runText, *list, run.offset, run.before);
        inRuns.insert(inRuns.end(), spoken.begin(), spoken.end());
    }
    const std::vector<Spoken> whole = spokenPieces(text, *list, 0);
    QCOMPARE(inRuns.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        QCOMPARE(inRuns[i].text, whole[i].text);
        QCOMPARE(inRuns[i].start, whole[i].start);
    }
}

void TestSpeechRuns::partsAsTheyCome_data()
{
    QTest::addColumn<qulonglong>("most");
    QTest::newRow("every run at once") << qulonglong(SIZE_MAX);
    QTest::newRow("a run at a time") << qulonglong(1);
    QTest::newRow("two at a time") << qulonglong(2);
}

void TestSpeechRuns::partsAsTheyCome()
{
    // A document taken a part at a time: the runs handed out on the way are those of the
    // whole, and none before its end is known; also when the runs are taken a few at a time,
    // as the processes need them.
    QFETCH(qulonglong, most);
    const QString whole = prose(200);
    std::vector<QString> parts;
    for (qsizetype at = 0; at < whole.size();) {
        const qsizetype end = std::min(whole.size(), at + 700);
        const qsizetype cut =
            end == whole.size()
                ? end
                : at + TextPieces::lastBreak(QStringView(whole).sliced(at, end - at)).end;
        parts.push_back(whole.sliced(at, cut - at));
        at = cut;
    }
    SpeechText all;
    for (const QString &part : parts)
        all.append(part);
    all.finish();
    const std::vector<SpeechRun> expected = CutIntoRuns(all, 2000);

    SpeechText coming;
    SpeechRunCutter cutter(2000);
    std::vector<SpeechRun> got;
    for (const QString &part : parts) {
        coming.append(part);
        for (;;) {
            std::vector<SpeechRun> runs = cutter.take(coming, size_t(most));
            QVERIFY(runs.size() <= most);
            const bool more = runs.size() == most;
            for (SpeechRun &run : runs) {
                QVERIFY(run.offset + run.length <= coming.size());
                got.push_back(std::move(run));
            }
            if (!more)
                break;
        }
    }
    coming.finish();
    QVERIFY(cutter.take(coming).empty());
    if (auto last = cutter.finish())
        got.push_back(std::move(*last));
    QVERIFY(!cutter.finish());
    QCOMPARE(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].offset, expected[i].offset);
        QCOMPARE(got[i].length, expected[i].length);
        QCOMPARE(got[i].before, expected[i].before);
        QCOMPARE(got[i].parts.size(), expected[i].parts.size());
        for (size_t k = 0; k < got[i].parts.size(); ++k) {
            QCOMPARE(got[i].parts[k].text, expected[i].parts[k].text);
            QCOMPARE(got[i].parts[k].sentenceEnd, expected[i].parts[k].sentenceEnd);
        }
    }
}

QTEST_APPLESS_MAIN(TestSpeechRuns)
#include "tst_speechruns.moc"
