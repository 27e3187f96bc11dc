/*
 * Checks how a text is corrected by a list in the language.dat form, where each record pairs a
 * search form with a replacement. The list comes from bytes, from a test file or from the
 * resources folder. CorrectPronunciationList returns a CorrectedText and reports any fault through
 * the ErrorRecord it is given by reference. Its text() is the spoken form, and toSourceRange maps
 * each offset of it back to the span of the original it came from. The cases pin down the rules
 * the engine keeps: records run in order, each one left to right without overlap, any record
 * lower-cases the whole text, and %crlf becomes a line break only after every record has run.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "Corrections.h"
#include "text/ListReader.h"

#include <QFile>
#include <QtTest>

namespace
{

using Range = CorrectedText::Range;

} // namespace

// Qt Test runs each name/name_data pair of slots once for every row the data slot adds, and QFETCH
// reads that row's columns by their names.
class TestPronunciation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void correction_data();
    void correction();
    void brokenLists_data();
    void brokenLists();
    void listFromResources();
    void runawayList();
    void shippedList();
    void sourceRange_data();
    void sourceRange();
    void mapIsMonotonic();

private:
    // Gives listFromResources a resources folder that it may delete from and write into.
    TestEnvironment m_env;
};

void TestPronunciation::correction_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // With no records the text comes back untouched: it is not lower-cased and %CRLF is not turned
    // into a break. In the next row, one record that matches nothing still lower-cases everything.
    QTest::newRow("empty list keeps the text as it is") << QByteArray() << "Das TEAM %CRLF"
                                                        << "Das TEAM %CRLF";
    QTest::newRow("any record lower-cases everything") << QByteArray("zzz,y\r\n") << "Das TEAM tagt"
                                                       << "das team tagt";
    QTest::newRow("case-blind search, lower-cased replacement")
        << QByteArray("Computer,KOMPjuter\r\n") << "Mein COMPUTER, dein computer"
        << "mein kompjuter, dein kompjuter";
    QTest::newRow("inside longer words")
        << QByteArray("team,tiem\r\n") << "Teamarbeit im Softwareteam"
        << "tiemarbeit im softwaretiem";
    // aa matches at 0 and at 2, and the search goes on after each match, so aaaaa gives b, b and a
    // leftover a.
    QTest::newRow("left to right without overlap") << QByteArray("aa,b\r\n") << "aaaaa"
                                                   << "bba";
    // The search form is 40 a's and a b. The first match takes the last 40 of the 45 a's plus the
    // b, leaving aaaaa before the x. In the run of 41 a's the match starts one in, leaving a
    // single a.
    QTest::newRow("long search form")
        << (QByteArray(40, 'a') + "b,x\r\n") << QString(45, u'a') + u'b' + QString(41, u'a') + u'b'
        << "aaaaaxax";
    // Matches at 0 and 40 leave the last 20 of the 100 a's, so a long form is not matched again
    // from inside its own previous match.
    QTest::newRow("long search form, overlapping occurrences")
        << (QByteArray(40, 'a') + ",x\r\n") << QString(100, u'a') << "xx" + QString(20, u'a');
    // In the 20 characters abab..., aba matches at 0; the search resumes at 3 and next matches at
    // 4, so each block of four becomes xb, five times.
    QTest::newRow("several matches among eight places")
        << QByteArray("aba,x\r\n") << QStringLiteral("ab").repeated(10) << "xbxbxbxbxb";
    // The text is first lower-cased to aaa. Each a becomes aa and the search continues after the
    // insert, so the result is exactly six a's.
    QTest::newRow("inserted text is not searched again") << QByteArray("a,aa\r\n") << "aAa"
                                                         << "aaaaaa";
    // The second record runs on the first one's output: ab becomes bb, then cc.
    QTest::newRow("records chain") << QByteArray("a,b\r\nb,c\r\n") << "ab"
                                   << "cc";
    QTest::newRow("%crlf in a replacement") << QByteArray("x,1%CRLF2\r\n") << "x"
                                            << "1\r\n2";
    // The %crlf marker is found without regard to case anywhere in the corrected text.
    QTest::newRow("%crlf written in the document") << QByteArray("zzz,y\r\n") << "a%CrLfb%crlf"
                                                   << "a\r\nb\r\n";
    // q gives %cr and then w gives lf, so %crlf exists only after both records have run. It still
    // becomes a break, which means the marker is replaced after the last record.
    QTest::newRow("%crlf made by a later record") << QByteArray("q,%cr\r\nw,lf\r\n") << "qw"
                                                  << "\r\n";
    // An empty search form matches nothing, yet the record still counts, so the text is
    // lower-cased.
    QTest::newRow("empty search replaces nothing") << QByteArray("\"\",x\r\n") << "AB"
                                                   << "ab";
    QTest::newRow("empty replacement deletes") << QByteArray("ab,\r\n") << "xABy"
                                               << "xy";
    // An unquoted field that reads as a number is taken by its value. 007 searches for 7 and +5
    // replaces with 5, so both 7s in the text change.
    QTest::newRow("unquoted numbers lose their form") << QByteArray("007,+5\r\n") << "a7 007"
                                                      << "a5 005";
    // Quotes keep 007 and +5 as written, so only the 007 is found.
    QTest::newRow("quoted numbers keep it") << QByteArray("\"007\",\"+5\"\r\n") << "a7 007"
                                            << "a7 +5";
    QTest::newRow("quoted comma in a field") << QByteArray("\"a,b\",\"c, d\"\r\n") << "A,B"
                                             << "c, d";
    // The list bytes are Windows-1252, so byte e9 reads as é and matches the capital É of the text
    // without regard to case.
    QTest::newRow("Windows-1252 list")
        << QByteArray("caf\xe9,kaffee\r\n") << u"CAF\u00c9"_qs << "kaffee";
    QTest::newRow("lower-casing keeps the length")
        << QByteArray("zzz,y\r\n") << u"\u0130stanbul STRASSE \u1E9E"_qs
        << u"istanbul strasse \u00df"_qs;
}

// Every row must correct without error, and sourceLength() must equal the length of the
// uncorrected text whatever length the corrected text has.
void TestPronunciation::correction()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    ErrorRecord error;
    const CorrectedText result = CorrectPronunciationList(text, list, "language.dat", error);
    QCOMPARE(result.text(), expected);
    QCOMPARE(error.Number, 0);
    QCOMPARE(result.sourceLength(), text.size());
}

// Each fixture is a damaged or unusual list file; the expected text shows how much of it was
// applied before the fault.
void TestPronunciation::brokenLists_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("error");

    const QString text = QStringLiteral("Computer-Team UPDATE");
    // The records before the unclosed quote still apply and lower-case the text, and the error is
    // BadFileFormat.
    QTest::newRow("unclosed quote") << "language.unbalanced.dat"
                                    << "kompjuter-team update" << ErrorNumber::BadFileFormat;
    // A last record with only one field stops reading with PastEnd, yet the earlier records apply.
    QTest::newRow("last record with one field") << "language.onefield.dat"
                                                << "kompjuter-team update" << ErrorNumber::PastEnd;
    // A binary file applies no record at all, so even the case of the text is kept.
    QTest::newRow("binary") << "language.binary.dat" << text << ErrorNumber::BadFileFormat;
    // A replacement of 100000 characters reads without error; the expected text is that
    // replacement followed by the rest of the corrected text.
    QTest::newRow("100,000-character replacement")
        << "language.longline.dat" << QString(100000, u'k') + "-tiem update" << 0;
}

void TestPronunciation::brokenLists()
{
    QFETCH(QString, fixture);
    QFETCH(QString, expected);
    QFETCH(int, error);

    ErrorRecord record;
    // Fixture reads the bytes of the named test file, and the fixture name is passed along as the
    // list's name.
    const CorrectedText result = CorrectPronunciationList(
        QStringLiteral("Computer-Team UPDATE"), Fixture("lists/" + fixture), fixture, record);
    QCOMPARE(result.text(), expected);
    QCOMPARE(record.Number, error);
}

// PronunciationListPath must point into the environment's resources folder. A missing file leaves
// the text untouched and reports FileNotFound. Writing the one-field fixture to the same path then
// changes the result, so the file is read again on each call; what it can apply is applied and
// PastEnd is reported.
void TestPronunciation::listFromResources()
{
    const QString text = QStringLiteral("Ein COMPUTER");
    const QString list = PronunciationListPath(m_env.folder());
    QCOMPARE(list, m_env.resourcesFolder() + QStringLiteral("/language.dat"));

    QFile::remove(list);
    ErrorRecord missing;
    QCOMPARE(CorrectPronunciation(text, list, missing).text(), QStringLiteral("Ein COMPUTER"));
    QCOMPARE(missing.Number, ErrorNumber::FileNotFound);

    m_env.writeFile("resources/language.dat",
                    Fixture(QStringLiteral("lists/language.onefield.dat")));
    ErrorRecord broken;
    QCOMPARE(CorrectPronunciation(text, list, broken).text(), QStringLiteral("ein kompjuter"));
    QCOMPARE(broken.Number, ErrorNumber::PastEnd);
}

void TestPronunciation::runawayList()
{
    // Each record multiplies the text; the one that would pass the limit is refused.
    QByteArray list;
    // Forty identical records, each of which multiplies the length of the text by four.
    for (int i = 0; i < 40; ++i)
        list += "a,aaaa\r\n";
    ErrorRecord error;
    // The limit is 1 << 20 = 1048576, which is 4 to the 10th power. Ten records grow one a to
    // exactly the limit, and the eleventh would make 4194304. That record is refused with
    // OutOfMemory and the tenth step's text is returned, so a text equal to the limit is allowed.
    const CorrectedText result =
        CorrectPronunciationList(QStringLiteral("a"), list, "language.dat", error, 1 << 20);
    QCOMPARE(error.Number, ErrorNumber::OutOfMemory);
    QCOMPARE(result.text(), QString(1 << 20, u'a'));
}

// Guards the list that ships with the program: it must end in a CRLF, use no bare line feed, read
// without error and hold at least 50 records.
void TestPronunciation::shippedList()
{
    QFile file(QStringLiteral(PARLORA_SOURCE_DIR "/resources/language.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    // The count of CRLF pairs equals the count of line feeds only if every line feed follows a
    // carriage return.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));

    ListReader reader(bytes, QStringLiteral("language.dat"));
    QList<std::pair<QString, QString>> records;
    ListField fields[2];
    // readRecord fills both fields of one record and returns false when reading fails, which ends
    // the loop before the error check.
    while (!reader.atEnd() && reader.readRecord(fields, 2))
        records.append({fields[0].text.toLower(), fields[1].text.toLower()});
    QCOMPARE(reader.error().Number, 0);
    QVERIFY2(records.size() >= 50, qPrintable(QString::number(records.size())));

    // Records chain: a respelling holding a later search form would be rewritten again.
    for (qsizetype i = 0; i < records.size(); ++i) {
        QVERIFY(!records[i].first.trimmed().isEmpty());
        // A replacement equal to its own search form is refused.
        QVERIFY(records[i].first != records[i].second);
        // Only later records are checked, since a record runs only over the text produced by the
        // records before it.
        for (qsizetype j = i + 1; j < records.size(); ++j)
            QVERIFY2(!records[i].second.contains(records[j].first),
                     qPrintable(records[i].second + " holds " + records[j].first));
    }
}

// Each row gives an offset in the corrected text and the span of the uncorrected text it maps to,
// as a start and a length.
void TestPronunciation::sourceRange_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Range>("source");

    // In xa yz, a becomes b and the length stays the same, so offset 3, the y, maps to itself.
    QTest::newRow("unchanged length") << QByteArray("a,b\r\n") << "xa yz" << 3 << Range{3, 1};
    // ab grows to xyz. Offset 1 lies inside the insert and maps to the whole ab: start 0, length
    // 2.
    QTest::newRow("grown: inside the insert")
        << QByteArray("ab,xyz\r\n") << "ab cd" << 1 << Range{0, 2};
    // In xyz cd, offset 4 is the c, which sits at 3 in ab cd.
    QTest::newRow("grown: after it") << QByteArray("ab,xyz\r\n") << "ab cd" << 4 << Range{3, 1};
    // abc de becomes x de; offset 2 is the d, at 4 in the source.
    QTest::newRow("shrunk: after it") << QByteArray("abc,x\r\n") << "abc de" << 2 << Range{4, 1};
    // ab cd becomes a blank and cd. The blank at offset 0 maps to the character after the deleted
    // ab, at 2.
    QTest::newRow("deleted: next character")
        << QByteArray("ab,\r\n") << "ab cd" << 0 << Range{2, 1};
    // axb becomes a, CR, LF, b. Offset 2 is the LF, which maps to the x just as the CR does.
    QTest::newRow("%crlf: both characters of the break")
        << QByteArray("x,%crlf\r\n") << "axb" << 2 << Range{1, 1};
    QTest::newRow("%crlf: after the break")
        << QByteArray("x,%crlf\r\n") << "axb" << 3 << Range{2, 1};
    // a%crlfb becomes a, CR, LF, b. Offset 3 is the b, which sits at 6, after the marker that
    // fills 1 to 5.
    QTest::newRow("%crlf in the document")
        << QByteArray("zzz,y\r\n") << "a%crlfb" << 3 << Range{6, 1};
    // ab becomes xyz, then y becomes qq, giving xqqz c. The q at offset 2 comes from an insert
    // within an insert and still maps to ab.
    QTest::newRow("chained: insert of an insert")
        << QByteArray("ab,xyz\r\ny,qq\r\n") << "ab c" << 2 << Range{0, 2};
    // Offset 5 of xqqz c is the c, at 3 in ab c.
    QTest::newRow("chained: after both")
        << QByteArray("ab,xyz\r\ny,qq\r\n") << "ab c" << 5 << Range{3, 1};
    // ab becomes xy, then yc becomes q across the end of that insert, giving xqd. The q at 1 maps
    // to abc, start 0 and length 3, which covers both sources.
    QTest::newRow("chained: insert across an earlier insert's end")
        << QByteArray("ab,xy\r\nyc,q\r\n") << "abcd" << 1 << Range{0, 3};
    // Offset 6 is the end of xyz cd and maps to the end of the five-character source with length
    // 0. An offset past the end clamps to the same span, and a negative one clamps to 0, giving
    // the span of ab.
    QTest::newRow("end of text") << QByteArray("ab,xyz\r\n") << "ab cd" << 6 << Range{5, 0};
    QTest::newRow("past the end") << QByteArray("ab,xyz\r\n") << "ab cd" << 60 << Range{5, 0};
    QTest::newRow("negative") << QByteArray("ab,xyz\r\n") << "ab cd" << -3 << Range{0, 2};
}

void TestPronunciation::sourceRange()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(Range, source);

    QCOMPARE(Corrected(list, text).toSourceRange(offset), source);
}

// The text is 300 sentences, and some of the six records work on each other's output: tiim then
// becomes tim, and every t is doubled. Every offset up to and including the end must map to a span
// inside the source, and no start may come before the previous one.
void TestPronunciation::mapIsMonotonic()
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Das Team lädt das Update per E-Mail %crlf im Restaurant. ");
    const CorrectedText result = Corrected(
        "team,tiim\r\nupdate,apdejt\r\ne-mail,ih mejl\r\nrestaurant,resto\r\nii,i\r\nt,tt\r\n",
        text);
    // The result must differ from the merely lower-cased text, so at least one record matched.
    QVERIFY(result.text() != text.toLower());
    qsizetype previous = 0;
    for (qsizetype i = 0; i <= result.text().size(); ++i) {
        const Range r = result.toSourceRange(i);
        QVERIFY(r.start >= previous);
        QVERIFY(r.start + r.length <= text.size());
        previous = r.start;
    }
    // The end of the corrected text maps to the end of the source.
    QCOMPARE(result.toSource(result.text().size()), text.size());
}

QTEST_GUILESS_MAIN(TestPronunciation)
#include "tst_pronunciation.moc"
