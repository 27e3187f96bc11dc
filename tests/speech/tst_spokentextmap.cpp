// The way from a heard place in a speak's text to the word in the document: through the
// pronunciation list's rewriting, the stretches the text was taken in, their CR LF line
// breaks, and the edits made since.
#include "Corrections.h"
#include "speaking/SpokenTextMap.h"

#include <QTest>

namespace
{

// "Eins\nzwei drei\n\nvier" taken in two stretches, as the document feed takes it.
SpokenTextMap twoStretches()
{
    // Spoken with CR LF line breaks: the first stretch is 11 characters for document 0..9, the
    // second is 12 characters starting at document 10, so 23 spoken characters stand for 20.
    SpokenTextMap map;
    map.add(0, QStringLiteral("Eins\r\nzwei "));
    map.add(10, QStringLiteral("drei\r\n\r\nvier"));
    return map;
}
constexpr qsizetype kTwoStretchesLength = 20;

} // namespace

Q_DECLARE_METATYPE(DocumentSelection)
Q_DECLARE_METATYPE(std::optional<DocumentSelection>)

namespace QTest
{
// Lets QCOMPARE print selections as {start, length}, or none for an empty optional. QTest frees
// the returned string with delete[], hence qstrdup.
template <> char *toString(const DocumentSelection &s)
{
    return qstrdup(
        QByteArray("{" + QByteArray::number(s.start) + ", " + QByteArray::number(s.length) + "}"));
}
template <> char *toString(const std::optional<DocumentSelection> &s)
{
    return s ? toString(*s) : qstrdup("none");
}
} // namespace QTest

class TestSpokenTextMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordThroughACorrection_data();
    void wordThroughACorrection();
    void wordAcrossStretches_data();
    void wordAcrossStretches();
    void lineBreaksCountedEitherWay();
    void wordsThroughEdits_data();
    void wordsThroughEdits();
    void nothingSpokenYet();
    void eventOffset_data();
    void eventOffset();
};

// offset is a position in the rewritten spoken text. selection is the document word it should lead
// to, with length 0 where no word follows.
void TestSpokenTextMap::wordThroughACorrection_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("spokenStart");
    QTest::addColumn<int>("spokenLength");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("offset");
    QTest::addColumn<DocumentSelection>("selection");

    const QByteArray none;
    QTest::newRow("a word in the middle")
        << "Hallo Welt." << 0 << 11 << none << 6 << DocumentSelection{6, 4};
    QTest::newRow("the first word")
        << "Hallo Welt." << 0 << 11 << none << 0 << DocumentSelection{0, 5};
    QTest::newRow("position on the blank before a word")
        << "Hallo Welt." << 0 << 11 << none << 5 << DocumentSelection{6, 4};
    QTest::newRow("position inside a word")
        << "Hallo Welt." << 0 << 11 << none << 8 << DocumentSelection{6, 4};
    QTest::newRow("hyphen and apostrophe inside a word")
        << "Sag's per E-Mail." << 0 << 17 << none << 10 << DocumentSelection{10, 6};
    QTest::newRow("only punctuation left")
        << "Ende ..." << 0 << 8 << none << 5 << DocumentSelection{8, 0};
    QTest::newRow("spoken selection counts from its start")
        << "Eins zwei drei" << 5 << 9 << none << 5 << DocumentSelection{10, 4};
    QTest::newRow("spoken selection starting inside a word")
        << "Eins zwei drei" << 7 << 7 << none << 0 << DocumentSelection{7, 2};
    // Rewritten "Das tiiem tagt": offset 10 is the 't' of "tagt". Mapped back through the
    // correction it becomes document 9, and "tagt" has length 4.
    QTest::newRow("after a grown correction")
        << "Das Team tagt" << 0 << 13 << QByteArray("team,tiiem\r\n") << 10
        << DocumentSelection{9, 4};
    QTest::newRow("shrunk correction inside a spoken selection")
        << "Ein Restaurant und Meeting" << 4 << 22
        << QByteArray("restaurant,resto\r\nmeeting,miting\r\n") << 10 << DocumentSelection{19, 7};
    QTest::newRow("replaced word that became two")
        << "E-Mail senden" << 0 << 13 << QByteArray("e-mail,ih mejl\r\n") << 3
        << DocumentSelection{0, 6};
    QTest::newRow("word after a replaced one")
        << "E-Mail senden" << 0 << 13 << QByteArray("e-mail,ih mejl\r\n") << 8
        << DocumentSelection{7, 6};
    QTest::newRow("word after a %crlf break")
        << "eins; zwei" << 0 << 10 << QByteArray(";,%crlf\r\n") << 7 << DocumentSelection{6, 4};
    // Offset 9 is the end of the spoken "Eins zwei", so the answer is empty there.
    QTest::newRow("past the spoken selection")
        << "Eins zwei drei" << 0 << 9 << none << 9 << DocumentSelection{9, 0};
    // The document is now 4 long, so the word past it is clipped to an empty selection at 4.
    QTest::newRow("past the document, which has shrunk since")
        << "Eins" << 0 << 14 << none << 10 << DocumentSelection{4, 0};
}

// The engine reports a place in the rewritten text mapped back through the correction; the
// map finds the word from there.
void TestSpokenTextMap::wordThroughACorrection()
{
    QFETCH(QString, document);
    QFETCH(int, spokenStart);
    QFETCH(int, spokenLength);
    QFETCH(QByteArray, list);
    QFETCH(int, offset);
    QFETCH(DocumentSelection, selection);

    // The spoken text as it was when spoken: a document that shrank since keeps its old text.
    const QString spokenSource = (document + QString(20, u' ')).mid(spokenStart, spokenLength);
    const CorrectedText spoken = Corrected(list, spokenSource);
    SpokenTextMap map;
    map.add(spokenStart, spokenSource);
    // toSource carries the offset back from the corrected text to spokenSource. word then also
    // takes the document's present length.
    QCOMPARE(map.word(spoken.toSource(offset), document.size()),
             std::optional<DocumentSelection>(selection));
}

void TestSpokenTextMap::wordAcrossStretches_data()
{
    // Spoken: "Eins\r\nzwei " + "drei\r\n\r\nvier".
    QTest::addColumn<int>("offset");
    QTest::addColumn<DocumentSelection>("selection");
    QTest::newRow("first word") << 0 << DocumentSelection{0, 4};
    // Spoken 4 is the '\r' after "Eins". The next word, "zwei", is at document 5, one position on,
    // because CR LF counts as one.
    QTest::newRow("on a line break") << 4 << DocumentSelection{5, 4};
    QTest::newRow("after a line break") << 6 << DocumentSelection{5, 4};
    // Spoken 10 is the trailing blank of the first stretch. Nothing follows in that stretch, so
    // the answer is empty at its end.
    QTest::newRow("no word left in the stretch") << 10 << DocumentSelection{10, 0};
    // Spoken 11 is the 'd' of "drei", which is at document 10.
    QTest::newRow("first word of the next stretch") << 11 << DocumentSelection{10, 4};
    // Spoken 15 is the '\r' ending "drei". Past the empty line, "vier" is at document 16.
    QTest::newRow("after an empty line") << 15 << DocumentSelection{16, 4};
    QTest::newRow("past the text") << 40 << DocumentSelection{kTwoStretchesLength, 0};
}

void TestSpokenTextMap::wordAcrossStretches()
{
    QFETCH(int, offset);
    QFETCH(DocumentSelection, selection);
    SpokenTextMap map = twoStretches();
    // Three CR LF pairs, each one document character, make the 3 extra spoken characters.
    QCOMPARE(map.size(), qsizetype(23));
    QCOMPARE(map.word(offset, kTwoStretchesLength), std::optional<DocumentSelection>(selection));
}

// Each look-up goes on from where the last one counted the line breaks: back and forth, the
// answers stay those of a fresh count.
void TestSpokenTextMap::lineBreaksCountedEitherWay()
{
    SpokenTextMap map = twoStretches();
    std::vector<int> order;
    // Offsets run up to 24, one past the spoken text, then back down, then down again in steps of
    // 3: 24, 21, …, 0.
    for (int i = 0; i <= 24; ++i)
        order.push_back(i);
    for (int i = 24; i >= 0; --i)
        order.push_back(i);
    for (int i = 0; i <= 24; i += 3)
        order.push_back(24 - i);
    // The reused map goes on from its last look-up, while a fresh map starts from nothing. Both
    // must agree at every offset.
    for (const int offset : order) {
        SpokenTextMap fresh = twoStretches();
        QCOMPARE(map.word(offset, kTwoStretchesLength), fresh.word(offset, kTwoStretchesLength));
    }
}

void TestSpokenTextMap::wordsThroughEdits_data()
{
    // Edits as (position, removed, added) triples, oldest first, of "eins zwei drei"; then
    // where "zwei" is (nothing: its text was changed).
    QTest::addColumn<QList<int>>("edits");
    QTest::addColumn<std::optional<DocumentSelection>>("zwei");
    using Found = std::optional<DocumentSelection>;
    QTest::newRow("none") << QList<int>{} << Found({5, 4});
    QTest::newRow("inserted before") << QList<int>{0, 0, 3} << Found({8, 4});
    QTest::newRow("inserted right before") << QList<int>{5, 0, 2} << Found({7, 4});
    QTest::newRow("inserted right after") << QList<int>{9, 0, 1} << Found({5, 4});
    QTest::newRow("inserted after") << QList<int>{11, 0, 2} << Found({5, 4});
    QTest::newRow("typed before, a character at a time")
        << QList<int>{0, 0, 1, 1, 0, 1, 2, 0, 1} << Found({8, 4});
    QTest::newRow("deleted before") << QList<int>{0, 5, 0} << Found({0, 4});
    QTest::newRow("the blank before replaced") << QList<int>{4, 1, 1} << Found({5, 4});
    QTest::newRow("deleted inside") << QList<int>{6, 1, 0} << Found();
    QTest::newRow("typed inside") << QList<int>{7, 0, 1} << Found();
    QTest::newRow("deleted across its start") << QList<int>{3, 3, 0} << Found();
    // 2 inserted at 0 puts "zwei" at 7. Deleting one character at 8 falls inside it, so it is no
    // longer found.
    QTest::newRow("moved, then changed where it went") << QList<int>{0, 0, 2, 8, 1, 0} << Found();
    QTest::newRow("moved, then deleted before where it went")
        << QList<int>{0, 0, 6, 6, 1, 0} << Found({10, 4});
}

void TestSpokenTextMap::wordsThroughEdits()
{
    QFETCH(QList<int>, edits);
    QFETCH(std::optional<DocumentSelection>, zwei);
    SpokenTextMap map;
    map.add(0, QStringLiteral("eins zwei drei"));
    qsizetype length = 14;
    // Only whole triples are applied. The document length follows each one: 14 plus added minus
    // removed.
    for (qsizetype i = 0; i + 2 < edits.size(); i += 3) {
        map.edited({edits[i], edits[i + 1], edits[i + 2]});
        length += edits[i + 2] - edits[i + 1];
    }
    // Spoken offset 6 is inside "zwei" in "eins zwei drei".
    QCOMPARE(map.word(6, length), zwei);
}

void TestSpokenTextMap::nothingSpokenYet()
{
    SpokenTextMap map;
    QCOMPARE(map.word(0, 10), std::optional<DocumentSelection>());
    map.add(3, QString());
    // An empty stretch is enough to answer: an empty selection at its start.
    QCOMPARE(map.word(0, 10), std::optional<DocumentSelection>({3, 0}));
}

void TestSpokenTextMap::eventOffset_data()
{
    QTest::addColumn<int>("byteOffset");
    QTest::addColumn<int>("offset");

    QTest::newRow("0") << 0 << 0;
    // The byte offset is halved, and a half is rounded to the even neighbour: 1 gives 0, 3 gives
    // 2, 21 gives 10, 23 gives 12.
    QTest::newRow("20") << 20 << 10;
    QTest::newRow("0.5 to even") << 1 << 0;
    QTest::newRow("1.5 to even") << 3 << 2;
    QTest::newRow("10.5 to even") << 21 << 10;
    QTest::newRow("11.5 to even") << 23 << 12;
    // 2147483647 halves to 1073741823.5, which rounds to the even 1073741824.
    QTest::newRow("largest") << 2147483647 << 1073741824;
    // A negative offset gives 0.
    QTest::newRow("negative") << -4 << 0;
}

void TestSpokenTextMap::eventOffset()
{
    QFETCH(int, byteOffset);
    QFETCH(int, offset);
    QCOMPARE(WordEventOffset(byteOffset), qsizetype(offset));
}

QTEST_GUILESS_MAIN(TestSpokenTextMap)
#include "tst_spokentextmap.moc"
