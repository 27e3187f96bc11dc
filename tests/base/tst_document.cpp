// The document: its modified state, and what loading and saving do to it.
#include "document/Document.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

class TestDocument : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Writes raw bytes into the temporary folder, replacing any earlier file of that name, and
    // aborts the run if that fails.
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) < 0)
            qFatal("cannot write %s", name);
        return path;
    }

private Q_SLOTS:
    void editsMarkModifiedUntilClean()
    {
        Document document;
        QSignalSpy modified(&document, &Document::modifiedChanged);
        QSignalSpy changed(&document, &Document::changed);
        QVERIFY(!document.isModified());

        QTextCursor(document.textDocument()).insertText(QStringLiteral("Hallo"));
        QVERIFY(document.isModified());
        QTextCursor(document.textDocument()).insertText(QStringLiteral("!"));
        QCOMPARE(modified.count(), 1); // only the change of state is signalled
        QCOMPARE(changed.count(), 2);  // every edit is

        // markClean flips the state back, so the second modifiedChanged carries false.
        document.markClean();
        QVERIFY(!document.isModified());
        QCOMPARE(modified.count(), 2);
        QCOMPARE(modified.last().at(0).toBool(), false);
        // Setting an empty text on an empty document is no change.
        Document empty;
        empty.setText(QString());
        QVERIFY(!empty.isModified());
    }

    void loadTakesTextNameAndForm()
    {
        // The literal is split so the e after \xDF is not read as a hex digit. \xFC\xDF is not
        // valid UTF-8, so the file is read as Windows-1252.
        const QString path = write("brief.txt", "Gr\xFC\xDF"
                                                "e\nZeile");
        Document document;
        document.setText(QStringLiteral("vorher"));
        // Loading replaces the earlier text "vorher" and leaves the document unmodified.
        const DocumentFile::ReadResult read = document.load(path, false);
        QCOMPARE(read.status, DocumentFile::ReadStatus::Ok);
        // text() gives a CR LF break even though the file has LF, while lineBreak still reports
        // the file's LF.
        QCOMPARE(document.text(), QStringLiteral("Grüße\r\nZeile"));
        QCOMPARE(document.fileName(), path);
        QCOMPARE(document.encoding(), DocumentFile::Encoding::Windows1252);
        QCOMPARE(document.lineBreak(), DocumentFile::LineBreak::Lf);
        QVERIFY(!document.isModified());
    }

    void missingFile_data()
    {
        QTest::addColumn<bool>("missingIsEmpty");
        QTest::newRow("an empty document") << true;
        QTest::newRow("a failure") << false;
    }
    void missingFile()
    {
        QFETCH(bool, missingIsEmpty);
        const QString path = dir.filePath(QStringLiteral("neu.txt"));
        Document document;
        document.setText(QStringLiteral("Entwurf"));
        // With missingIsEmpty, a missing file yields an empty, unmodified document that already
        // carries the path. Without it, the draft and its modified state stay and no name is
        // taken. Neither way creates the file.
        const DocumentFile::ReadResult read = document.load(path, missingIsEmpty);
        QCOMPARE(read.status, DocumentFile::ReadStatus::Missing);
        QCOMPARE(document.text(), missingIsEmpty ? QString() : QStringLiteral("Entwurf"));
        QCOMPARE(document.fileName(), missingIsEmpty ? path : QString());
        QCOMPARE(document.isModified(), !missingIsEmpty);
        QVERIFY(!QFile::exists(path));
    }

    void failedLoadKeepsEverything()
    {
        const QString path = write("alt.txt", "alt");
        Document document;
        QVERIFY(document.load(path, false).status == DocumentFile::ReadStatus::Ok);
        QTextCursor(document.textDocument()).insertText(QStringLiteral("neu "));
        // A folder cannot be read even with missingIsEmpty, so the failure leaves the edited text,
        // the name and the modified state as they were.
        const DocumentFile::ReadResult read = document.load(dir.path(), true);
        QCOMPARE(read.status, DocumentFile::ReadStatus::Failed);
        // The edit went in at the start, before "alt".
        QCOMPARE(document.text(), QStringLiteral("neu alt"));
        QCOMPARE(document.fileName(), path);
        QVERIFY(document.isModified());
    }

    void saveTakesTheNameAndCleans()
    {
        Document document;
        document.setText(QStringLiteral("Text"));
        const QString path = dir.filePath(QStringLiteral("gesichert.txt"));
        QVERIFY(document.save(path));
        QCOMPARE(document.fileName(), path);
        QVERIFY(!document.isModified());

        document.setText(QStringLiteral("mehr"));
        QString error;
        // Saving into a folder that does not exist fails with a message and keeps the earlier name
        // and the modified state.
        QVERIFY(!document.save(dir.filePath(QStringLiteral("fehlt/x.txt")), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(document.fileName(), path);
        QVERIFY(document.isModified());
    }

    void clearForgetsTheFile()
    {
        Document document;
        // Saving the empty document gives it a file name, so clear has a name to drop.
        QVERIFY(document.save(dir.filePath(QStringLiteral("x.txt"))));
        document.setText(QStringLiteral("abc"));
        document.clear();
        QVERIFY(document.text().isEmpty());
        QVERIFY(document.fileName().isEmpty());
        QVERIFY(!document.isModified());
        QCOMPARE(document.characterCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
