// Subtitle files: SRT, WebVTT and LRC as written, and SRT and WebVTT as met in the wild, read
// as far as they are sane, the rest reported by line number.
#include "program/ProgramVersion.h"
#include "SubtitleChecks.h"
#include "subtitles/SubtitleReader.h"
#include "subtitles/Subtitles.h"

#include <QFile>
#include <QTest>

// Lets SubtitleFormat be a column type of QTest data tables.
Q_DECLARE_METATYPE(SubtitleFormat)

namespace
{

using Problem = SubtitleReader::Problem;

// Reads a file of the subtitle test data folder; a missing file stops the whole run, as no row
// could be judged without it.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(PARLORA_TEST_DATA "/subtitles/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// "1000-3500 Guten Morgen,|sagte sie." for each cue, one a line.
QString describe(const std::vector<SubtitleCue> &cues)
{
    // Turns the cues into one text, so a failing comparison shows every cue at once and not only
    // that some cue differs.
    QStringList out;
    for (const SubtitleCue &cue : cues)
        out << QStringLiteral("%1-%2 %3")
                   .arg(cue.startMs)
                   .arg(cue.endMs)
                   .arg(QString(cue.text).replace(u'\n', u'|'));
    return out.join(u'\n');
}

QString describe(const std::vector<Problem> &problems)
{
    QStringList out;
    // Problems become "line:kind" pairs, the kind as its number, joined by blanks; an empty list
    // gives an empty text.
    for (const Problem &p : problems)
        out << QStringLiteral("%1:%2").arg(p.line).arg(int(p.kind));
    return out.join(u' ');
}

QString problem(int line, Problem::Kind kind)
{
    // Builds one pair in the same form as describe, so expected lists compare as text.
    return QStringLiteral("%1:%2").arg(line).arg(int(kind));
}

// A two-line cue, characters that formats must escape or change, and a time past one hour:
// 3'723'456 ms is 1 h 2 min 3.456 s.
const std::vector<SubtitleCue> kCues = {
    {1000, 3500, QStringLiteral("Guten Morgen,\nsagte sie.")},
    {3600, 4000, QStringLiteral("Fish & chips <3 --> more")},
    {3'723'456, 3'725'000, QStringLiteral("An hour later.")},
};

} // namespace

class TestSubtitleFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesEachFormat_data();
    void writesEachFormat();
    void writtenFilesAreWellFormedAndReadBack_data();
    void writtenFilesAreWellFormedAndReadBack();
    void readsFormsMetInTheWild_data();
    void readsFormsMetInTheWild();
    void readsEncodings_data();
    void readsEncodings();
    void cuesBecomeParagraphs();
    void pathsAndNames();
};

void TestSubtitleFiles::writesEachFormat_data()
{
    QTest::addColumn<SubtitleFormat>("format");
    QTest::addColumn<QString>("expected");
    // SRT writes the characters as they are, except that "-->" in text becomes "->", so the line
    // cannot read as a timing line.
    QTest::newRow("srt") << SubtitleFormat::Srt
                         << QStringLiteral("1\n00:00:01,000 --> 00:00:03,500\nGuten Morgen,\nsagte "
                                           "sie.\n\n2\n00:00:03,600 --> 00:00:04,000\nFish & chips "
                                           "<3 -> more\n\n3\n01:02:03,456 --> 01:02:05,000\nAn "
                                           "hour later.\n\n");
    QTest::newRow("vtt") << SubtitleFormat::Vtt
                         << QStringLiteral("WEBVTT\n\n00:00:01.000 --> 00:00:03.500\nGuten "
                                           "Morgen,\nsagte sie.\n\n00:00:03.600 --> "
                                           "00:00:04.000\nFish &amp; chips &lt;3 --&gt; "
                                           "more\n\n01:02:03.456 --> 01:02:05.000\nAn hour "
                                           "later.\n\n");
    // A line is cleared where a pause follows it; minutes run on past an hour.
    QTest::newRow("lrc") << SubtitleFormat::Lrc
                         << QStringLiteral("[ti:Book]\n[ar:Ann]\n[re:Parlora %1]\n[00:01.00]Guten "
                                           "Morgen, sagte sie.\n[00:03.50]\n[00:03.60]Fish & chips "
                                           "<3 --> more\n[00:04.00]\n[62:03.45]An hour "
                                           "later.\n[62:05.00]\n")
                                .arg(ProgramVersion::Text());
}

void TestSubtitleFiles::writesEachFormat()
{
    QFETCH(SubtitleFormat, format);
    QFETCH(QString, expected);
    // Book and Ann fill [ti:] and [ar:] in LRC; the SRT and WebVTT rows show no trace of them.
    const QByteArray written =
        WriteSubtitles(format, kCues, {QStringLiteral("Book"), QStringLiteral("Ann"), QString()});
    QCOMPARE(QString::fromUtf8(written), expected);
}

void TestSubtitleFiles::writtenFilesAreWellFormedAndReadBack_data()
{
    QTest::addColumn<SubtitleFormat>("format");
    QTest::newRow("srt") << SubtitleFormat::Srt;
    QTest::newRow("vtt") << SubtitleFormat::Vtt;
}

void TestSubtitleFiles::writtenFilesAreWellFormedAndReadBack()
{
    QFETCH(SubtitleFormat, format);
    // An empty line in a cue would end it early; CR LF inside text would break the file.
    std::vector<SubtitleCue> cues = kCues;
    // An added cue whose text holds CR LF and an empty line, which the writer must fold to one LF.
    cues.push_back({3'725'000, 3'726'000, QStringLiteral("Two\r\n\r\nparts")});
    const QByteArray written = WriteSubtitles(format, cues);
    QString error;
    // An independent strict checker, chosen by the format's file extension, must read the file
    // with no error.
    const auto strict = SubtitleChecks::Read(SubtitleExtension(format), written, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(strict.size(), cues.size());
    QCOMPARE(strict.back().text, QStringLiteral("Two\nparts"));

    // The program's own reader must then read it with no problem reported.
    const auto read = SubtitleReader::read(written, format);
    QVERIFY2(read.problems.empty(), qPrintable(describe(read.problems)));
    cues.back().text = QStringLiteral("Two\nparts");
    if (format == SubtitleFormat::Srt)
        cues[1].text.replace(QStringLiteral("-->"), QStringLiteral("->"));
    QCOMPARE(describe(read.cues), describe(cues));
}

void TestSubtitleFiles::readsFormsMetInTheWild_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cues");
    QTest::addColumn<QString>("problems");
    QTest::newRow("BOM, CR LF, numbers, markup, SRT box")
        << QStringLiteral("bom-crlf.srt")
        << QStringLiteral("1000-3500 Guten Morgen,|sagte sie.\n4000-6000 Über den Bergen.\n"
                          "7250-9000 Ende.")
        << QString();
    QTest::newRow("no numbers, missing blank line, broken timings")
        << QStringLiteral("broken.srt")
        << QStringLiteral("1000-2000 First cue without a number.\n2500-2900 Going backwards.\n"
                          "3000-4000 Second, after no empty line.\n8000-8000 Ends before it "
                          "starts.")
        << QStringList{problem(4, Problem::MissingBlankLine), problem(8, Problem::BadTiming),
                       problem(12, Problem::StartsBackwards),
                       problem(15, Problem::TextWithoutTiming),
                       problem(19, Problem::EndsBeforeStart)}
               .join(u' ');
    QTest::newRow("WebVTT header, note, style, ids, settings, voices, entities")
        << QStringLiteral("header-settings.vtt")
        << QStringLiteral("1000-3000 Hello & welcome|to the show.\n4000-5500 Fish <3 chips.\n"
                          "3600000-3602000 An hour in.")
        << QString();
    QTest::newRow("a Windows-1252 line in a UTF-8 file")
        << QStringLiteral("mixed-encoding.srt")
        << QStringLiteral("1000-2000 Fünf Äpfel.\n3000-4000 Café crème.\n5000-6000 Schluss.")
        << problem(7, Problem::NotUtf8);
}

void TestSubtitleFiles::readsFormsMetInTheWild()
{
    QFETCH(QString, file);
    QFETCH(QString, cues);
    QFETCH(QString, problems);
    // The format comes from the file's extension; a name without a known extension would stop the
    // row here.
    const auto format = SubtitleReader::formatOfPath(file);
    QVERIFY(format);
    const auto read = SubtitleReader::read(fixture(file), *format);
    QCOMPARE(describe(read.cues), cues);
    QCOMPARE(describe(read.problems), problems);
    // Each cue knows the line of its timing, to be named by.
    if (file == u"broken.srt")
        QCOMPARE(read.cues[1].line, 12);
}

void TestSubtitleFiles::readsEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cues");
    QTest::addColumn<QString>("problems");
    const QString srt = QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nÄrger.\r\n");
    // The raw bytes of the string's UTF-16 code units, two per character, to which the row puts
    // the FF FE mark in front.
    QByteArray utf16(reinterpret_cast<const char *>(srt.utf16()), srt.size() * 2);
    QTest::newRow("UTF-16 LE with its mark")
        << QByteArray("\xFF\xFE", 2) + utf16 << QStringLiteral("1000-2000 Ärger.") << QString();
    QTest::newRow("Windows-1252 throughout, as documents")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n\xC4rger.\n")
        << QStringLiteral("1000-2000 Ärger.") << QString();
    QTest::newRow("old Mac line breaks")
        << QByteArray(
               "1\r00:00:01,000 --> 00:00:02,000\rA.\r\r2\r00:00:03,000 --> 00:00:04,000\rB.")
        << QStringLiteral("1000-2000 A.\n3000-4000 B.") << QString();
    QTest::newRow("short fractions and hours of one digit")
        << QByteArray("0:00:01,5 --> 0:00:02,25\nA.\n") << QStringLiteral("1500-2250 A.")
        << QString();
    QTest::newRow("WebVTT without its header line")
        << QByteArray("\n00:01.000 --> 00:02.000\nA.\n") << QStringLiteral("1000-2000 A.")
        << QStringLiteral("2:%1").arg(int(Problem::MissingHeader));
    // No bytes give no cues and no problems.
    QTest::newRow("nothing") << QByteArray() << QString() << QString();
}

void TestSubtitleFiles::readsEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cues);
    QFETCH(QString, problems);
    // Rows whose tag contains "WebVTT" are read as WebVTT and all others as SRT, so renaming a row
    // can change its format.
    const bool vtt = QByteArray(QTest::currentDataTag()).contains("WebVTT");
    const auto read = SubtitleReader::read(bytes, vtt ? SubtitleFormat::Vtt : SubtitleFormat::Srt);
    QCOMPARE(describe(read.cues), cues);
    QCOMPARE(describe(read.problems), problems);
}

void TestSubtitleFiles::cuesBecomeParagraphs()
{
    const auto read = SubtitleReader::read(fixture(QStringLiteral("bom-crlf.srt")));
    // Each cue becomes one paragraph with its line breaks turned to blanks, and paragraphs are
    // parted by an empty line.
    const QString text = SubtitleReader::documentText(read.cues);
    QCOMPARE(text, QStringLiteral("Guten Morgen, sagte sie.\n\nÜber den Bergen.\n\nEnde."));
    // Back from the text box, with its own line breaks and stray blank lines.
    QString edited = text;
    // The text gets CR LF breaks and starts with an empty line and two blanks, yet still gives the
    // same three paragraphs.
    edited.replace(u'\n', QStringLiteral("\r\n")).prepend(QStringLiteral("\r\n  "));
    const auto paragraphs = SubtitleReader::documentParagraphs(edited);
    QCOMPARE(paragraphs.size(), size_t(3));
    QCOMPARE(paragraphs[0], QStringLiteral("Guten Morgen, sagte sie."));
    QCOMPARE(paragraphs[2], QStringLiteral("Ende."));
}

void TestSubtitleFiles::pathsAndNames()
{
    // The media file's extension is replaced by the format's.
    QCOMPARE(SubtitlePathBeside(QStringLiteral("/a/book.mp3"), SubtitleFormat::Srt),
             QStringLiteral("/a/book.srt"));
    // A dot in a folder name is not taken for the extension, so one is added.
    QCOMPARE(SubtitlePathBeside(QStringLiteral("/a.b/book"), SubtitleFormat::Vtt),
             QStringLiteral("/a.b/book.vtt"));
    // The subtitle file being spoken is never replaced.
    QCOMPARE(SubtitlePathBeside(QStringLiteral("/a/film.wav"), SubtitleFormat::Srt,
                                QStringLiteral("/a/film.srt")),
             QStringLiteral("/a/film.spoken.srt"));
    // In another format the new name does not clash with the spoken file, so the plain name is
    // used.
    QCOMPARE(SubtitlePathBeside(QStringLiteral("/a/film.wav"), SubtitleFormat::Vtt,
                                QStringLiteral("/a/film.srt")),
             QStringLiteral("/a/film.vtt"));
    // Formats are found by their shown names; "ass" names none and gives no value.
    QCOMPARE(SubtitleFormatNamed(u"WebVTT"), std::optional(SubtitleFormat::Vtt));
    QCOMPARE(SubtitleFormatNamed(u"LRC"), std::optional(SubtitleFormat::Lrc));
    QVERIFY(!SubtitleFormatNamed(u"ass"));
    QCOMPARE(SubtitleReader::formatOfPath(QStringLiteral("x.SRT")),
             std::optional(SubtitleFormat::Srt));
    QVERIFY(!SubtitleReader::formatOfPath(QStringLiteral("x.txt")));
    // The problem text names the line and tells that the cue is left out.
    QCOMPARE(SubtitleReader::problemText({12, Problem::BadTiming}),
             QStringLiteral("line 12: the timing cannot be read; the cue is left out"));
}

QTEST_GUILESS_MAIN(TestSubtitleFiles)
#include "tst_subtitlefiles.moc"
