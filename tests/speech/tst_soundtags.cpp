// Tags and chapter marks in every sound format, read back by TagLib and by ffprobe (and
// mutagen once), with the sound left as it was.
#include "export/SoundTags.h"
#include "SoundFiles.h"
#include "TagReaders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Lets SoundFormat values sit in QTest data columns, which the QFETCH in tagsAndMarksReadBack
// needs.
Q_DECLARE_METATYPE(SoundFormat)

namespace
{

// Chapters are back to back at 1500 ms each, so three of them give 0-1500, 1500-3000 and
// 3000-4500, which exactly covers the 4.5-second tone written by the tests.
SoundTags bookTags(int chapters)
{
    SoundTags tags;
    // The umlauts and the dash in the chapter titles check that each format and reader keeps
    // non-ASCII text intact.
    tags.title = QStringLiteral("Kapitel drei: Über Berge");
    tags.artist = QStringLiteral("Anna Müller");
    tags.album = QStringLiteral("Das Buch");
    tags.track = 3;
    tags.trackTotal = 12;
    // A lower-case region is given on purpose: readers are expected to report it as "de-AT", or as
    // "deu" for MP3.
    tags.language = QStringLiteral("de-at");
    // Readers expect the stored comment to be "Spoken by Parlora 1.3.2 (German female)", so the
    // writer builds the full text around this.
    tags.comment = SoundComment(QStringLiteral("German female"));
    for (int i = 0; i < chapters; ++i)
        tags.chapters.push_back(
            {i * 1500, (i + 1) * 1500, QStringLiteral("Teil %1 – Anfang").arg(i + 1)});
    return tags;
}

// Turns marks into one comparable string, joined by '/'. For example, "0 Teil 1 – Anfang" becomes
// "0-1500 Teil 1 – Anfang" when withEnds is set. An empty list gives an empty string, which is
// what formats without chapters are compared against.
QString describe(const std::vector<ChapterMark> &chapters, bool withEnds)
{
    QStringList out;
    for (const ChapterMark &c : chapters)
        out << QStringLiteral("%1%2 %3")
                   .arg(c.startMs)
                   .arg(withEnds ? QStringLiteral("-%1").arg(c.endMs) : QString())
                   .arg(c.title);
    return out.join(u'/');
}

} // namespace

class TestSoundTags : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void tagsAndMarksReadBack_data();
    void tagsAndMarksReadBack();
    void taggingAgainReplaces();
    void mutagenReadsTheMp3Chapters();
    void notASoundFile();
    void languageCodes_data();
    void languageCodes();
};

void TestSoundTags::tagsAndMarksReadBack_data()
{
    QTest::addColumn<SoundFormat>("format");
    // MP3 reports the three-letter code and the other formats report the tag with its region in
    // upper case.
    QTest::addColumn<QString>("language"); // as each format gives it
    QTest::newRow("mp3") << SoundFormat::Mp3 << QStringLiteral("deu");
    QTest::newRow("ogg") << SoundFormat::OggVorbis << QStringLiteral("de-AT");
    QTest::newRow("opus") << SoundFormat::Opus << QStringLiteral("de-AT");
    QTest::newRow("flac") << SoundFormat::Flac << QStringLiteral("de-AT");
    QTest::newRow("wav") << SoundFormat::Wav << QStringLiteral("de-AT");
}

void TestSoundTags::tagsAndMarksReadBack()
{
    QFETCH(SoundFormat, format);
    QFETCH(QString, language);
    const QString path =
        dir.filePath(QStringLiteral("book.") + QLatin1String(SoundFormatInfo(format).extension));
    // Length and level are measured before tagging, so the exact comparisons after WriteSoundTags
    // show the samples were not touched.
    SoundFiles::WriteTone(path, 4.5, format);
    const double seconds = SoundFiles::Seconds(path);
    const double level = SoundFiles::Level(path);
    const SoundTags tags = bookTags(3);
    QString error;
    QVERIFY2(WriteSoundTags(path, format, tags, &error), qPrintable(error));

    // The sound is as it was.
    QCOMPARE(SoundFiles::Seconds(path), seconds);
    QCOMPARE(SoundFiles::Level(path), level);

    // Formats that do not keep chapters must report none from either reader.
    const bool marks = SoundFormatKeepsChapters(format);
    // TagLib and ffprobe must each give the same fields. The track is expected in "number/total"
    // form.
    for (const auto &read : {TagReaders::ByTagLib(path, format), TagReaders::ByFfprobe(path)}) {
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.fields.value(QStringLiteral("title")), tags.title);
        QCOMPARE(read.fields.value(QStringLiteral("artist")), tags.artist);
        QCOMPARE(read.fields.value(QStringLiteral("album")), tags.album);
        QCOMPARE(read.fields.value(QStringLiteral("track")), QStringLiteral("3/12"));
        QCOMPARE(read.fields.value(QStringLiteral("language")), language);
        QCOMPARE(read.fields.value(QStringLiteral("comment")),
                 QStringLiteral("Spoken by Parlora 1.3.2 (German female)"));
        QCOMPARE(describe(read.chapters, false),
                 marks ? describe(tags.chapters, false) : QString());
    }
    // ID3v2 keeps where each chapter ends too.
    if (format == SoundFormat::Mp3)
        QCOMPARE(describe(TagReaders::ByTagLib(path, format).chapters, true),
                 describe(tags.chapters, true));
}

void TestSoundTags::taggingAgainReplaces()
{
    // The file is tagged twice: first with five chapters and an artist, then with two chapters and
    // no artist. The read-back must show only the second set, so any old tags and chapters that
    // are not written again must be gone.
    for (const SoundFormat format : {SoundFormat::Mp3, SoundFormat::Flac}) {
        const QString path = dir.filePath(QStringLiteral("again.") +
                                          QLatin1String(SoundFormatInfo(format).extension));
        SoundFiles::WriteTone(path, 3, format);
        QVERIFY(WriteSoundTags(path, format, bookTags(5)));
        SoundTags fewer = bookTags(2);
        fewer.artist.clear();
        QVERIFY(WriteSoundTags(path, format, fewer));
        const auto read = TagReaders::ByFfprobe(path);
        QCOMPARE(read.chapters.size(), size_t(2));
        QVERIFY(!read.fields.contains(QStringLiteral("artist")));
        QCOMPARE(read.fields.value(QStringLiteral("title")), fewer.title);
    }
}

void TestSoundTags::mutagenReadsTheMp3Chapters()
{
    const QString path = dir.filePath(QStringLiteral("mutagen.mp3"));
    SoundFiles::WriteTone(path, 4.5, SoundFormat::Mp3);
    QVERIFY(WriteSoundTags(path, SoundFormat::Mp3, bookTags(3)));
    QProcess python;
    // The script prints the ID3v2 minor version, some text frames, the flags and child ids of the
    // first CTOC, and then each child chapter's start, end and title. Times are in milliseconds.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
print(tag.version[1], tag['TIT2'].text[0], tag['TRCK'].text[0], tag['TLAN'].text[0])
toc = tag.getall('CTOC')[0]
print(int(toc.flags), ' '.join(toc.child_element_ids))
for id in toc.child_element_ids:
    chap = tag['CHAP:' + id]
    print(chap.start_time, chap.end_time, chap.sub_frames['TIT2'].text[0])
)"),
                                                      path});
    // waitForFinished returns false on a timeout or when python3 cannot be started, so either of
    // those fails here.
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    // Flags 3: top level and ordered.
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()),
             QStringLiteral("4 Kapitel drei: Über Berge 3/12 deu\n3 chp1 chp2 chp3\n"
                            "0 1500 Teil 1 – Anfang\n1500 3000 Teil 2 – Anfang\n"
                            "3000 4500 Teil 3 – Anfang\n"));
}

void TestSoundTags::notASoundFile()
{
    const QString path = dir.filePath(QStringLiteral("text.mp3"));
    // The file has an .mp3 name but holds plain text. The same bytes are offered as each of the
    // five formats in turn.
    const QByteArray content = "This is not a sound file at all.\n";
    SoundFiles::WriteContent(path, content);
    for (const SoundFormat format : {SoundFormat::Mp3, SoundFormat::OggVorbis, SoundFormat::Opus,
                                     SoundFormat::Flac, SoundFormat::Wav}) {
        QString error;
        // The extension is the failure message, so it names the format that wrongly accepted the
        // file.
        QVERIFY2(!WriteSoundTags(path, format, bookTags(1), &error),
                 SoundFormatInfo(format).extension);
        QVERIFY(!error.isEmpty());
        // A failed write must leave the file byte for byte as it was, for every format.
        QCOMPARE(SoundFiles::Content(path), content);
    }
}

void TestSoundTags::languageCodes_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("code");
    // Two-letter tags map to three-letter codes and any region is dropped. Three-letter tags pass
    // through as given, while empty or unknown tags give an empty string.
    QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("deu");
    QTest::newRow("with a region") << QStringLiteral("en-gb") << QStringLiteral("eng");
    QTest::newRow("three letters already") << QStringLiteral("cmn") << QStringLiteral("cmn");
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("unknown") << QStringLiteral("qq") << QString();
}

void TestSoundTags::languageCodes()
{
    QFETCH(QString, tag);
    QFETCH(QString, code);
    QCOMPARE(Iso639Part2(tag), code);
}

// Runs the tests without a GUI application object, which these tests do not need.
QTEST_GUILESS_MAIN(TestSoundTags)
#include "tst_soundtags.moc"
