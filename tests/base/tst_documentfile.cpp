// Document files: which encoding a file is read as, saving in the encoding and with the line
// breaks it was read with, atomic saves, the character count.
#include "document/Document.h"
#include "document/DocumentFile.h"
#include "FileSizeLimit.h"
#include "platform/CodePage.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using DocumentFile::Encoding;
using DocumentFile::LineBreak;

namespace
{
// A socket in the file system: it exists, but nobody can open it as a file, root included.
class SocketFile
{
public:
    // Binds a Unix socket at path after removing whatever was there. At most sizeof(sun_path) - 1
    // bytes are copied into the zeroed address, so sun_path stays terminated. A failure to make or
    // bind the socket aborts the run.
    explicit SocketFile(const QString &path)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        m_name = QFile::encodeName(path);
        const QByteArray &name = m_name;
        unlink(name.constData());
        std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            qFatal("cannot make the socket %s", name.constData());
    }
    // Closes the socket and removes its entry, so no socket is left behind after the row.
    ~SocketFile()
    {
        close(m_fd);
        unlink(m_name.constData());
    }

private:
    QByteArray m_name;
    int m_fd = -1;
};

// A text longer than one read piece (1 MiB), with `tail` after the first piece's end.
QByteArray pastFirstPiece(const QByteArray &tail)
{
    // (1 << 20) - 1 = 1048575 filler bytes put the tail's first byte at the last position of the
    // first 1 MiB piece. A multi-byte tail such as \xE2\x82\xAC is therefore split between the
    // first piece and the second.
    return QByteArray((1 << 20) - 1, 'a') + tail;
}
} // namespace

class TestDocumentFile : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Every file the tests make lives here and is removed with the test object.
    QTemporaryDir dir;

    // Writes bytes under name in the temporary folder and returns the full path; later rows
    // overwrite the same name.
    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        WriteFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    // Detection order is the byte-order mark first, then UTF-8 validity over the whole file, then
    // Windows-1252 as the fallback.
    void readsByMarkThenUtf8ThenWindows1252_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("text");
        // The three fixtures with a mark all hold this same text, with CR LF breaks.
        const QString unicode = QStringLiteral("Привет, Grüße ☺\r\nZweite Zeile\r\n");
        QTest::newRow("UTF-8 with mark")
            << Fixture("doc-utf8-bom.txt") << Encoding::Utf8Bom << unicode;
        QTest::newRow("UTF-16LE with mark")
            << Fixture("doc-utf16le-bom.txt") << Encoding::Utf16LE << unicode;
        QTest::newRow("UTF-16BE with mark")
            << Fixture("doc-utf16be-bom.txt") << Encoding::Utf16BE << unicode;
        QTest::newRow("UTF-8 without mark")
            << Fixture("doc-utf8-lf.txt") << Encoding::Utf8
            << QStringLiteral("Schöne Grüße aus Köln\nZweite Zeile\n");
        // Pure ASCII is valid UTF-8, so it never falls back to Windows-1252; an empty file is
        // UTF-8 too.
        QTest::newRow("plain ASCII is UTF-8")
            << QByteArray("Hallo\n") << Encoding::Utf8 << QStringLiteral("Hallo\n");
        QTest::newRow("empty") << QByteArray() << Encoding::Utf8 << QString();
        QTest::newRow("Windows-1252")
            << Fixture("doc-cp1252.txt") << Encoding::Windows1252
            << QStringLiteral("Grüße aus Köln – 10 €\r\nZweite Zeile\r\n");
        // A lead byte whose continuation is missing at the end of the file is not valid UTF-8, so
        // the whole file is read as Windows-1252, one character per byte.
        QTest::newRow("UTF-8 cut at the end")
            << QByteArray("Gr\xC3") << Encoding::Windows1252 << QStringLiteral("GrÃ");
        // Overlong and surrogate forms are refused as UTF-8 as well, even though their bits fit
        // the UTF-8 byte shapes.
        QTest::newRow("overlong form")
            << QByteArray("\xC0\xAF") << Encoding::Windows1252 << QStringLiteral("À¯");
        QTest::newRow("encoded surrogate")
            << QByteArray("\xED\xA0\x80") << Encoding::Windows1252 << QStringLiteral("í\u00A0€");
        // The first piece is valid UTF-8; the Windows-1252 byte comes after it.
        QTest::newRow("Windows-1252 after the first piece")
            << pastFirstPiece("\xE4") << Encoding::Windows1252
            << QString::fromLatin1(pastFirstPiece("\xE4"));
        // In the row before, 0xE4 closes the first piece as an unfinished lead byte, and only the
        // end of the file shows it is invalid; fromLatin1 serves there because 'a' and 0xE4 decode
        // alike in both encodings. In this row, the three bytes of the euro sign straddle the edge
        // and must be joined into one valid sequence.
        QTest::newRow("UTF-8 sequence across pieces")
            << pastFirstPiece("\xE2\x82\xAC") << Encoding::Utf8
            << QString::fromUtf8(pastFirstPiece("\xE2\x82\xAC"));
    }
    void readsByMarkThenUtf8ThenWindows1252()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(QString, text);
        // encodingOf, decode and read are held to the same answer on every row, so detection on
        // bytes in memory and on a file agree.
        QCOMPARE(DocumentFile::encodingOf(bytes), encoding);
        QCOMPARE(DocumentFile::decode(bytes), text);
        const DocumentFile::ReadResult read = DocumentFile::read(file("read.txt", bytes));
        QCOMPARE(read.status, DocumentFile::ReadStatus::Ok);
        QCOMPARE(read.encoding, encoding);
        QCOMPARE(read.text, text);
    }

    void readTellsLineBreaks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::newRow("CR LF") << Fixture("doc-cp1252.txt") << LineBreak::CrLf;
        QTest::newRow("LF") << Fixture("doc-utf8-lf.txt") << LineBreak::Lf;
        // Only the first break decides: the result is LF here, though a CR LF follows.
        QTest::newRow("mixed: the first counts") << QByteArray("eins\nzwei\r\n") << LineBreak::Lf;
        QTest::newRow("CR alone") << QByteArray("eins\rzwei") << LineBreak::Cr;
        // A CR at the very end, with nothing after it, counts as a lone CR.
        QTest::newRow("CR at the end") << QByteArray("eins\r") << LineBreak::Cr;
        // A file without one follows where it comes from.
        QTest::newRow("none, UTF-8") << QByteArray("Gr\xC3\xBC\xC3\x9F") << LineBreak::Lf;
        // With no break at all, Windows-1252 and UTF-8 with a mark get CR LF, while UTF-8 without
        // a mark gets LF.
        QTest::newRow("none, Windows-1252") << QByteArray("Gr\xFC\xDF") << LineBreak::CrLf;
        QTest::newRow("none, UTF-8 with mark") << QByteArray("\xEF\xBB\xBFx") << LineBreak::CrLf;
    }
    void readTellsLineBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(LineBreak, lineBreak);
        const DocumentFile::ReadResult read = DocumentFile::read(file("breaks.txt", bytes));
        QCOMPARE(read.status, DocumentFile::ReadStatus::Ok);
        QCOMPARE(read.lineBreak, lineBreak);
    }

    // Each row must come back byte for byte after a load and a save to another file, so the mark,
    // the encoding and the breaks all carry over.
    void openThenSaveGivesTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8, LF") << Fixture("doc-utf8-lf.txt");
        QTest::newRow("UTF-8, CR LF") << Fixture("doc-utf8-nobom.txt");
        QTest::newRow("UTF-8 with mark") << Fixture("doc-utf8-bom.txt");
        QTest::newRow("UTF-16LE") << Fixture("doc-utf16le-bom.txt");
        QTest::newRow("UTF-16BE") << Fixture("doc-utf16be-bom.txt");
        QTest::newRow("Windows-1252") << Fixture("doc-cp1252.txt");
        QTest::newRow("Windows-1252, LF") << QByteArray("Gr\xFC\xDF"
                                                        "e\nK\xF6ln\n");
        // Lone CRs and empty lines must be neither merged nor dropped.
        QTest::newRow("CR alone") << QByteArray("eins\rzwei\r");
        QTest::newRow("empty lines") << QByteArray("\n\n\na\n\n");
        // With three copies, the tails land at different offsets from the 1 MiB piece edges.
        QTest::newRow("large Windows-1252") << pastFirstPiece("\xE4\r\n").repeated(3);
        QTest::newRow("large UTF-8") << pastFirstPiece("\xF0\x9F\x98\x80\n").repeated(3);
    }
    void openThenSaveGivesTheSameBytes()
    {
        QFETCH(QByteArray, bytes);
        Document document;
        QCOMPARE(document.load(file("original.txt", bytes), false).status,
                 DocumentFile::ReadStatus::Ok);
        const QString saved = dir.filePath(QStringLiteral("saved.txt"));
        // The save goes to a new name, so the result is a fresh file compared with the source
        // bytes.
        QVERIFY(document.save(saved));
        QCOMPARE(FileContents(saved), bytes);
    }

    void binaryFileComesBackByteForByte()
    {
        const QByteArray bytes = Fixture("binary.bin");
        // The binary fixture is read as Windows-1252 with one character per byte. Writing that
        // text back must restore every byte.
        const auto read = DocumentFile::read(QStringLiteral(PARLORA_TEST_DATA "/binary.bin"));
        QCOMPARE(read.status, DocumentFile::ReadStatus::Ok);
        QCOMPARE(read.encoding, Encoding::Windows1252);
        QCOMPARE(read.text.size(), bytes.size());
        const QString path = dir.filePath(QStringLiteral("copy.bin"));
        QVERIFY(DocumentFile::write(path, read.text, read.encoding));
        QCOMPARE(FileContents(path), bytes);
    }

    void eachLineKeepsItsOwnBreak_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each line keeps the break it was read with when saved over its own file, so a mixed file
        // is not changed to the first kind.
        QTest::newRow("mixed") << QByteArray("eins\r\nzwei\ndrei\rvier");
        // A CR before a CR LF, and an LF before a final CR, must not be paired up differently on
        // the way back.
        QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb\n\r");
        // U+2029 in UTF-8 must come back as the same three bytes, not as a line break. The literal
        // is split because b is a hex digit.
        QTest::newRow("paragraph separator") << QByteArray("a\xE2\x80\xA9"
                                                           "b\nc");
        QTest::newRow("binary") << Fixture("binary.bin");
    }
    void eachLineKeepsItsOwnBreak()
    {
        QFETCH(QByteArray, bytes);
        Document document;
        QCOMPARE(document.load(file("mixed.txt", bytes), false).status,
                 DocumentFile::ReadStatus::Ok);
        QVERIFY(document.save(document.fileName()));
        QCOMPARE(FileContents(document.fileName()), bytes);
    }

    void editedLinesTakeTheFirstBreak()
    {
        Document document;
        document.load(file("edited.txt", "eins\r\nzwei\ndrei\rvier"), false);
        // Enter at the end of "zwei" and a pasted line: new breaks are the file's first kind;
        // the break after the edited line stays its own.
        QTextCursor cursor(document.textDocument()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        // Splitting "zwei" leaves its LF with the second half, so "neu" ends with LF and "zwei"
        // gets the file's first kind, CR LF.
        cursor.insertText(QStringLiteral("\nneu"));
        cursor.movePosition(QTextCursor::End);
        // "vier" had no break and now gets CR LF, as does "fünf"; "sechs" stays without one. The ü
        // is saved as UTF-8 because the file was read as UTF-8.
        cursor.insertText(QStringLiteral("\nfünf\nsechs"));
        QVERIFY(document.save(document.fileName()));
        QCOMPARE(FileContents(document.fileName()),
                 QByteArray("eins\r\nzwei\r\nneu\ndrei\rvier\r\nf\xC3\xBCnf\r\nsechs"));
    }

    void newDocumentIsUtf8WithLf()
    {
        Document document;
        // Both saves use the new document's form, UTF-8 without a mark and LF, so the CR LF in the
        // text set afterwards is written as LF.
        QVERIFY(document.save(dir.filePath(QStringLiteral("x.txt"))));
        document.setText(QStringLiteral("Grüße\r\nzweite\nZeile"));
        const QString path = dir.filePath(QStringLiteral("neu.txt"));
        QVERIFY(document.save(path));
        QCOMPARE(FileContents(path), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                "e\nzweite\nZeile"));
        // New, after a file was open: the new document's form again.
        document.load(file("cp.txt", Fixture("doc-cp1252.txt")), false);
        // clear resets the encoding and line break as well, not only the text and the name.
        document.clear();
        QCOMPARE(document.encoding(), Encoding::Utf8);
        QCOMPARE(document.lineBreak(), LineBreak::Lf);
    }

    void windows1252GainingAForeignCharacterBecomesUtf8_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<Encoding>("encoding");
        // € and ä exist in Windows-1252, so the file keeps that encoding.
        QTest::newRow("a character Windows-1252 has")
            << QStringLiteral("€ä") << Encoding::Windows1252;
        // ≠ and the emoji have no Windows-1252 byte, so the save switches the document to UTF-8,
        // and reading the file back yields the same text.
        QTest::newRow("one it lacks") << QStringLiteral("≠") << Encoding::Utf8;
        QTest::newRow("an emoji") << QStringLiteral("😀") << Encoding::Utf8;
    }
    void windows1252GainingAForeignCharacterBecomesUtf8()
    {
        QFETCH(QString, added);
        QFETCH(Encoding, encoding);
        Document document;
        document.load(file("alt.txt", "Gr\xFC\xDF"
                                      "e\r\n"),
                      false);
        QTextCursor cursor(document.textDocument());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(added);
        QVERIFY(document.save(document.fileName()));
        QCOMPARE(document.encoding(), encoding);
        const QString expected = QStringLiteral("Grüße\r\n") + added;
        // The expected bytes come from encode, in the encoding the document reports after saving.
        QCOMPARE(FileContents(document.fileName()), DocumentFile::encode(expected, encoding));
        QCOMPARE(DocumentFile::read(document.fileName()).text, expected);
    }

    void encodesWithTheMark_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << Encoding::Utf8 << QByteArray("\xC3\xA4\xE2\x82\xAC");
        QTest::newRow("UTF-8 with mark")
            << Encoding::Utf8Bom << QByteArray("\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC");
        // The length 6 is given because the UTF-16 bytes contain NULs, where a plain char literal
        // would be cut.
        QTest::newRow("UTF-16LE") << Encoding::Utf16LE << QByteArray("\xFF\xFE\xE4\x00\xAC\x20", 6);
        QTest::newRow("UTF-16BE") << Encoding::Utf16BE << QByteArray("\xFE\xFF\x00\xE4\x20\xAC", 6);
        // Windows-1252 has no mark: ä is 0xE4 and € is 0x80.
        QTest::newRow("Windows-1252") << Encoding::Windows1252 << QByteArray("\xE4\x80");
    }
    void encodesWithTheMark()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DocumentFile::encode(u"ä€", encoding), bytes);
        const QString path = dir.filePath(QStringLiteral("encoded.txt"));
        // write must put on disk exactly the bytes encode returns, mark included.
        QVERIFY(DocumentFile::write(path, u"ä€", encoding));
        QCOMPARE(FileContents(path), bytes);
    }

    void shorterTextReplacesLongerFile()
    {
        const QString path = dir.filePath(QStringLiteral("shrink.txt"));
        QVERIFY(DocumentFile::write(path, QString(1000, u'x'), Encoding::Utf8));
        // The result must be exactly four bytes long, with no x left over from the 1000-byte file.
        QVERIFY(DocumentFile::write(path, u"kurz", Encoding::Utf8));
        QCOMPARE(FileContents(path), QByteArray("kurz"));
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // A missing file in an existing folder is Missing with errorNumber 0. A missing folder, or
        // a folder given as the path, is Failed with a nonzero number.
        QTest::newRow("missing file, folder exists")
            << dir.filePath(QStringLiteral("nothing-here.txt"))
            << int(DocumentFile::ReadStatus::Missing);
        QTest::newRow("missing folder") << dir.filePath(QStringLiteral("no-folder/file.txt"))
                                        << int(DocumentFile::ReadStatus::Failed);
        QTest::newRow("a folder") << dir.path() << int(DocumentFile::ReadStatus::Failed);
    }
    void readFailures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const auto read = DocumentFile::read(path);
        QCOMPARE(int(read.status), status);
        QVERIFY(read.text.isEmpty());
        QCOMPARE(read.errorNumber != 0, read.status == DocumentFile::ReadStatus::Failed);
        // Reading never creates the missing file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nothing-here.txt"))));
    }

    void unopenableFileFails_data()
    {
        QTest::addColumn<QString>("path");
        // The file is made in the data function, so it exists when the rows run. A path below it
        // cannot be opened because plain.txt is not a folder.
        const QString plain = file("plain.txt", "x");
        QTest::newRow("a socket") << dir.filePath(QStringLiteral("socket"));
        QTest::newRow("below a plain file") << plain + QStringLiteral("/inside.txt");
    }
    void unopenableFileFails()
    {
        QFETCH(QString, path);
        // The socket is made in the test body for every row, so it exists while the read runs and
        // is removed at the end of the row.
        const SocketFile socket(dir.filePath(QStringLiteral("socket")));
        const auto read = DocumentFile::read(path);
        QCOMPARE(read.status, DocumentFile::ReadStatus::Failed);
        QVERIFY(read.errorNumber != 0);
        QVERIFY(!read.error.isEmpty());
        QVERIFY(read.text.isEmpty());
    }

    void pipesAndDevicesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe nobody writes")
            << SpecialFiles::MakeFifo(dir.filePath(QStringLiteral("pipe.txt"))) << "named pipe";
        QTest::newRow("a device") << SpecialFiles::MakeNullDevice(
                                         dir.filePath(QStringLiteral("null")))
                                  << "device";
        // /dev/zero has no end, so it must be refused before any reading.
        QTest::newRow("an endless device") << QStringLiteral("/dev/zero") << "device";
    }
    void pipesAndDevicesAreRefusedAtOnce()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        DocumentFile::ReadResult read;
        // A read that blocks waiting for someone to write to the pipe fails this check.
        QVERIFY2(
            SpecialFiles::ReturnsWithoutAWriter(path, [&] { read = DocumentFile::read(path); }),
            "the read waited for a writer");
        QCOMPARE(read.status, DocumentFile::ReadStatus::Failed);
        QVERIFY(read.errorNumber != 0);
        // The error must name the kind of file: named pipe or device.
        QVERIFY2(read.error.contains(reason), qPrintable(read.error));
        QVERIFY(read.text.isEmpty());
    }

    void failedSaveLeavesOldFileIntact_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("limit");
        QTest::newRow("file-size limit") << dir.filePath(QStringLiteral("old.txt")) << 4096;
        QTest::newRow("below a plain file")
            << dir.filePath(QStringLiteral("plain.txt/old.txt")) << 0;
    }
    void failedSaveLeavesOldFileIntact()
    {
        QFETCH(QString, path);
        QFETCH(int, limit);
        // plain.txt is a file, so the second row's path passes through a file as if it were a
        // folder.
        WriteFile(dir.filePath(QStringLiteral("plain.txt")), "x");
        if (limit > 0)
            WriteFile(path, "alter Text");
        Document document;
        // 100000 ä are 200000 bytes in UTF-8, the new document's encoding, far past the 4096-byte
        // limit.
        document.setText(QString(100000, u'ä'));
        QString error;
        {
            // The limit lasts only while small lives, so it is lifted before the old file is read
            // back.
            std::optional<FileSizeLimit> small;
            if (limit > 0)
                small.emplace(rlim_t(limit));
            QVERIFY(!document.save(path, &error));
        }
        QVERIFY(!error.isEmpty());
        QVERIFY(document.isModified());
        // A failed save takes no name.
        QVERIFY(document.fileName().isEmpty());
        if (limit > 0) {
            QCOMPARE(FileContents(path), QByteArray("alter Text"));
            // Nothing is left beside it.
            QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("old.txt*")}, QDir::Files),
                     QStringList{QStringLiteral("old.txt")});
        }
    }

    void documentTextKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<QString>("expected");
        // Blocks are joined with the given break; a trailing break leaves an empty last block, so
        // the text ends with the break.
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("\r\n")
                               << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("LF becomes CR LF")
            << QStringLiteral("a\nb") << QStringLiteral("\r\n") << QStringLiteral("a\r\nb");
        // The CR of each CR LF does not survive as a character, so only the chosen break appears.
        QTest::newRow("CR LF becomes LF")
            << QStringLiteral("a\r\nb\r\n") << QStringLiteral("\n") << QStringLiteral("a\nb\n");
        // U+00A0 must stay as it is, unlike QTextDocument::toPlainText, which turns it into a
        // plain space.
        QTest::newRow("no-break space")
            << QStringLiteral("10\u00A0€") << QStringLiteral("\r\n") << QStringLiteral("10\u00A0€");
        QTest::newRow("tab and NUL") << QStringLiteral("a\tb") + QChar(0) << QStringLiteral("\n")
                                     << QStringLiteral("a\tb") + QChar(0);
    }
    void documentTextKeepsEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, lineBreak);
        QFETCH(QString, expected);
        QTextDocument document;
        document.setPlainText(text);
        QCOMPARE(DocumentFile::text(document, lineBreak), expected);
    }

    void characterCountTakesLineBreaksAsTwo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("one line") << QStringLiteral("Hallo") << qint64(5);
        // Every break counts as two whatever its form, so "Hallo\nWelt" is 5 + 2 + 4 = 11.
        QTest::newRow("two lines") << QStringLiteral("Hallo\r\nWelt") << qint64(11);
        QTest::newRow("LF counts two as well") << QStringLiteral("Hallo\nWelt") << qint64(11);
        QTest::newRow("trailing break") << QStringLiteral("a\r\n") << qint64(3);
        QTest::newRow("only breaks") << QStringLiteral("\r\n\r\n\r\n") << qint64(6);
        // Counting is in UTF-16 units, and the emoji is a surrogate pair, so it counts 2.
        QTest::newRow("surrogate pair") << QStringLiteral("😀") << qint64(2);
    }
    void characterCountTakesLineBreaksAsTwo()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        Document document;
        document.setText(text);
        QCOMPARE(document.characterCount(), count);
        // text() uses CR LF breaks, so its length equals the count.
        QCOMPARE(qint64(document.text().size()), count);
    }
};

QTEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
