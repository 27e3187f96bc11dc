// parlora-render run as a user runs it: its formats, standard input and output, how it reads
// files and books, chapters, voices, its values, its failures and its exit status.
#include "BookFixtures.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SpeechText.h"
#include "FileSizeLimit.h"
#include "parallel/SpeechRuns.h"
#include "platform/CodePage.h"
#include "ProcessTree.h"
#include "PronunciationRuleText.h"
#include "SilentSoundServer.h"
#include "SoundFiles.h"
#include "speaking/VoiceCatalogue.h"
#include "SpecialFiles.h"
#include "SubtitleChecks.h"
#include "TagReaders.h"
#include "TestEnvironment.h"
#include "text/PronunciationFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <QElapsedTimer>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

// Outcome of one run. status is the exit code, or -1 when the process crashed or was killed after
// its timeout. out keeps raw bytes because standard output may carry WAV data. err is decoded text
// for checking messages.
struct Result {
    int status = -1;
    QByteArray out;
    QString err;
};

// Written to text.txt before each test. Several tests repeat it to build long inputs, for example
// 2000 copies in interruptLeavesNoFile, so its length scales every such render.
const QString kText = QStringLiteral("Guten Morgen. Das ist ein kurzer Satz.\n");

} // namespace

// Registers PronunciationRules so it can be a QTest data column in jobsGiveTheSameFile_data.
Q_DECLARE_METATYPE(PronunciationRules)

class TestParloraRender : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Working directory of every run. init empties and recreates it, so each test function starts
    // with only text.txt and sees no file left by an earlier one.
    QTemporaryDir work;
    QString program;

    // Absolute path inside work. Runs started through run() can use bare names because of the
    // working directory, but processes started directly need this path.
    QString path(const QString &name) const { return work.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        SoundFiles::WriteContent(path(name), bytes);
    }

    // Runs the program in the work folder; `input` goes to its standard input. A run that
    // takes longer than `timeoutMs` is killed and counts as a crash (-1).
    Result run(const QStringList &arguments, const QByteArray &input = {},
               int timeoutMs = 120000) const
    {
        QProcess process;
        return run(process, arguments, input, timeoutMs);
    }
    // The same with a process prepared by the caller (its environment, its child's limits).
    Result run(QProcess &process, const QStringList &arguments, const QByteArray &input = {},
               int timeoutMs = 120000) const
    {
        // Relative names in the arguments, inputs and -o alike, resolve against work because of
        // this working directory.
        process.setWorkingDirectory(work.path());
        process.start(program, arguments);
        if (!process.waitForStarted())
            qFatal("parlora-render did not start");
        // All input is written and then the channel is closed. The close gives the program end of
        // file, so a program reading '-' does not wait forever for more.
        process.write(input);
        process.closeWriteChannel();
        // After the timeout the process is killed. A killed process ends as a crash, so status
        // becomes -1 and a hung run fails its status check instead of blocking the suite.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
        }
        // Output and error are read only after the process ended, from what QProcess buffered
        // while waiting.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    // Length of a sound file in work. Comparisons below allow 0.05 s between renders that should
    // sound the same.
    double seconds(const QString &name) const { return SoundFiles::Seconds(path(name)); }
    // Files of the work folder but the inputs.
    QStringList sounds() const
    {
        // Drops .txt and .epub inputs and .srt subtitles. Whatever else FilesIn lists remains, so
        // any leftover file of the program makes a comparison with the expected names fail.
        QStringList files = SoundFiles::FilesIn(work.path());
        files.removeIf([](const QString &f) {
            return f.endsWith(QStringLiteral(".txt")) || f.endsWith(QStringLiteral(".epub")) ||
                   f.endsWith(QStringLiteral(".srt"));
        });
        return files;
    }
    // The cues of a subtitle file written, checked for form: two lines of 42 at most (unless
    // they keep the lines of a subtitle file spoken), times increasing and apart.
    std::vector<SubtitleChecks::Cue> cues(const QString &name, bool ownLines = true) const
    {
        QString error;
        // For the program's own cues this passes 2 and 42, the line limits. A spoken subtitle file
        // keeps its input's lines, so 0 and 0 are passed there instead.
        auto read = SubtitleChecks::Read(QFileInfo(name).suffix(), SoundFiles::Content(path(name)),
                                         error, ownLines ? 2 : 0, ownLines ? 42 : 0);
        if (!error.isEmpty())
            qWarning("%s: %s", qPrintable(name), qPrintable(error));
        // On a form error the warning is printed and an empty vector returned, so the caller's
        // size or text comparison fails.
        return error.isEmpty() ? read : std::vector<SubtitleChecks::Cue>();
    }

private Q_SLOTS:
    // QTest runs initTestCase once, init before each test function, and each _data function first
    // to fill the rows of the function it names.
    void initTestCase();
    void init();
    void extensionPicksTheFormat_data();
    void extensionPicksTheFormat();
    void standardOutputIsWav();
    void readsFilesAsTheEditorDoes();
    void severalInputsOneAfterAnother();
    void splitMakesOneFilePerChapter();
    void bookSpokenChapterByChapter();
    void voiceOfTheBooksLanguage();
    void voicesAsTheWindowListsThem();
    void valuesChangeTheSpeech();
    void pronunciationListUnlessSwitchedOff();
    void failedInputsAreNamedAndTheOthersSpoken();
    void failedOutputIsNamedAndLeavesNoFile();
    void subtitlesBesideEachFile_data();
    void subtitlesBesideEachFile();
    void tagsFromTheInputsAndTheOptions();
    void chapterMarksInOneFile();
    void bookChapterMarksAndTags();
    void subtitleFileSpokenAtItsCues();
    void wrongUsage_data();
    void wrongUsage();
    void progressOnATerminalOnly();
    void jobsGiveTheSameFile_data();
    void jobsGiveTheSameFile();
    void jobsGiveTheSameSubtitlesAndChapters();
    void interruptLeavesNoFile_data();
    void interruptLeavesNoFile();
    void outputThatIsNoPlainFileKeepsItsPlace_data();
    void outputThatIsNoPlainFileKeepsItsPlace();
    void namedPipeOutputTakesAWavStream_data();
    void namedPipeOutputTakesAWavStream();
    void inputThatIsNoPlainFileIsRefused();
    void stopSignalEndsTheWaitForInput();
    void fileSizeLimitEndsWithAMessage();
    void splitNamesALineItCannotDecide();
    void silentSoundServerIsNeverAsked();
};

void TestParloraRender::initTestCase()
{
    // A copy in a program folder of its own, so that its pronunciation list is the test's.
    program = env.programFolder() + QStringLiteral("/parlora-render");
    // QFile::copy does not overwrite, so this fails if the program folder already holds a
    // parlora-render. Later tests write the pronunciation list into that folder's resources.
    QVERIFY(QFile::copy(QStringLiteral(PARLORA_RUNTIME_DIR "/parlora-render"), program));
    QVERIFY(work.isValid());
}

void TestParloraRender::init()
{
    QDir(work.path()).removeRecursively();
    QDir().mkpath(work.path());
    // An empty list file, so no rule written by an earlier test, such as in
    // pronunciationListUnlessSwitchedOff, stays in force.
    env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
    write(QStringLiteral("text.txt"), kText.toUtf8());
}

void TestParloraRender::extensionPicksTheFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic"); // at the start, or after an ID3 tag for MP3
    QTest::newRow("wav") << "speech.wav" << QByteArray("RIFF");
    // A name without an extension gets WAV. The OGA and Flac rows show that the extension is
    // matched without regard to case.
    QTest::newRow("no extension") << "speech" << QByteArray("RIFF");
    QTest::newRow("mp3") << "speech.mp3" << QByteArray("\xff");
    QTest::newRow("ogg") << "speech.ogg" << QByteArray("OggS");
    QTest::newRow("oga") << "speech.OGA" << QByteArray("OggS");
    QTest::newRow("opus") << "speech.opus" << QByteArray("OggS");
    QTest::newRow("flac") << "speech.Flac" << QByteArray("fLaC");
}

void TestParloraRender::extensionPicksTheFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const Result result = run({QStringLiteral("text.txt"), QStringLiteral("-o"), name});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString()); // nothing on standard error when it is no terminal
    QByteArray content = SoundFiles::Content(path(name));
    // An ID3v2 tag has a 10-byte header whose bytes 6 to 9 hold its body size, 7 bits each.
    // Skipping header and body reaches the first audio frame. For example, size bytes 00 00 02 01
    // give 2*128+1 = 257, so the frame starts at offset 267.
    if (content.startsWith("ID3"))
        content = content.mid(10 + ((content[6] & 0x7f) << 21 | (content[7] & 0x7f) << 14 |
                                    (content[8] & 0x7f) << 7 | (content[9] & 0x7f)));
    QVERIFY2(content.startsWith(magic), content.left(8).toHex().constData());
    if (name.endsWith(QStringLiteral("opus")))
        QVERIFY(content.left(64).contains("OpusHead"));
    // Loose bounds: they only show the two sentences were spoken once at an ordinary rate, not an
    // exact length.
    QVERIFY2(seconds(name) > 2 && seconds(name) < 6, qPrintable(QString::number(seconds(name))));
    QCOMPARE(sounds(), QStringList{name}); // no file beside it
}

void TestParloraRender::standardOutputIsWav()
{
    // The file render gives the reference length for both streamed forms below.
    QVERIFY(run({QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("file.wav")})
                .status == 0);
    const double expected = seconds(QStringLiteral("file.wav"));

    // Into a pipe: the lengths say "until the end", the samples follow.
    const Result piped =
        run({QStringLiteral("-"), QStringLiteral("-o"), QStringLiteral("-")}, kText.toUtf8());
    QCOMPARE(piped.status, 0);
    QVERIFY(piped.out.startsWith("RIFF"));
    // In the canonical 44-byte WAV header the data chunk id sits at offset 36 and its size at
    // offset 40.
    QCOMPARE(piped.out.mid(36, 4), QByteArray("data"));
    // A pipe cannot be rewound to fill in the size, so the size field holds the fixed 0x7FFFF000
    // instead of a real byte count.
    QCOMPARE(qFromLittleEndian<quint32>(piped.out.constData() + 40), 0x7FFFF000u);
    // Samples follow the 44-byte header at two bytes each, 22050 per second. For example, 132344
    // bytes of output give (132344-44)/2/22050 = 3.0 s.
    const double pipedSeconds = double(piped.out.size() - 44) / 2 / 22050;
    QVERIFY(std::abs(pipedSeconds - expected) < 0.05);

    // Into a file: its lengths are set at the end.
    QProcess process;
    // setStandardOutputFile gives the program a seekable file as standard output, unlike run()'s
    // pipe. The input path is absolute because this process has no working directory set.
    process.setStandardOutputFile(path(QStringLiteral("redirected.wav")));
    process.start(program,
                  {path(QStringLiteral("text.txt")), QStringLiteral("-o"), QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray file = SoundFiles::Content(path(QStringLiteral("redirected.wav")));
    // The data size is the file minus its 44-byte header, and at offset 4 the RIFF size is the
    // file minus 8. For example, a 100044-byte file holds 100000 and 100036.
    QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 40), quint32(file.size() - 44));
    QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 4), quint32(file.size() - 8));
    QVERIFY(std::abs(seconds(QStringLiteral("redirected.wav")) - expected) < 0.05);
}

void TestParloraRender::readsFilesAsTheEditorDoes()
{
    // The same text with the letters that differ between the encodings, in every form the
    // editor reads: the same speech.
    const QString text = QStringLiteral("Ä Ö Ü ß. Grüße aus Köln.\r\nÜber Äpfel und Öl.\r\n");
    // Each encoding also gets its own line ending: LF for plain UTF-8, CRLF with the marks, CR for
    // the code page. Equal lengths therefore show that line endings are read alike too.
    const QString lf = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString cr = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    // Takes the raw UTF-16 code units in host byte order. The FF FE mark written before them
    // declares little-endian order.
    QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    write(QStringLiteral("utf8.txt"), lf.toUtf8());
    write(QStringLiteral("bom.txt"), "\xEF\xBB\xBF" + text.toUtf8());
    write(QStringLiteral("utf16.txt"), "\xFF\xFE" + utf16);
    write(QStringLiteral("cp1252.txt"), CodePage::encode(cr));
    QVERIFY(CodePage::encode(cr).contains('\xC4')); // Ä as one byte

    QList<double> lengths;
    // The voice is fixed to German male, so the four renders can differ only in how the text was
    // decoded.
    for (const QString name : {"utf8", "bom", "utf16", "cp1252"}) {
        const Result result = run({QStringLiteral("--voice"), QStringLiteral("German male"),
                                   name + QStringLiteral(".txt"), QStringLiteral("-o"),
                                   name + QStringLiteral(".wav")});
        QCOMPARE(result.status, 0);
        lengths << seconds(name + QStringLiteral(".wav"));
    }
    // Each length must lie within 0.05 s of the first, the plain UTF-8 render.
    for (const double length : lengths)
        QVERIFY2(std::abs(length - lengths.first()) < 0.05, qPrintable(QString::number(length)));
    // Read as UTF-8, the Windows bytes would be no letters at all.
    write(QStringLiteral("broken.txt"),
          QString::fromUtf8(CodePage::encode(cr)).toUtf8()); // U+FFFD for each
    QCOMPARE(run({QStringLiteral("--voice"), QStringLiteral("German male"),
                  QStringLiteral("broken.txt"), QStringLiteral("-o"), QStringLiteral("broken.wav")})
                 .status,
             0);
    // Misread letters change the length by more than 0.3 s. This shows that agreement within 0.05
    // s above comes from correct decoding, not chance.
    QVERIFY(std::abs(seconds(QStringLiteral("broken.wav")) - lengths.first()) > 0.3);
}

void TestParloraRender::severalInputsOneAfterAnother()
{
    // Each input is first rendered alone. The combined render must last their sum within 0.05 s,
    // so no noticeable gap or overlap comes between inputs.
    write(QStringLiteral("second.txt"), "Und noch ein zweiter Text, etwas länger als der erste.");
    QCOMPARE(
        run({QStringLiteral("second.txt"), QStringLiteral("-o"), QStringLiteral("b.wav")}).status,
        0);
    QCOMPARE(
        run({QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("a.wav")}).status, 0);
    // The second from standard input.
    const Result both = run({QStringLiteral("text.txt"), QStringLiteral("-"), QStringLiteral("-o"),
                             QStringLiteral("both.wav")},
                            SoundFiles::Content(path(QStringLiteral("second.txt"))));
    QCOMPARE(both.status, 0);
    const double sum = seconds(QStringLiteral("a.wav")) + seconds(QStringLiteral("b.wav"));
    QVERIFY2(std::abs(seconds(QStringLiteral("both.wav")) - sum) < 0.05,
             qPrintable(QStringLiteral("%1 s, %2 s apart").arg(seconds("both.wav")).arg(sum)));
}

void TestParloraRender::splitMakesOneFilePerChapter()
{
    // The preface before the first heading becomes its own file 001, so three headings give four
    // files.
    write(QStringLiteral("kapitel1.txt"),
          "Vorwort in wenigen Worten.\n\nKapitel 1\nDer Anfang.\n\nKapitel 2\nDie Mitte, "
          "etwas länger erzählt als der Anfang und das Ende.\n");
    // CRLF lines must still match ^Kapitel. This second input's chapter continues the numbering
    // across inputs, becoming file 004.
    write(QStringLiteral("kapitel2.txt"), "Kapitel 3\r\nDas Ende.\r\n");
    const Result result = run({QStringLiteral("--voice"), QStringLiteral("German female"),
                               QStringLiteral("kapitel1.txt"), QStringLiteral("kapitel2.txt"),
                               QStringLiteral("--split"), QStringLiteral("^Kapitel "),
                               QStringLiteral("-o"), QStringLiteral("buch.mp3")});
    QCOMPARE(result.status, 0);
    QCOMPARE(sounds(),
             (QStringList{"buch-001.mp3", "buch-002.mp3", "buch-003.mp3", "buch-004.mp3"}));
    // Each is its own chapter: the middle one is the longest.
    QVERIFY(seconds(QStringLiteral("buch-003.mp3")) > seconds(QStringLiteral("buch-002.mp3")) + 1);
    QVERIFY(seconds(QStringLiteral("buch-003.mp3")) > seconds(QStringLiteral("buch-004.mp3")) + 1);

    // Nothing before the first heading: no file for it.
    QDir(work.path()).remove(QStringLiteral("kapitel1.txt"));
    // Earlier outputs are removed, so the next comparison sees only the new run's files.
    for (const QString &name : sounds())
        QDir(work.path()).remove(name);
    // The pattern Kap has no anchor but already matches the first line. With no text before it, no
    // empty part gets a file, and the only chapter is 001.
    QCOMPARE(run({QStringLiteral("kapitel2.txt"), QStringLiteral("--split"), QStringLiteral("Kap"),
                  QStringLiteral("-o"), QStringLiteral("teil.wav")})
                 .status,
             0);
    QCOMPARE(sounds(), QStringList{"teil-001.wav"});
}

void TestParloraRender::bookSpokenChapterByChapter()
{
    using namespace BookFixtures;
    // The table of contents lists b and c only. a.xhtml comes before any listed chapter and
    // becomes the untitled file 001.
    const QByteArray nav = Xhtml("<nav epub:type=\"toc\"><ol><li><a href=\"b.xhtml\">Erstes "
                                 "Kapitel</a></li><li><a href=\"c.xhtml\">Teil 2: A/B?</a></li>"
                                 "</ol></nav>");
    write(QStringLiteral("buch.epub"),
          Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>Vorwort.</p>")},
                {QStringLiteral("b.xhtml"), Xhtml("<h1>Eins</h1><p>Kurz.</p>")},
                {QStringLiteral("c.xhtml"),
                 Xhtml("<h1>Zwei</h1><p>Die Mitte, etwas länger erzählt als der Anfang und "
                       "das Ende, damit man es hört.</p>")}},
               nav,
               "<dc:title>Buch</dc:title><dc:creator>Anna Autorin</dc:creator>"
               "<dc:language>de</dc:language>"));
    const Result result = run({QStringLiteral("buch.epub"), QStringLiteral("--chapters"),
                               QStringLiteral("-o"), QStringLiteral("buch.ogg")});
    QCOMPARE(result.status, 0);
    // The chapter title follows the number in each name, with ':', '/' and '?' each replaced by
    // '_'. For example, 'Teil 2: A/B?' becomes 'Teil 2_ A_B_'.
    QCOMPARE(sounds(), (QStringList{"buch-001.ogg", "buch-002 Erstes Kapitel.ogg",
                                    "buch-003 Teil 2_ A_B_.ogg"}));
    QVERIFY(seconds(QStringLiteral("buch-003 Teil 2_ A_B_.ogg")) >
            seconds(QStringLiteral("buch-002 Erstes Kapitel.ogg")) + 1);
    // Each file is a chapter of the book, named by it; the book is the album.
    const auto tags = TagReaders::ByTagLib(path(QStringLiteral("buch-002 Erstes Kapitel.ogg")),
                                           SoundFormat::OggVorbis);
    QCOMPARE(tags.fields[QStringLiteral("title")], QStringLiteral("Erstes Kapitel"));
    QCOMPARE(tags.fields[QStringLiteral("artist")], QStringLiteral("Anna Autorin"));
    QCOMPARE(tags.fields[QStringLiteral("album")], QStringLiteral("Buch"));
    // track is number/total: the first titled chapter is file two of three.
    QCOMPARE(tags.fields[QStringLiteral("track")], QStringLiteral("2/3"));

    // A damaged book is named with its cause; the others are spoken.
    write(QStringLiteral("kaputt.epub"), Epub({}, {}, {}).left(60));
    const Result damaged = run({QStringLiteral("kaputt.epub"), QStringLiteral("text.txt"),
                                QStringLiteral("-o"), QStringLiteral("rest.wav")});
    // Status 1 reports failed inputs while the readable ones are still rendered. This is distinct
    // from status 2 for wrong usage, checked in wrongUsage.
    QCOMPARE(damaged.status, 1);
    QVERIFY2(damaged.err.contains(
                 QStringLiteral("parlora-render: kaputt.epub: the file is damaged or incomplete")),
             qPrintable(damaged.err));
    QVERIFY(seconds(QStringLiteral("rest.wav")) > 1);
}

void TestParloraRender::voiceOfTheBooksLanguage()
{
    // Without --voice, the book's language picks the voice: the same sound as asking for it.
    using namespace BookFixtures;
    const QByteArray body = Xhtml("<p>Guten Morgen, das ist ein Satz.</p>");
    // The region tag de-AT must pick exactly the voice that --voice de picks, matched on its
    // language part.
    write(QStringLiteral("de.epub"),
          Epub({{QStringLiteral("a.xhtml"), body}}, {}, "<dc:language>de-AT</dc:language>"));
    QCOMPARE(
        run({QStringLiteral("de.epub"), QStringLiteral("-o"), QStringLiteral("own.wav")}).status,
        0);
    QCOMPARE(run({QStringLiteral("de.epub"), QStringLiteral("--voice"), QStringLiteral("de"),
                  QStringLiteral("-o"), QStringLiteral("de.wav")})
                 .status,
             0);
    QCOMPARE(run({QStringLiteral("de.epub"), QStringLiteral("--voice"), QStringLiteral("en-us"),
                  QStringLiteral("-o"), QStringLiteral("en.wav")})
                 .status,
             0);
    QFile own(path(QStringLiteral("own.wav"))), german(path(QStringLiteral("de.wav"))),
        english(path(QStringLiteral("en.wav")));
    QVERIFY(own.open(QIODevice::ReadOnly) && german.open(QIODevice::ReadOnly) &&
            english.open(QIODevice::ReadOnly));
    const QByteArray sound = own.readAll();
    // Byte-equal files show the same voice and values were chosen, not merely a similar length.
    // The English render must differ, so equality is not trivial.
    QCOMPARE(sound, german.readAll());
    QVERIFY(sound != english.readAll());
}

void TestParloraRender::voicesAsTheWindowListsThem()
{
    // Each line of --list-voices is a name, a gender and a language tag separated by tabs.
    const Result list = run({QStringLiteral("--list-voices")});
    QCOMPARE(list.status, 0);
    const QStringList lines = QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts);
    EspeakSpeechControl control;
    // The catalogue is built as the window builds it, on the same engine and folder, so the
    // command line must list the same voices in the same order.
    VoiceCatalogue voices(control, env.folder(), QLocale::system());
    QStringList names;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        names << fields[0];
        // The index is used minus one into the engine's voice list, so index 1 reads entry 0 for
        // the language tag.
        const qint32 voice = voices.GetVoiceIndex(fields[0]);
        QCOMPARE(fields[1],
                 voices.IsMale(voice) ? QStringLiteral("male") : QStringLiteral("female"));
        QCOMPARE(fields[2].toLatin1(), control.engine().voices()[size_t(voice - 1)].language);
    }
    QCOMPARE(names, voices.Names(VoiceCatalogue::AllVoices));
    QVERIFY(lines.contains(QStringLiteral("German female\tfemale\tde")));

    // A name or a language tag; the tag's first voice as listed.
    for (const QString voice : {"German female", "de", "EN-GB"})
        QCOMPARE(run({QStringLiteral("--voice"), voice, QStringLiteral("text.txt"),
                      QStringLiteral("-o"), QStringLiteral("v.wav")})
                     .status,
                 0);
}

void TestParloraRender::valuesChangeTheSpeech()
{
    // Returns -1 for a failed run, which fails every later comparison that expects a positive
    // length.
    const auto render = [this](const QStringList &options, const QString &name) {
        const Result r =
            run(options + QStringList{QStringLiteral("text.txt"), QStringLiteral("-o"), name});
        return r.status == 0 ? seconds(name) : -1.0;
    };
    const double normal = render({}, QStringLiteral("normal.wav"));
    // 175, 50 and 100 are given as the values that leave the speech as without options, so this
    // render must match the plain one within 0.05 s.
    const double explicitDefaults =
        render({QStringLiteral("--rate"), QStringLiteral("175"), QStringLiteral("--pitch"),
                QStringLiteral("50"), QStringLiteral("--volume"), QStringLiteral("100")},
               QStringLiteral("defaults.wav"));
    QVERIFY(std::abs(normal - explicitDefaults) < 0.05);
    // Rate 450, about 2.6 times 175, must cut the length below 60 %. Rate 80 must stretch it
    // beyond 160 %.
    QVERIFY(render({QStringLiteral("--rate"), QStringLiteral("450")}, QStringLiteral("fast.wav")) <
            normal * 0.6);
    QVERIFY(render({QStringLiteral("--rate"), QStringLiteral("80")}, QStringLiteral("slow.wav")) >
            normal * 1.6);
    // The window's ranges reach their ends.
    QVERIFY(render({QStringLiteral("--pitch"), QStringLiteral("-1"), QStringLiteral("--volume"),
                    QStringLiteral("0")},
                   QStringLiteral("quiet.wav")) > 0);
    // At volume 0 SoundFiles::Level must be exactly 0.0.
    QCOMPARE(SoundFiles::Level(path(QStringLiteral("quiet.wav"))), 0.0);
    // Volume 200, the upper end, must raise the level above 1.5 times that of the default render.
    render({QStringLiteral("--volume"), QStringLiteral("200")}, QStringLiteral("loud.wav"));
    QVERIFY(SoundFiles::Level(path(QStringLiteral("loud.wav"))) >
            SoundFiles::Level(path(QStringLiteral("normal.wav"))) * 1.5);
}

void TestParloraRender::pronunciationListUnlessSwitchedOff()
{
    // A list that makes a short word long.
    env.writeFile(QStringLiteral("resources/language.dat"),
                  "\"kurzer\",\"sehr sehr sehr sehr sehr sehr langer\"\r\n");
    QCOMPARE(
        run({QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("list.wav")}).status,
        0);
    // --no-correction skips the list and gives the baseline, at least 1 s shorter.
    QCOMPARE(run({QStringLiteral("--no-correction"), QStringLiteral("text.txt"),
                  QStringLiteral("-o"), QStringLiteral("plain.wav")})
                 .status,
             0);
    QVERIFY(seconds(QStringLiteral("list.wav")) > seconds(QStringLiteral("plain.wav")) + 1);

    // A broken list is named; the text is spoken all the same.
    env.writeFile(QStringLiteral("resources/language.dat"), "\"kurzer,\"lang\r\n");
    const Result broken =
        run({QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("broken.wav")});
    QCOMPARE(broken.status, 0);
    QVERIFY2(broken.err.contains(QStringLiteral("resources: language.dat, line 1: ")),
             qPrintable(broken.err));
    QVERIFY(seconds(QStringLiteral("broken.wav")) > 1);
}

void TestParloraRender::failedInputsAreNamedAndTheOthersSpoken()
{
    // A folder named like a text file is refused as an input with the system's message for a
    // directory.
    QDir(work.path()).mkdir(QStringLiteral("folder.txt"));
    const Result result =
        run({QStringLiteral("missing.txt"), QStringLiteral("text.txt"),
             QStringLiteral("folder.txt"), QStringLiteral("-o"), QStringLiteral("out.wav")});
    QCOMPARE(result.status, 1);
    // Each failed input is reported as program, name and system message. The readable text.txt
    // between them is still spoken, and the status is 1.
    QVERIFY2(result.err.contains(QStringLiteral("parlora-render: missing.txt: No such file or "
                                                "directory\n")),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("parlora-render: folder.txt: Is a directory\n")),
             qPrintable(result.err));
    QVERIFY(seconds(QStringLiteral("out.wav")) > 2);

    // Nothing readable: no file.
    QCOMPARE(run({QStringLiteral("missing.txt"), QStringLiteral("-o"), QStringLiteral("none.wav")})
                 .status,
             1);
    QVERIFY(!QFile::exists(path(QStringLiteral("none.wav"))));
}

void TestParloraRender::failedOutputIsNamedAndLeavesNoFile()
{
    // Below a plain file.
    const Result below =
        run({QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("text.txt/out.wav")});
    QCOMPARE(below.status, 1);
    QVERIFY2(below.err.contains(QStringLiteral("text.txt/out.wav: Not a directory")),
             qPrintable(below.err));

    // A full disk in the middle chapter: it is named, the others are written, no half file.
    write(QStringLiteral("book.txt"),
          "# Eins\nKurz.\n# Zwei\n" +
              QByteArray("Ein langer Satz, der nicht passt. ").repeated(20) +
              "\n# Drei\nAuch kurz.\n");
    Result full;
    {
        // The limit object's scope covers only this run, so the checks after it run without the
        // limit.
        const FileSizeLimit limit(200 * 1024);
        full = run({QStringLiteral("book.txt"), QStringLiteral("--split"), QStringLiteral("^#"),
                    QStringLiteral("-o"), QStringLiteral("book.wav")});
    }
    QCOMPARE(full.status, 1);
    QVERIFY2(full.err.contains(QStringLiteral("book-002.wav: File too large")),
             qPrintable(full.err));
    // The chapter that hit the limit leaves no partial file, while 001 and 003 are complete.
    QCOMPARE(sounds(), (QStringList{"book-001.wav", "book-003.wav"}));
    QVERIFY(seconds(QStringLiteral("book-003.wav")) > 0.5);
}

void TestParloraRender::subtitlesBesideEachFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("srt") << QStringLiteral("srt");
    QTest::newRow("vtt") << QStringLiteral("vtt");
    QTest::newRow("lrc") << QStringLiteral("lrc");
}

void TestParloraRender::subtitlesBesideEachFile()
{
    QFETCH(QString, format);
    // The first chapter has two short sentences and the second has one sentence long enough to
    // need two cues.
    write(QStringLiteral("book.txt"),
          "# One\nThe first chapter has two sentences. This is the second one.\n"
          "# Two\nWhen the night came over the silent grey hills of the north, the old "
          "shepherd gathered all of his sheep and walked slowly home.\n");
    const Result result = run(
        {QStringLiteral("--voice"), QStringLiteral("English (Great Britain) male"),
         QStringLiteral("book.txt"), QStringLiteral("--split"), QStringLiteral("^#"),
         QStringLiteral("--subtitles"), format, QStringLiteral("-o"), QStringLiteral("book.ogg")});
    QCOMPARE(result.status, 0);
    // Subtitles take the sound file's name with the format's extension, one beside each chapter
    // file.
    const QString first = QStringLiteral("book-001.") + format;
    const QString second = QStringLiteral("book-002.") + format;
    QVERIFY(QFile::exists(path(first)) && QFile::exists(path(second)));
    const auto one = cues(first);
    const auto two = cues(second);
    QStringList texts;
    for (const auto &cue : one)
        texts << cue.text;
    // LRC returns after its text check. The cue count and the ffprobe reading below apply to SRT
    // and VTT only.
    if (format == u"lrc") {
        QCOMPARE(texts.join(u'/'), QStringLiteral("# One The first chapter has two sentences./This "
                                                  "is the second one."));
        return;
    }
    // The text as written; the heading runs into its sentence as it does in the speech.
    QCOMPARE(texts.join(u'/'), QStringLiteral("# One The first chapter has two sentences./This "
                                              "is the second one."));
    // The long sentence in two cues, within its file's sound.
    QCOMPARE(two.size(), size_t(2));
    QVERIFY(two.back().endMs <= qint64(seconds(QStringLiteral("book-002.ogg")) * 1000));
    QVERIFY(two.front().startMs < 300);

    // ffmpeg reads them as subtitles, as many as were written.
    QProcess probe;
    // With packet=pts_time in csv form, ffprobe prints one line starting with 'packet' for each
    // subtitle packet, so counting the word counts the cues read.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("packet=pts_time"), QStringLiteral("-of"), QStringLiteral("csv"),
                 path(second)});
    QVERIFY(probe.waitForFinished(60000));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).count(QStringLiteral("packet")), 2);
}

void TestParloraRender::tagsFromTheInputsAndTheOptions()
{
    // One file: titled by its input unless told, in the voice's language, naming Parlora.
    QCOMPARE(run({QStringLiteral("--voice"), QStringLiteral("German female"),
                  QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("plain.mp3")})
                 .status,
             0);
    auto read = TagReaders::ByTagLib(path(QStringLiteral("plain.mp3")), SoundFormat::Mp3);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.fields[QStringLiteral("title")], QStringLiteral("text"));
    QCOMPARE(read.fields[QStringLiteral("language")], QStringLiteral("deu"));
    // The comment names the program, its version and the voice. track stays empty because there is
    // no series of files.
    QCOMPARE(read.fields[QStringLiteral("comment")],
             QStringLiteral("Spoken by Parlora 1.3.2 (German female)"));
    QCOMPARE(read.fields[QStringLiteral("track")], QString());

    // Tags given as options are read back through ffprobe, since this output is WAV.
    QCOMPARE(
        run({QStringLiteral("text.txt"), QStringLiteral("--title"), QStringLiteral("Titel"),
             QStringLiteral("--artist"), QStringLiteral("Anna Müller"), QStringLiteral("--album"),
             QStringLiteral("Sammlung"), QStringLiteral("-o"), QStringLiteral("told.wav")})
            .status,
        0);
    read = TagReaders::ByFfprobe(path(QStringLiteral("told.wav")));
    QCOMPARE(read.fields[QStringLiteral("title")], QStringLiteral("Titel"));
    QCOMPARE(read.fields[QStringLiteral("artist")], QStringLiteral("Anna Müller"));
    QCOMPARE(read.fields[QStringLiteral("album")], QStringLiteral("Sammlung"));

    // A book split into files: the title is the album, each file its chapter and number.
    write(QStringLiteral("book.txt"), "Kapitel 1\nDer Anfang.\n\nKapitel 2\nDas Ende.\n");
    // With --split, --title becomes the album, each heading line the title, and track its number
    // out of the total.
    QCOMPARE(run({QStringLiteral("book.txt"), QStringLiteral("--split"), QStringLiteral("^Kap"),
                  QStringLiteral("--title"), QStringLiteral("Das Buch"), QStringLiteral("-o"),
                  QStringLiteral("buch.flac")})
                 .status,
             0);
    read = TagReaders::ByTagLib(path(QStringLiteral("buch-002.flac")), SoundFormat::Flac);
    QCOMPARE(read.fields[QStringLiteral("title")], QStringLiteral("Kapitel 2"));
    QCOMPARE(read.fields[QStringLiteral("album")], QStringLiteral("Das Buch"));
    QCOMPARE(read.fields[QStringLiteral("track")], QStringLiteral("2/2"));
}

void TestParloraRender::chapterMarksInOneFile()
{
    write(QStringLiteral("book.txt"),
          "# Vorwort\nKurz.\n# Erstes Kapitel\nDer Anfang, etwas länger erzählt als das "
          "Vorwort.\n# Zweites Kapitel\nDas Ende.\n");
    // --chapter-marks keeps everything in one file with one mark per heading, titled by the
    // heading text without '# '. Only book.opus is written besides the subtitles.
    const Result result =
        run({QStringLiteral("book.txt"), QStringLiteral("--split"), QStringLiteral("^# "),
             QStringLiteral("--chapter-marks"), QStringLiteral("--subtitles"),
             QStringLiteral("srt"), QStringLiteral("-o"), QStringLiteral("book.opus")});
    QCOMPARE(result.status, 0);
    QCOMPARE(sounds(), QStringList{"book.opus"});
    const auto read = TagReaders::ByFfprobe(path(QStringLiteral("book.opus")));
    QCOMPARE(read.chapters.size(), size_t(3));
    QStringList titles;
    for (const ChapterMark &chapter : read.chapters)
        titles << chapter.title;
    QCOMPARE(titles, (QStringList{"Vorwort", "Erstes Kapitel", "Zweites Kapitel"}));
    // Each chapter mark where its speech begins: its first cue shortly after.
    const auto spoken = cues(QStringLiteral("book.srt"));
    QCOMPARE(spoken.size(), size_t(3));
    // The first mark starts at 0. Each chapter's first cue must begin within 300 ms after its
    // mark.
    QCOMPARE(read.chapters[0].startMs, 0);
    for (size_t i = 0; i < 3; ++i) {
        const qint64 gap = spoken[i].startMs - read.chapters[i].startMs;
        QVERIFY2(gap >= 0 && gap < 300,
                 qPrintable(QStringLiteral("chapter %1 at %2 ms, its speech at %3 ms")
                                .arg(i + 1)
                                .arg(read.chapters[i].startMs)
                                .arg(spoken[i].startMs)));
    }

    // Without --split, each input is a chapter.
    write(QStringLiteral("zwei.txt"), "Ein zweiter Text.");
    // Without --split each input is a chapter titled by its base name, and one mark ends where the
    // next begins.
    QCOMPARE(
        run({QStringLiteral("text.txt"), QStringLiteral("zwei.txt"),
             QStringLiteral("--chapter-marks"), QStringLiteral("-o"), QStringLiteral("two.mp3")})
            .status,
        0);
    const auto two = TagReaders::ByTagLib(path(QStringLiteral("two.mp3")), SoundFormat::Mp3);
    QCOMPARE(two.chapters.size(), size_t(2));
    QCOMPARE(two.chapters[1].title, QStringLiteral("zwei"));
    QCOMPARE(two.chapters[0].endMs, two.chapters[1].startMs);
}

void TestParloraRender::bookChapterMarksAndTags()
{
    // A book's own chapters are marked in the one file, its metadata tags it.
    using namespace BookFixtures;
    const QByteArray nav = Xhtml("<nav epub:type=\"toc\"><ol><li><a href=\"b.xhtml\">Erstes "
                                 "Kapitel</a></li><li><a href=\"c.xhtml\">Zweites Kapitel</a>"
                                 "</li></ol></nav>");
    write(QStringLiteral("marken.epub"),
          Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>Ein Vorwort.</p>")},
                {QStringLiteral("b.xhtml"), Xhtml("<p>Der Anfang, etwas länger erzählt.</p>")},
                {QStringLiteral("c.xhtml"), Xhtml("<p>Das Ende.</p>")}},
               nav,
               "<dc:title>Das Buch</dc:title><dc:creator>Anna Autorin</dc:creator>"
               "<dc:language>de-AT</dc:language>"));
    // Text before the first listed chapter gets a mark titled with the book's title. The book
    // title also becomes the album.
    QCOMPARE(run({QStringLiteral("marken.epub"), QStringLiteral("--chapter-marks"),
                  QStringLiteral("--subtitles"), QStringLiteral("srt"), QStringLiteral("-o"),
                  QStringLiteral("marken.mp3")})
                 .status,
             0);
    auto read = TagReaders::ByTagLib(path(QStringLiteral("marken.mp3")), SoundFormat::Mp3);
    QCOMPARE(read.fields[QStringLiteral("title")], QStringLiteral("Das Buch"));
    QCOMPARE(read.fields[QStringLiteral("artist")], QStringLiteral("Anna Autorin"));
    QCOMPARE(read.fields[QStringLiteral("album")], QStringLiteral("Das Buch"));
    QCOMPARE(read.fields[QStringLiteral("language")], QStringLiteral("deu"));
    QStringList titles;
    for (const ChapterMark &chapter : read.chapters)
        titles << chapter.title;
    // The text before the first chapter is named by the book.
    QCOMPARE(titles, (QStringList{"Das Buch", "Erstes Kapitel", "Zweites Kapitel"}));
    const auto spoken = cues(QStringLiteral("marken.srt"));
    QCOMPARE(spoken.size(), size_t(3));
    for (size_t i = 0; i < 3; ++i) {
        const qint64 gap = spoken[i].startMs - read.chapters[i].startMs;
        QVERIFY2(gap >= 0 && gap < 300, qPrintable(QString::number(gap)));
    }

    // The options win over the book.
    QCOMPARE(run({QStringLiteral("marken.epub"), QStringLiteral("--artist"), QStringLiteral("Bert"),
                  QStringLiteral("--album"), QStringLiteral("Reihe"), QStringLiteral("--title"),
                  QStringLiteral("Band 1"), QStringLiteral("-o"), QStringLiteral("band.flac")})
                 .status,
             0);
    read = TagReaders::ByTagLib(path(QStringLiteral("band.flac")), SoundFormat::Flac);
    QCOMPARE(read.fields[QStringLiteral("title")], QStringLiteral("Band 1"));
    QCOMPARE(read.fields[QStringLiteral("artist")], QStringLiteral("Bert"));
    QCOMPARE(read.fields[QStringLiteral("album")], QStringLiteral("Reihe"));
}

void TestParloraRender::subtitleFileSpokenAtItsCues()
{
    // Starts with a UTF-8 byte order mark and uses CRLF. Cue 3 has an unreadable timing, and cue 4
    // holds far more text than its half second.
    write(QStringLiteral("subs.srt"),
          "\xEF\xBB\xBF"
          "1\r\n00:00:00,000 --> 00:00:01,500\r\nGood morning.\r\n\r\n"
          "2\r\n00:00:05,000 --> 00:00:06,000\r\n<i>Pick up the phone.</i>\r\n\r\n"
          "3\r\n00:00:0x,000 --> 00:00:09,000\r\nBroken.\r\n\r\n"
          "4\r\n00:00:10,000 --> 00:00:10,500\r\nThis one has a great deal more to say than "
          "its half second allows, so it runs over.\r\n\r\n"
          "5\r\n00:00:10,500 --> 00:00:12,000\r\nTake care.\r\n");
    const Result result =
        run({QStringLiteral("--voice"), QStringLiteral("en-gb"), QStringLiteral("subs.srt"),
             QStringLiteral("-o"), QStringLiteral("track.wav")});
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.contains(QStringLiteral("subs.srt: line 10: the timing cannot be read")),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(
                 QStringLiteral("subs.srt: line 14: the cue at 00:00:10,000 ran over by")),
             qPrintable(result.err));
    int rate = 0;
    const std::vector<int16_t> samples =
        SoundFiles::Samples(path(QStringLiteral("track.wav")), &rate);
    // The sound must last at least to 12 s, the last cue's end.
    QVERIFY(qint64(samples.size()) >= qint64(rate) * 12);
    // Scans from ms onward for the first sample above amplitude 400 and returns its time in ms, or
    // -1 if none. For example, at 22050 Hz sample 110250 gives 5000 ms.
    const auto onsetAfter = [&](qint64 ms) {
        for (size_t i = size_t(ms * rate / 1000); i < samples.size(); ++i)
            if (std::abs(int(samples[i])) > 400)
                return qint64(i) * 1000 / rate;
        return qint64(-1);
    };
    // The scan starts 200 ms before each cue, clamped to 0 for the first, and the speech must
    // start within 50 ms of the cue time.
    for (const qint64 cue : {0, 5000, 10000})
        QVERIFY2(std::abs(onsetAfter(std::max<qint64>(cue - 200, 0)) - cue) <= 50,
                 qPrintable(QStringLiteral("cue at %1 ms, speech at %2 ms")
                                .arg(cue)
                                .arg(onsetAfter(std::max<qint64>(cue - 200, 0)))));
    // Its subtitles as spoken go beside, never over the file spoken.
    const QByteArray input = SoundFiles::Content(path(QStringLiteral("subs.srt")));
    QCOMPARE(run({QStringLiteral("subs.srt"), QStringLiteral("--subtitles"), QStringLiteral("srt"),
                  QStringLiteral("-o"), QStringLiteral("subs.wav")})
                 .status,
             0);
    // The input is unchanged: spoken subtitles go to subs.spoken.srt because the name derived from
    // subs.wav would be the input itself.
    QCOMPARE(SoundFiles::Content(path(QStringLiteral("subs.srt"))), input);
    const auto spoken = cues(QStringLiteral("subs.spoken.srt"), false);
    // Four cues: the broken one is dropped, and cue 2 keeps its start but loses its italics tags.
    QCOMPARE(spoken.size(), size_t(4));
    QCOMPARE(spoken[1].startMs, 5000);
    QCOMPARE(spoken[1].text, QStringLiteral("Pick up the phone."));
    // Standard output takes it too.
    const Result piped =
        run({QStringLiteral("subs.srt"), QStringLiteral("-o"), QStringLiteral("-")});
    QCOMPARE(piped.status, 0);
    // The piped WAV must still carry at least 12 s of two-byte samples after the 44-byte header.
    QVERIFY(piped.out.size() - 44 >= qint64(rate) * 12 * 2);
}

void TestParloraRender::wrongUsage_data()
{
    // Every row must end with status 2, a message starting with the program name, no standard
    // output and no file in work.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QStringList in{QStringLiteral("text.txt")};
    const QStringList out{QStringLiteral("-o"), QStringLiteral("out.wav")};
    QTest::newRow("nothing") << QStringList() << "no text file";
    QTest::newRow("no output") << in << "no output file";
    QTest::newRow("unknown option") << in + out + QStringList{"--loud"} << "'loud'";
    QTest::newRow("rate no number") << in + out + QStringList{"--rate", "fast"} << "'fast'";
    // The messages give the accepted ranges: rate 80 to 450, pitch -1 to 99, volume 0 to 200.
    QTest::newRow("rate too high") << in + out + QStringList{"--rate", "451"} << "80 to 450";
    QTest::newRow("rate too low") << in + out + QStringList{"--rate", "79"} << "80 to 450";
    QTest::newRow("pitch too low") << in + out + QStringList{"--pitch", "-2"} << "-1 to 99";
    QTest::newRow("volume too high") << in + out + QStringList{"--volume", "201"} << "0 to 200";
    QTest::newRow("unknown voice") << in + out + QStringList{"--voice", "Nobody"} << "'Nobody'";
    QTest::newRow("unknown format") << in + QStringList{"-o", "out.mp4"} << "'mp4'";
    // Options that produce several files or side files cannot write to standard output.
    QTest::newRow("split to standard output")
        << in + QStringList{"--split", "x", "-o", "-"} << "standard output";
    QTest::newRow("broken pattern") << in + out + QStringList{"--split", "(a"} << "--split";
    QTest::newRow("chapters and split")
        << in + out + QStringList{"--chapters", "--split", "x"} << "take one";
    QTest::newRow("chapters to standard output")
        << in + QStringList{"--chapters", "-o", "-"} << "standard output";
    QTest::newRow("chapters and chapter marks")
        << in + QStringList{"--chapters", "--chapter-marks", "-o", "b.mp3"} << "take one";
    QTest::newRow("no jobs") << in + out + QStringList{"--jobs", "0"} << "1 to 256";
    QTest::newRow("subtitles to standard output")
        << in + QStringList{"--subtitles", "srt", "-o", "-"} << "standard output";
    QTest::newRow("unknown subtitles") << in + out + QStringList{"--subtitles", "ass"} << "'ass'";
    QTest::newRow("chapter marks in WAV")
        << in + out + QStringList{"--chapter-marks"} << "WAV keeps no chapter marks";
    // a.srt is never written: the usage error must come before any input is read.
    QTest::newRow("subtitles with a text")
        << QStringList{"a.srt", "text.txt"} + out << "subtitle file is spoken alone";
}

void TestParloraRender::wrongUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Result result = run(arguments);
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.startsWith(QStringLiteral("parlora-render: ")) &&
                 result.err.contains(message),
             qPrintable(result.err));
    QVERIFY(result.out.isEmpty());
    QCOMPARE(sounds(), QStringList());
}

void TestParloraRender::progressOnATerminalOnly()
{
    // Standard error on a terminal of its own: the bar, redrawn on its line, ends at 100 %.
    int master = -1, slave = -1;
    // The slave side becomes the program's standard error so it sees a terminal. The master side
    // collects what it drew.
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const QString terminal = QString::fromLocal8Bit(ttyname(slave));
    write(QStringLiteral("long.txt"), kText.toUtf8().repeated(30));
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.setStandardErrorFile(terminal);
    process.start(program,
                  {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("long.mp3")});
    QVERIFY(process.waitForFinished(120000));
    ::close(slave);
    QCOMPARE(process.exitCode(), 0);
    QByteArray shown;
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    // The descriptor is non-blocking, so the loop ends when read returns 0 or -1 instead of
    // waiting for more.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    const QString text = QString::fromLocal8Bit(shown);
    QVERIFY2(text.contains(QStringLiteral("100 %")) && text.contains(QStringLiteral("elapsed")) &&
                 text.contains(QStringLiteral("left")) && text.contains(QStringLiteral("[###")),
             qPrintable(text));
    // At least two carriage returns show the bar was redrawn on its own line rather than printed
    // line after line.
    QVERIFY(text.count(u'\r') >= 2);
}

void TestParloraRender::jobsGiveTheSameFile_data()
{
    // The list, written where users have it; every rule makes its words longer.
    QTest::addColumn<PronunciationRules>("rules");
    QTest::newRow("records") << PronunciationRules{Rule(
        QStringLiteral("kurzer"), QStringLiteral("ganz und gar nicht kurzer, sondern langer"))};
    // The English-only rule would remove Satz, so it must have no effect for the German voice.
    QTest::newRow("whole word, pattern and language rules") << PronunciationRules{
        Rule(QStringLiteral("ein"), QStringLiteral("ein ganz besonders"),
             PronunciationRule::Kind::WholeWord),
        Rule(QStringLiteral("Satz (\\d+)"), QStringLiteral("Satz Nummer $1 von vielen"),
             PronunciationRule::Kind::RegularExpression),
        Rule(QStringLiteral("kurzer"), QStringLiteral("ganz und gar nicht kurzer, sondern langer"),
             PronunciationRule::Kind::Plain, QStringLiteral("de")),
        // Not for this voice.
        Rule(QStringLiteral("Satz"), QString(), PronunciationRule::Kind::Plain,
             QStringLiteral("en"))};
}

void TestParloraRender::jobsGiveTheSameFile()
{
    // A text long enough for several runs: the file is the same to the byte for every number
    // of processes, and the first run, spoken by a run process, sounds as the same text
    // spoken in one process: the list applies there as here.
    QFETCH(PronunciationRules, rules);
    QString why;
    // The rules are written into the copied program's resources folder, so every render below uses
    // them.
    QVERIFY2(
        PronunciationFiles::Write(env.programFolder() + QStringLiteral("/resources"), rules, why),
        qPrintable(why));
    QString text;
    // 400 sentences with a blank line after every sixth, for example after sentences 5, 11 and 17,
    // give paragraph breaks for cutting into runs.
    for (int i = 0; i < 400; ++i)
        text +=
            QStringLiteral("Satz %1 ist ein kurzer Satz.%2").arg(i).arg(i % 6 == 5 ? "\n\n" : " ");
    write(QStringLiteral("long.txt"), text.toUtf8());
    const QStringList voice{QStringLiteral("--voice"), QStringLiteral("de")};
    QByteArray first;
    // One, two and three jobs must give byte-identical files. first holds the one-job result.
    for (const int jobs : {1, 2, 3}) {
        const QString out = QStringLiteral("jobs%1.wav").arg(jobs);
        const Result result =
            run(voice + QStringList{QStringLiteral("--jobs"), QString::number(jobs),
                                    QStringLiteral("long.txt"), QStringLiteral("-o"), out});
        // Standard error must be empty as well, so no rule or run produced a warning.
        QVERIFY2(result.status == 0 && result.err.isEmpty(), qPrintable(result.err));
        const QByteArray bytes = SoundFiles::Content(path(out));
        if (first.isEmpty())
            first = bytes;
        QVERIFY2(bytes == first, qPrintable(out));
    }

    // CutIntoRuns cuts the text into runs. The first run's text spoken alone must match the start
    // of the one-job render sample for sample.
    const std::vector<SpeechRun> runs = CutIntoRuns(*SpeechText::whole(text));
    QVERIFY(runs.size() >= 3);
    QString firstRun;
    for (const SpeechText::Part &part : runs.front().parts)
        firstRun += part.text;
    write(QStringLiteral("first.txt"), firstRun.toUtf8());
    QCOMPARE(run(voice + QStringList{QStringLiteral("first.txt"), QStringLiteral("-o"),
                                     QStringLiteral("first.wav")})
                 .status,
             0);
    const std::vector<int16_t> alone = SoundFiles::Samples(path(QStringLiteral("first.wav")));
    const std::vector<int16_t> all = SoundFiles::Samples(path(QStringLiteral("jobs1.wav")));
    // The first run must exceed 30 s at 22050 samples per second, and the whole render must be
    // longer still.
    QVERIFY(alone.size() > 22050 * 30 && all.size() > alone.size());
    QVERIFY(std::equal(alone.begin(), alone.end(), all.begin()));

    // The list was applied: without it the speech is shorter.
    QCOMPARE(run(voice + QStringList{QStringLiteral("--no-correction"), QStringLiteral("--jobs"),
                                     QStringLiteral("2"), QStringLiteral("long.txt"),
                                     QStringLiteral("-o"), QStringLiteral("plain.wav")})
                 .status,
             0);
    // Each rule lengthens the speech, together by over 60 s across 400 sentences.
    QVERIFY(seconds(QStringLiteral("jobs2.wav")) > seconds(QStringLiteral("plain.wav")) + 60);
}

void TestParloraRender::jobsGiveTheSameSubtitlesAndChapters()
{
    // Two long texts as chapters of one file, each spoken in runs: subtitles and chapter marks
    // are the same for every number of processes, and those of the second text are its own,
    // moved by the first.
    QString one;
    QString two;
    // 250 sentences and 220 lines: each text spans several runs.
    for (int i = 0; i < 250; ++i)
        one += QStringLiteral("Satz %1 ist ein kurzer Satz. ").arg(i);
    for (int i = 0; i < 220; ++i)
        two += QStringLiteral("Dann kommt noch ein Satz, mit Nummer %1.\n").arg(i);
    write(QStringLiteral("eins.txt"), one.toUtf8());
    write(QStringLiteral("zwei.txt"), two.toUtf8());
    const QStringList voice{QStringLiteral("--voice"), QStringLiteral("de")};
    QByteArray subtitles;
    std::vector<ChapterMark> chapters;
    // One and three jobs must give identical subtitle bytes and the same second chapter bounds.
    // The one-job values are kept as the reference.
    for (const int jobs : {1, 3}) {
        const QString out = QStringLiteral("book%1.flac").arg(jobs);
        const Result result = run(
            voice + QStringList{QStringLiteral("--jobs"), QString::number(jobs),
                                QStringLiteral("eins.txt"), QStringLiteral("zwei.txt"),
                                QStringLiteral("--chapter-marks"), QStringLiteral("--subtitles"),
                                QStringLiteral("srt"), QStringLiteral("-o"), out});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        const QByteArray srt = SoundFiles::Content(path(QStringLiteral("book%1.srt").arg(jobs)));
        const auto read = TagReaders::ByTagLib(path(out), SoundFormat::Flac);
        QCOMPARE(read.chapters.size(), size_t(2));
        if (subtitles.isEmpty()) {
            subtitles = srt;
            chapters = read.chapters;
            continue;
        }
        QVERIFY(srt == subtitles);
        QCOMPARE(read.chapters[1].startMs, chapters[1].startMs);
        QCOMPARE(read.chapters[1].endMs, chapters[1].endMs);
    }
    const auto book = cues(QStringLiteral("book1.srt"));

    // The second text alone: its cues, moved by where its chapter starts.
    QCOMPARE(run(voice + QStringList{QStringLiteral("zwei.txt"), QStringLiteral("--subtitles"),
                                     QStringLiteral("srt"), QStringLiteral("-o"),
                                     QStringLiteral("zwei.wav")})
                 .status,
             0);
    const auto alone = cues(QStringLiteral("zwei.srt"));
    QVERIFY(alone.size() >= 220);
    // The book's cues hold the first text's before the second's, so the second's begin at
    // book.size() - alone.size().
    QVERIFY(book.size() > alone.size() + 100);
    const qint64 start = chapters[1].startMs;
    // A start beyond 60 s shows the offset is large enough for a mistake in moving cues to show.
    QVERIFY(start > 60000);
    // The first text's cue count. For example, 300 book cues and 220 alone give 80, so book[80]
    // pairs with alone[0].
    const size_t skip = book.size() - alone.size();
    for (size_t i = 0; i < alone.size(); ++i) {
        const auto &moved = book[skip + i];
        QCOMPARE(moved.text, alone[i].text);
        // Each moved cue is the lone cue plus the chapter start, within 1 ms of rounding.
        QVERIFY2(std::abs(moved.startMs - start - alone[i].startMs) <= 1 &&
                     std::abs(moved.endMs - start - alone[i].endMs) <= 1,
                 qPrintable(QStringLiteral("cue %1 at %2 ms, alone at %3 ms + %4 ms")
                                .arg(skip + i + 1)
                                .arg(moved.startMs)
                                .arg(alone[i].startMs)
                                .arg(start)));
    }
}

void TestParloraRender::interruptLeavesNoFile_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("jobs");
    QTest::newRow("Ctrl+C, one process") << int(SIGINT) << "1";
    QTest::newRow("SIGTERM, three processes") << int(SIGTERM) << "3";
}

void TestParloraRender::interruptLeavesNoFile()
{
    QFETCH(int, signal);
    QFETCH(QString, jobs);
    // 2000 copies of kText make a render long enough to interrupt midway.
    write(QStringLiteral("long.txt"), kText.toUtf8().repeated(2000));
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(program, {QStringLiteral("--jobs"), jobs, QStringLiteral("long.txt"),
                            QStringLiteral("-o"), QStringLiteral("long.flac")});
    QVERIFY(process.waitForStarted());
    // Once its hidden file is there and a run process speaks a run in a process of its own.
    std::vector<pid_t> started;
    // Waits up to 30 s until work holds a file besides text.txt and long.txt, and the program has
    // at least two descendants. started keeps their ids for the check after exit.
    QTRY_VERIFY_WITH_TIMEOUT(
        SoundFiles::FilesIn(work.path()).size() > 2 &&
            (started = ProcessTree::DescendantsOf(pid_t(process.processId()))).size() >= 2,
        30000);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // A normal exit with 128 + signal shows the program caught the signal, cleaned up and exited
    // itself. For example, SIGINT, 2, gives 130.
    QCOMPARE(process.exitCode(), 128 + signal);
    QCOMPARE(sounds(), QStringList());
    // Every process it started ended with it and was reaped.
    QCOMPARE(ProcessTree::StillThere(started), std::vector<pid_t>());
}

void TestParloraRender::outputThatIsNoPlainFileKeepsItsPlace_data()
{
    QTest::addColumn<QString>("kind"); // device, fifo, read-only
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The empty message is contained in any text, so only the status and the device's survival are
    // checked.
    QTest::newRow("a device takes the stream") << "device"
                                               << "null" << 0 << "";
    QTest::newRow("a named pipe takes only WAV") << "fifo"
                                                 << "pipe.mp3" << 1 << "only WAV";
    // A read-only file gives the EACCES message and keeps its old content.
    QTest::newRow("a read-only file stays")
        << "read-only"
        << "kept.wav" << 1 << QString::fromLocal8Bit(std::strerror(EACCES));
}

void TestParloraRender::outputThatIsNoPlainFileKeepsItsPlace()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QString, message);
    QString target = path(name);
    if (kind == u"device") {
        // target takes the path that MakeNullDevice returns.
        target = SpecialFiles::MakeNullDevice(target);
    } else if (kind == u"fifo") {
        SpecialFiles::MakeFifo(target);
    } else {
        write(name, "old");
        // Read permission only for owner and group, so opening it for writing is refused.
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
    const Result result = run({QStringLiteral("text.txt"), QStringLiteral("-o"), target});
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    if (kind == u"device")
        QVERIFY(SpecialFiles::IsCharacterDevice(target));
    else if (kind == u"fifo")
        QVERIFY(SpecialFiles::IsFifo(target));
    else
        QCOMPARE(SoundFiles::Content(target), QByteArray("old"));
    // No hidden file left beside it.
    QCOMPARE(sounds(), kind == u"read-only" ? QStringList{name} : QStringList());
}

void TestParloraRender::namedPipeOutputTakesAWavStream_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<int>("sentences");
    // 300 sentences in three processes stream a long text through the pipe.
    QTest::newRow("a short text") << "1" << 1;
    QTest::newRow("a long text in three processes") << "3" << 300;
}

void TestParloraRender::namedPipeOutputTakesAWavStream()
{
    QFETCH(QString, jobs);
    QFETCH(int, sentences);
    write(QStringLiteral("text.txt"), kText.toUtf8().repeated(sentences));
    const QStringList arguments{QStringLiteral("--jobs"), jobs, QStringLiteral("text.txt"),
                                QStringLiteral("-o")};
    // The file render gives the reference samples for the stream.
    QVERIFY(run(arguments + QStringList{QStringLiteral("file.wav")}).status == 0);
    const QString pipe = SpecialFiles::MakeFifo(path(QStringLiteral("pipe")));
    // The reader comes later than the writer, which waits for it.
    QProcess writer;
    writer.setWorkingDirectory(work.path());
    writer.start(program, arguments + QStringList{pipe});
    QVERIFY(writer.waitForStarted());
    // Half a second lets the writer reach its wait on the pipe before any reader opens it.
    QTest::qWait(500);
    QProcess reader;
    reader.setStandardOutputFile(path(QStringLiteral("streamed")));
    reader.start(QStringLiteral("cat"), {pipe});
    const bool written = writer.waitForFinished(60000);
    // If the writer timed out, the reader gets only 1 s. A reader still running is killed, and the
    // comma expression fails the check.
    QVERIFY(reader.waitForFinished(written ? 60000 : 1000) || (reader.kill(), false));
    QVERIFY(written);
    QCOMPARE(writer.exitCode(), 0);
    // The pipe must still be a FIFO afterwards, not replaced by a regular file.
    QVERIFY(SpecialFiles::IsFifo(pipe));
    const QByteArray stream = SoundFiles::Content(path(QStringLiteral("streamed")));
    QVERIFY(stream.startsWith("RIFF"));
    // The same sound as in the file.
    const std::vector<int16_t> samples = SoundFiles::Samples(path(QStringLiteral("file.wav")));
    QVERIFY(qint64(samples.size()) > 22050 * sentences);
    // The bytes after the 44-byte header must equal the file's samples viewed as raw bytes.
    QVERIFY(stream.mid(44) == QByteArray(reinterpret_cast<const char *>(samples.data()),
                                         qsizetype(samples.size() * 2)));

    // No reader ever: a stop signal ends the wait.
    writer.start(program, {QStringLiteral("text.txt"), QStringLiteral("-o"), pipe});
    QVERIFY(writer.waitForStarted());
    QTest::qWait(500);
    ::kill(pid_t(writer.processId()), SIGTERM);
    QVERIFY(writer.waitForFinished(5000) || (writer.kill(), false));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    // 128 + SIGTERM, that is 143, reached as a normal exit.
    QCOMPARE(writer.exitCode(), 128 + SIGTERM);
    QVERIFY(SpecialFiles::IsFifo(pipe));
}

void TestParloraRender::inputThatIsNoPlainFileIsRefused()
{
    // Nobody writes into the pipe: it is refused at once, the readable input spoken.
    SpecialFiles::MakeFifo(path(QStringLiteral("pipe.txt")));
    // The 20 s timeout fails a run that blocks on the FIFO. /dev/zero must be refused as a device
    // rather than read without end.
    const Result result =
        run({QStringLiteral("pipe.txt"), QStringLiteral("text.txt"), QStringLiteral("/dev/zero"),
             QStringLiteral("-o"), QStringLiteral("out.wav")},
            {}, 20000);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("parlora-render: pipe.txt: Is a named pipe")),
             qPrintable(result.err));
    QVERIFY2(result.err.contains(QStringLiteral("parlora-render: /dev/zero: Is a device")),
             qPrintable(result.err));
    QVERIFY(seconds(QStringLiteral("out.wav")) > 2);
}

void TestParloraRender::stopSignalEndsTheWaitForInput()
{
    // Standard input that never ends, from a writer that keeps it open.
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(program, {QStringLiteral("-"), QStringLiteral("-o"), QStringLiteral("out.wav")});
    QVERIFY(process.waitForStarted());
    // No newline and no end of input: the write channel stays open, so the program's read keeps
    // waiting.
    process.write("Ein Anfang, aber kein Ende");
    // One second lets the program reach that read before the stop signal arrives.
    QTest::qWait(1000);
    ::kill(pid_t(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(5000);
    // The kill comes only when the wait failed, so a hanging process does not outlive the test.
    if (!ended)
        process.kill();
    QVERIFY(ended);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + SIGTERM);
    // No output file, not even a partial one.
    QCOMPARE(sounds(), QStringList());
}

void TestParloraRender::fileSizeLimitEndsWithAMessage()
{
    // As from a shell: the limit set and the signal it sends at its default.
    write(QStringLiteral("long.txt"), kText.toUtf8().repeated(40));
    QProcess process;
    process.setChildProcessModifier([] {
        // Runs in the child before it starts the program. SIGXFSZ goes back to its default action,
        // so any ignore inherited from the test process is undone.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        // Read first, so the hard limit stays as it was and only the soft limit is lowered, to
        // 204800 bytes.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 200 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    const Result result = run(
        process, {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("long.wav")});
    // The program must still end normally with status 1 and the EFBIG message, leaving no file.
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("long.wav: ") +
                                 QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(result.err));
    QCOMPARE(sounds(), QStringList());
}

void TestParloraRender::splitNamesALineItCannotDecide()
{
    // A heading line of 40,000 characters, more than the matcher can follow this pattern on.
    write(QStringLiteral("book.txt"),
          "Vorwort.\nKapitel eins\nText.\nKapitel " + QByteArray(40000, 'x') + "\nMehr Text.\n");
    const Result result = run({QStringLiteral("book.txt"), QStringLiteral("--split"),
                               QStringLiteral("^Kapitel( ?\\w)*$"), QStringLiteral("-o"),
                               QStringLiteral("book.wav")});
    // Rather than guess at chapters, the program names the line, fails with 1 and writes nothing.
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("book.txt: line 4: --split cannot tell")),
             qPrintable(result.err));
    QCOMPARE(sounds(), QStringList());
}

void TestParloraRender::silentSoundServerIsNeverAsked()
{
    // PULSE_SERVER points the program at this server under work, and asked() reports whether
    // anything connected to it.
    SilentSoundServer server(path(QStringLiteral("silent")));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(server.address()));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    const Result result =
        run(process, {QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("out.wav")},
            {}, 60000);
    const qint64 took = clock.elapsed();
    QCOMPARE(result.status, 0);
    QVERIFY2(!server.asked(), "the renderer connected to the sound server");
    // Under 20 s of the 60 s allowed, so the render did not sit waiting on the server either.
    QVERIFY2(took < 20000, qPrintable(QString::number(took)));
    QVERIFY(seconds(QStringLiteral("out.wav")) > 2);
}

QTEST_GUILESS_MAIN(TestParloraRender)
#include "tst_parlorarender.moc"
