// parlora-render run as a user runs it: its formats, standard input and output, how it reads
// files and books, chapters, voices, its values, its failures and its exit status.
#include "BookFixtures.h"
#include "engine/EspeakSpeechControl.h"
#include "FileSizeLimit.h"
#include "platform/CodePage.h"
#include "SoundFiles.h"
#include "speaking/VoiceCatalogue.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace
{

struct Result {
    int status = -1;
    QByteArray out;
    QString err;
};

const QString kText = QStringLiteral("Guten Morgen. Das ist ein kurzer Satz.\n");

} // namespace

class TestParloraRender : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    QTemporaryDir work;
    QString program;

    QString path(const QString &name) const { return work.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        SoundFiles::WriteContent(path(name), bytes);
    }

    // Runs the program in the work folder; `input` goes to its standard input.
    Result run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        process.setWorkingDirectory(work.path());
        process.start(program, arguments);
        if (!process.waitForStarted())
            qFatal("parlora-render did not start");
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    double seconds(const QString &name) const { return SoundFiles::Seconds(path(name)); }
    // Files of the work folder but the inputs.
    QStringList sounds() const
    {
        QStringList files = SoundFiles::FilesIn(work.path());
        files.removeIf([](const QString &f) {
            return f.endsWith(QStringLiteral(".txt")) || f.endsWith(QStringLiteral(".epub"));
        });
        return files;
    }

private Q_SLOTS:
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
    void wrongUsage_data();
    void wrongUsage();
    void progressOnATerminalOnly();
    void interruptLeavesNoFile();
};

void TestParloraRender::initTestCase()
{
    // A copy in a program folder of its own, so that its pronunciation list is the test's.
    program = env.programFolder() + QStringLiteral("/parlora-render");
    QVERIFY(QFile::copy(QStringLiteral(PARLORA_RUNTIME_DIR "/parlora-render"), program));
    QVERIFY(work.isValid());
}

void TestParloraRender::init()
{
    QDir(work.path()).removeRecursively();
    QDir().mkpath(work.path());
    env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
    write(QStringLiteral("text.txt"), kText.toUtf8());
}

void TestParloraRender::extensionPicksTheFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic"); // at the start, or after an ID3 tag for MP3
    QTest::newRow("wav") << "speech.wav" << QByteArray("RIFF");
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
    if (content.startsWith("ID3"))
        content = content.mid(10 + ((content[6] & 0x7f) << 21 | (content[7] & 0x7f) << 14 |
                                    (content[8] & 0x7f) << 7 | (content[9] & 0x7f)));
    QVERIFY2(content.startsWith(magic), content.left(8).toHex().constData());
    if (name.endsWith(QStringLiteral("opus")))
        QVERIFY(content.left(64).contains("OpusHead"));
    QVERIFY2(seconds(name) > 2 && seconds(name) < 6, qPrintable(QString::number(seconds(name))));
    QCOMPARE(sounds(), QStringList{name}); // no file beside it
}

void TestParloraRender::standardOutputIsWav()
{
    QVERIFY(run({QStringLiteral("text.txt"), QStringLiteral("-o"), QStringLiteral("file.wav")})
                .status == 0);
    const double expected = seconds(QStringLiteral("file.wav"));

    // Into a pipe: the lengths say "until the end", the samples follow.
    const Result piped =
        run({QStringLiteral("-"), QStringLiteral("-o"), QStringLiteral("-")}, kText.toUtf8());
    QCOMPARE(piped.status, 0);
    QVERIFY(piped.out.startsWith("RIFF"));
    QCOMPARE(piped.out.mid(36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(piped.out.constData() + 40), 0x7FFFF000u);
    const double pipedSeconds = double(piped.out.size() - 44) / 2 / 22050;
    QVERIFY(std::abs(pipedSeconds - expected) < 0.05);

    // Into a file: its lengths are set at the end.
    QProcess process;
    process.setStandardOutputFile(path(QStringLiteral("redirected.wav")));
    process.start(program,
                  {path(QStringLiteral("text.txt")), QStringLiteral("-o"), QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray file = SoundFiles::Content(path(QStringLiteral("redirected.wav")));
    QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 40), quint32(file.size() - 44));
    QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 4), quint32(file.size() - 8));
    QVERIFY(std::abs(seconds(QStringLiteral("redirected.wav")) - expected) < 0.05);
}

void TestParloraRender::readsFilesAsTheEditorDoes()
{
    // The same text with the letters that differ between the encodings, in every form the
    // editor reads: the same speech.
    const QString text = QStringLiteral("Ä Ö Ü ß. Grüße aus Köln.\r\nÜber Äpfel und Öl.\r\n");
    const QString lf = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString cr = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    write(QStringLiteral("utf8.txt"), lf.toUtf8());
    write(QStringLiteral("bom.txt"), "\xEF\xBB\xBF" + text.toUtf8());
    write(QStringLiteral("utf16.txt"), "\xFF\xFE" + utf16);
    write(QStringLiteral("cp1252.txt"), CodePage::encode(cr));
    QVERIFY(CodePage::encode(cr).contains('\xC4')); // Ä as one byte

    QList<double> lengths;
    for (const QString name : {"utf8", "bom", "utf16", "cp1252"}) {
        const Result result = run({QStringLiteral("--voice"), QStringLiteral("German male"),
                                   name + QStringLiteral(".txt"), QStringLiteral("-o"),
                                   name + QStringLiteral(".wav")});
        QCOMPARE(result.status, 0);
        lengths << seconds(name + QStringLiteral(".wav"));
    }
    for (const double length : lengths)
        QVERIFY2(std::abs(length - lengths.first()) < 0.05, qPrintable(QString::number(length)));
    // Read as UTF-8, the Windows bytes would be no letters at all.
    write(QStringLiteral("broken.txt"),
          QString::fromUtf8(CodePage::encode(cr)).toUtf8()); // U+FFFD for each
    QCOMPARE(run({QStringLiteral("--voice"), QStringLiteral("German male"),
                  QStringLiteral("broken.txt"), QStringLiteral("-o"), QStringLiteral("broken.wav")})
                 .status,
             0);
    QVERIFY(std::abs(seconds(QStringLiteral("broken.wav")) - lengths.first()) > 0.3);
}

void TestParloraRender::severalInputsOneAfterAnother()
{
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
    write(QStringLiteral("kapitel1.txt"),
          "Vorwort in wenigen Worten.\n\nKapitel 1\nDer Anfang.\n\nKapitel 2\nDie Mitte, "
          "etwas länger erzählt als der Anfang und das Ende.\n");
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
    for (const QString &name : sounds())
        QDir(work.path()).remove(name);
    QCOMPARE(run({QStringLiteral("kapitel2.txt"), QStringLiteral("--split"), QStringLiteral("Kap"),
                  QStringLiteral("-o"), QStringLiteral("teil.wav")})
                 .status,
             0);
    QCOMPARE(sounds(), QStringList{"teil-001.wav"});
}

void TestParloraRender::bookSpokenChapterByChapter()
{
    using namespace BookFixtures;
    const QByteArray nav = Xhtml("<nav epub:type=\"toc\"><ol><li><a href=\"b.xhtml\">Erstes "
                                 "Kapitel</a></li><li><a href=\"c.xhtml\">Teil 2: A/B?</a></li>"
                                 "</ol></nav>");
    write(QStringLiteral("buch.epub"),
          Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>Vorwort.</p>")},
                {QStringLiteral("b.xhtml"), Xhtml("<h1>Eins</h1><p>Kurz.</p>")},
                {QStringLiteral("c.xhtml"),
                 Xhtml("<h1>Zwei</h1><p>Die Mitte, etwas länger erzählt als der Anfang und "
                       "das Ende, damit man es hört.</p>")}},
               nav, "<dc:title>Buch</dc:title><dc:language>de</dc:language>"));
    const Result result = run({QStringLiteral("buch.epub"), QStringLiteral("--chapters"),
                               QStringLiteral("-o"), QStringLiteral("buch.ogg")});
    QCOMPARE(result.status, 0);
    QCOMPARE(sounds(), (QStringList{"buch-001.ogg", "buch-002 Erstes Kapitel.ogg",
                                    "buch-003 Teil 2_ A_B_.ogg"}));
    QVERIFY(seconds(QStringLiteral("buch-003 Teil 2_ A_B_.ogg")) >
            seconds(QStringLiteral("buch-002 Erstes Kapitel.ogg")) + 1);

    // A damaged book is named with its cause; the others are spoken.
    write(QStringLiteral("kaputt.epub"), Epub({}, {}, {}).left(60));
    const Result damaged = run({QStringLiteral("kaputt.epub"), QStringLiteral("text.txt"),
                                QStringLiteral("-o"), QStringLiteral("rest.wav")});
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
    QCOMPARE(sound, german.readAll());
    QVERIFY(sound != english.readAll());
}

void TestParloraRender::voicesAsTheWindowListsThem()
{
    const Result list = run({QStringLiteral("--list-voices")});
    QCOMPARE(list.status, 0);
    const QStringList lines = QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts);
    EspeakSpeechControl control;
    VoiceCatalogue voices(control, env.folder(), QLocale::system());
    QStringList names;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        names << fields[0];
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
    const auto render = [this](const QStringList &options, const QString &name) {
        const Result r =
            run(options + QStringList{QStringLiteral("text.txt"), QStringLiteral("-o"), name});
        return r.status == 0 ? seconds(name) : -1.0;
    };
    const double normal = render({}, QStringLiteral("normal.wav"));
    const double explicitDefaults =
        render({QStringLiteral("--rate"), QStringLiteral("175"), QStringLiteral("--pitch"),
                QStringLiteral("50"), QStringLiteral("--volume"), QStringLiteral("100")},
               QStringLiteral("defaults.wav"));
    QVERIFY(std::abs(normal - explicitDefaults) < 0.05);
    QVERIFY(render({QStringLiteral("--rate"), QStringLiteral("450")}, QStringLiteral("fast.wav")) <
            normal * 0.6);
    QVERIFY(render({QStringLiteral("--rate"), QStringLiteral("80")}, QStringLiteral("slow.wav")) >
            normal * 1.6);
    // The window's ranges reach their ends.
    QVERIFY(render({QStringLiteral("--pitch"), QStringLiteral("-1"), QStringLiteral("--volume"),
                    QStringLiteral("0")},
                   QStringLiteral("quiet.wav")) > 0);
    QCOMPARE(SoundFiles::Level(path(QStringLiteral("quiet.wav"))), 0.0);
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
    QVERIFY2(broken.err.contains(QStringLiteral("language.dat: ")), qPrintable(broken.err));
    QVERIFY(seconds(QStringLiteral("broken.wav")) > 1);
}

void TestParloraRender::failedInputsAreNamedAndTheOthersSpoken()
{
    QDir(work.path()).mkdir(QStringLiteral("folder.txt"));
    const Result result =
        run({QStringLiteral("missing.txt"), QStringLiteral("text.txt"),
             QStringLiteral("folder.txt"), QStringLiteral("-o"), QStringLiteral("out.wav")});
    QCOMPARE(result.status, 1);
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
        const FileSizeLimit limit(200 * 1024);
        full = run({QStringLiteral("book.txt"), QStringLiteral("--split"), QStringLiteral("^#"),
                    QStringLiteral("-o"), QStringLiteral("book.wav")});
    }
    QCOMPARE(full.status, 1);
    QVERIFY2(full.err.contains(QStringLiteral("book-002.wav: File too large")),
             qPrintable(full.err));
    QCOMPARE(sounds(), (QStringList{"book-001.wav", "book-003.wav"}));
    QVERIFY(seconds(QStringLiteral("book-003.wav")) > 0.5);
}

void TestParloraRender::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QStringList in{QStringLiteral("text.txt")};
    const QStringList out{QStringLiteral("-o"), QStringLiteral("out.wav")};
    QTest::newRow("nothing") << QStringList() << "no text file";
    QTest::newRow("no output") << in << "no output file";
    QTest::newRow("unknown option") << in + out + QStringList{"--loud"} << "'loud'";
    QTest::newRow("rate no number") << in + out + QStringList{"--rate", "fast"} << "'fast'";
    QTest::newRow("rate too high") << in + out + QStringList{"--rate", "451"} << "80 to 450";
    QTest::newRow("rate too low") << in + out + QStringList{"--rate", "79"} << "80 to 450";
    QTest::newRow("pitch too low") << in + out + QStringList{"--pitch", "-2"} << "-1 to 99";
    QTest::newRow("volume too high") << in + out + QStringList{"--volume", "201"} << "0 to 200";
    QTest::newRow("unknown voice") << in + out + QStringList{"--voice", "Nobody"} << "'Nobody'";
    QTest::newRow("unknown format") << in + QStringList{"-o", "out.mp4"} << "'mp4'";
    QTest::newRow("split to standard output")
        << in + QStringList{"--split", "x", "-o", "-"} << "standard output";
    QTest::newRow("broken pattern") << in + out + QStringList{"--split", "(a"} << "--split";
    QTest::newRow("chapters and split")
        << in + out + QStringList{"--chapters", "--split", "x"} << "take one";
    QTest::newRow("chapters to standard output")
        << in + QStringList{"--chapters", "-o", "-"} << "standard output";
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
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    const QString text = QString::fromLocal8Bit(shown);
    QVERIFY2(text.contains(QStringLiteral("100 %")) && text.contains(QStringLiteral("elapsed")) &&
                 text.contains(QStringLiteral("left")) && text.contains(QStringLiteral("[###")),
             qPrintable(text));
    QVERIFY(text.count(u'\r') >= 2);
}

void TestParloraRender::interruptLeavesNoFile()
{
    write(QStringLiteral("long.txt"), kText.toUtf8().repeated(2000));
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(program,
                  {QStringLiteral("long.txt"), QStringLiteral("-o"), QStringLiteral("long.flac")});
    QVERIFY(process.waitForStarted());
    // Once its hidden file grows.
    QTRY_VERIFY_WITH_TIMEOUT(SoundFiles::FilesIn(work.path()).size() > 2, 30000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + SIGINT);
    QCOMPARE(sounds(), QStringList());
}

QTEST_GUILESS_MAIN(TestParloraRender)
#include "tst_parlorarender.moc"
