// Document files: code page choice, byte-order marks, atomic saves, the character count.
#include "document/Document.h"
#include "document/DocumentFile.h"
#include "platform/CodePage.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <unistd.h>

namespace
{
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(PARLORA_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

class TestDocumentFile : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    QTemporaryDir dir;

private Q_SLOTS:
    void decodesByByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString unicode = QStringLiteral("Привет, Grüße ☺\r\nZweite Zeile\r\n");
        QTest::newRow("Windows-1252")
            << fixture("doc-cp1252.txt")
            << QStringLiteral("Grüße aus Köln – 10 €\r\nZweite Zeile\r\n");
        QTest::newRow("UTF-8 with mark") << fixture("doc-utf8-bom.txt") << unicode;
        QTest::newRow("UTF-16LE with mark") << fixture("doc-utf16le-bom.txt") << unicode;
        QTest::newRow("UTF-16BE with mark") << fixture("doc-utf16be-bom.txt") << unicode;
        // Without a mark the bytes are Windows-1252, whatever they look like.
        QTest::newRow("UTF-8 without mark")
            << fixture("doc-utf8-nobom.txt") << QStringLiteral("GrÃ¼ÃŸe\r\n");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decodesByByteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DocumentFile::decode(bytes), text);
    }

    void readTellsEncodingAndLineBreaks_data()
    {
        using DocumentFile::Encoding;
        using DocumentFile::LineBreak;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::newRow("Windows-1252, CR LF")
            << fixture("doc-cp1252.txt") << Encoding::Windows1252 << LineBreak::CrLf;
        QTest::newRow("UTF-8 mark")
            << fixture("doc-utf8-bom.txt") << Encoding::Utf8Bom << LineBreak::CrLf;
        QTest::newRow("UTF-16LE mark")
            << fixture("doc-utf16le-bom.txt") << Encoding::Utf16LE << LineBreak::CrLf;
        QTest::newRow("UTF-16BE mark")
            << fixture("doc-utf16be-bom.txt") << Encoding::Utf16BE << LineBreak::CrLf;
        QTest::newRow("LF") << QByteArray("eins\nzwei\r\n") << Encoding::Windows1252
                            << LineBreak::Lf;
        QTest::newRow("CR alone") << QByteArray("eins\rzwei") << Encoding::Windows1252
                                  << LineBreak::Cr;
        QTest::newRow("CR at the end")
            << QByteArray("eins\r") << Encoding::Windows1252 << LineBreak::Cr;
        QTest::newRow("no line break")
            << QByteArray("eins") << Encoding::Windows1252 << LineBreak::CrLf;
    }
    void readTellsEncodingAndLineBreaks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(DocumentFile::Encoding, encoding);
        QFETCH(DocumentFile::LineBreak, lineBreak);
        const QString path = dir.filePath(QStringLiteral("breaks.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const DocumentFile::ReadResult read = DocumentFile::read(path);
        QCOMPARE(read.status, DocumentFile::ReadStatus::Ok);
        QCOMPARE(read.encoding, encoding);
        QCOMPARE(read.lineBreak, lineBreak);
    }

    void savesInWindows1252OnlyWhenNothingIsLost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Windows-1252") << QStringLiteral("Grüße aus Köln – 10 €\r\nZweite Zeile\r\n")
                                      << fixture("doc-cp1252.txt");
        QTest::newRow("Cyrillic") << QStringLiteral("Привет, Grüße ☺\r\nZweite Zeile\r\n")
                                  << fixture("doc-utf8-bom.txt");
        QTest::newRow("one character outside")
            << QStringLiteral("€ ≠ $") << QByteArray("\xEF\xBB\xBF\xE2\x82\xAC \xE2\x89\xA0 $");
        QTest::newRow("emoji") << QStringLiteral("a😀")
                               << QByteArray("\xEF\xBB\xBF"
                                             "a\xF0\x9F\x98\x80");
        QTest::newRow("empty") << QString() << QByteArray();
        // Large files move in pieces of 1 MiB; a pair must not be cut between two.
        const QString straddling = QString((1 << 20) - 1, u'a') + QStringLiteral("😀b");
        QTest::newRow("pair across pieces")
            << straddling << QByteArray("\xEF\xBB\xBF") + straddling.toUtf8();
        QString large;
        for (int i = 0; i < 300000; ++i)
            large += QStringLiteral("Grüße €\r\n");
        QTest::newRow("several pieces") << large << CodePage::encode(large);
    }
    void savesInWindows1252OnlyWhenNothingIsLost()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(DocumentFile::encode(text), bytes);
        const QString path = dir.filePath(QStringLiteral("encoded.txt"));
        QVERIFY(DocumentFile::write(path, text));
        QCOMPARE(contents(path), bytes);
        const auto read = DocumentFile::read(path);
        QCOMPARE(read.status, DocumentFile::ReadStatus::Ok);
        QCOMPARE(read.text, text);
    }

    void binaryFileComesBackByteForByte()
    {
        const QByteArray bytes = fixture("binary.bin");
        const QString path = dir.filePath(QStringLiteral("copy.bin"));
        const auto read = DocumentFile::read(QStringLiteral(PARLORA_TEST_DATA "/binary.bin"));
        QCOMPARE(read.status, DocumentFile::ReadStatus::Ok);
        QCOMPARE(read.text.size(), bytes.size());
        QVERIFY(DocumentFile::write(path, read.text));
        QCOMPARE(contents(path), bytes);
    }

    void shorterTextReplacesLongerFile()
    {
        const QString path = dir.filePath(QStringLiteral("shrink.txt"));
        QVERIFY(DocumentFile::write(path, QString(1000, u'x')));
        QVERIFY(DocumentFile::write(path, QStringLiteral("kurz")));
        QCOMPARE(contents(path), QByteArray("kurz"));
    }

    void readFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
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
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nothing-here.txt"))));
    }

    void unreadableFileFails()
    {
        if (geteuid() == 0)
            QSKIP("root reads every file");
        const QString path = dir.filePath(QStringLiteral("secret.txt"));
        QVERIFY(DocumentFile::write(path, QStringLiteral("geheim")));
        QFile::setPermissions(path, QFileDevice::Permissions());
        const auto read = DocumentFile::read(path);
        QCOMPARE(read.status, DocumentFile::ReadStatus::Failed);
        QVERIFY(!read.error.isEmpty());
    }

    void failedSaveLeavesOldFileIntact()
    {
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir locked;
        const QString path = locked.filePath(QStringLiteral("old.txt"));
        QVERIFY(DocumentFile::write(path, QStringLiteral("alter Text")));
        QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString error;
        QVERIFY(!DocumentFile::write(path, QStringLiteral("neu"), &error));
        QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
        QVERIFY(!error.isEmpty());
        QCOMPARE(contents(path), QByteArray("alter Text"));
    }

    void saveIntoMissingFolderFails()
    {
        QString error;
        QVERIFY(!DocumentFile::write(dir.filePath(QStringLiteral("no-folder/x.txt")),
                                     QStringLiteral("x"), &error));
        QVERIFY(!error.isEmpty());
    }

    void documentTextKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("LF becomes CR LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("no-break space")
            << QStringLiteral("10\u00A0€") << QStringLiteral("10\u00A0€");
        QTest::newRow("tab and NUL")
            << QStringLiteral("a\tb") + QChar(0) << QStringLiteral("a\tb") + QChar(0);
    }
    void documentTextKeepsEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QTextDocument document;
        document.setPlainText(text);
        QCOMPARE(DocumentFile::text(document), expected);
    }

    void characterCountTakesLineBreaksAsTwo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("one line") << QStringLiteral("Hallo") << qint64(5);
        QTest::newRow("two lines") << QStringLiteral("Hallo\r\nWelt") << qint64(11);
        QTest::newRow("trailing break") << QStringLiteral("a\r\n") << qint64(3);
        QTest::newRow("only breaks") << QStringLiteral("\r\n\r\n\r\n") << qint64(6);
        QTest::newRow("surrogate pair") << QStringLiteral("😀") << qint64(2);
    }
    void characterCountTakesLineBreaksAsTwo()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        Document document;
        document.setText(text);
        QCOMPARE(document.characterCount(), count);
        QCOMPARE(qint64(document.text().size()), count);
    }
};

QTEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
