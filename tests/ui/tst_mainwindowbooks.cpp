// Books in the main window: Open, the command line and a drop read them on a thread of their
// own; the book opens unmodified with its title, language and voices, and is never written
// into; a failure or a cancel keeps the document as it was; Go to chapter moves the caret.
#include "BookFixtures.h"
#include "dialogs/ChapterDialog.h"
#include "dialogs/ImportProgressDialog.h"
#include "mainwindow/BookCommands.h"
#include "MainWindowHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

using namespace BookFixtures;

namespace
{

// Two chapter files and a table of contents; the second link points at anchor z inside b.xhtml, so
// chapter two starts at "Zwei" rather than at "Noch eins." at the top of that file.
QByteArray book()
{
    const QByteArray nav = Xhtml("<nav epub:type=\"toc\"><ol><li><a href=\"a.xhtml\">Erstes</a>"
                                 "</li><li><a href=\"b.xhtml#z\">Zweites</a></li></ol></nav>");
    return Epub({{QStringLiteral("a.xhtml"), Xhtml("<h1>Eins</h1><p>Am Anfang.</p>")},
                 {QStringLiteral("b.xhtml"), Xhtml("<p>Noch eins.</p><h1 id=\"z\">Zwei</h1>"
                                                   "<p>Das Ende.</p>")}},
                nav, "<dc:title>Ein Buch</dc:title><dc:language>en-GB</dc:language>");
}

// Returns an empty array when the file cannot be opened, so a comparison with the expected bytes
// fails instead of crashing.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestMainWindowBooks : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    // Books and saved text files go into this folder, which is deleted with the test object.
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }
    // QTRY_VERIFY keeps the event loop running while it polls, so results queued by the import
    // thread are delivered; it gives up after 20 seconds.
    static void waitForImport(MainWindow &form)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!form.books().importJob().running(), 20000);
    }
    static QPlainTextEdit *doc(MainWindowHarness &h) { return h.child<QPlainTextEdit>("Doc"); }
    // A document the user typed and has not saved.
    static void typeSomething(MainWindowHarness &h)
    {
        QTest::keyClicks(doc(h), "Mein Text");
        QVERIFY(h.window->document().isModified());
    }

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
    }

    void openReadsTheBookAsItsText()
    {
        Write(path("buch.epub"), book());
        MainWindowHarness h(env, settings);
        auto &form = h.load();
        h.prompts.answerOpen(path("buch.epub"));
        form.openDocument();
        QVERIFY(doc(h)->isReadOnly()); // while it is read
        waitForImport(form);
        QVERIFY(!doc(h)->isReadOnly());
        // Each heading and paragraph becomes its own paragraph, separated by a blank line in CRLF
        // form.
        QCOMPARE(form.document().text(),
                 QStringLiteral(
                     "Eins\r\n\r\nAm Anfang.\r\n\r\nNoch eins.\r\n\r\nZwei\r\n\r\nDas Ende."));
        QVERIFY(!form.document().isModified());
        QCOMPARE(form.windowTitle(), QStringLiteral("Ein Buch - Parlora"));
        // The document takes no file name from the book, so a later Save cannot target the book
        // file.
        QVERIFY(form.document().fileName().isEmpty());
        auto *language = h.child<QLabel>("lblBookLanguage");
        QVERIFY(language->isVisibleTo(&form));
        QVERIFY2(language->text().startsWith(QStringLiteral("Sprache des Buchs: ")),
                 qPrintable(language->text()));
        QVERIFY(h.action("mnuGoToChapter")->isEnabled());
        QVERIFY(h.action("mnuExportChapters")->isEnabled());

        // An edit marks it as any text; a new document forgets the book.
        QTest::keyClicks(doc(h), "x");
        QCOMPARE(form.windowTitle(), QStringLiteral("Ein Buch - Parlora*"));
        // New asks whether to save the typed change; No discards it and the book's title, language
        // label and chapter commands go with it.
        h.prompts.answerMessage(Prompts::No);
        form.newDocument();
        QCOMPARE(form.windowTitle(), QStringLiteral("Parlora"));
        QVERIFY(!language->isVisibleTo(&form));
        QVERIFY(!h.action("mnuGoToChapter")->isEnabled());
    }

    void saveAsksForATextFileAndNeverWritesIntoTheBook()
    {
        const QByteArray bytes = book();
        Write(path("buch.epub"), bytes);
        MainWindowHarness h(env, settings);
        // Passing a path to load() stands for a file named on the command line.
        auto &form = h.load(path("buch.epub")); // from the command line
        waitForImport(form);
        QVERIFY(form.document().text().startsWith(QStringLiteral("Eins")));

        // Save asks for a name, offering a text file beside the book; the book itself is
        // refused with a message, and stays as it was.
        h.prompts.answerSave(path("buch.epub"));
        h.prompts.answerMessage(Prompts::Ok);
        QVERIFY(!form.saveDocument());
        const auto asked = h.prompts.takeAsked();
        // The save dialog proposes the book's name with .txt in the same folder; the second prompt
        // is the refusal.
        QCOMPARE(asked[0].initialPath, path("buch.txt"));
        QVERIFY(asked[1].text.startsWith(h.text("SaveFile_book")));
        QCOMPARE(contents(path("buch.epub")), bytes);

        h.prompts.answerSave(path("buch.txt"));
        QVERIFY(form.saveDocument());
        // The file holds LF line ends even though the document text reports CRLF.
        QVERIFY(contents(path("buch.txt")).startsWith("Eins\n\nAm Anfang."));
        QCOMPARE(form.document().fileName(), path("buch.txt"));
        QCOMPARE(contents(path("buch.epub")), bytes);
    }

    void failureKeepsTheDocumentAndNamesFileAndCause_data()
    {
        // Each row pairs the file's bytes with the lookup key of the message expected first in the
        // warning.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("key");
        // The first 100 bytes of a valid book stand for a damaged file.
        QTest::newRow("damaged") << book().left(100) << "Import_damaged";
        QTest::newRow("password pdf")
            << Pdf({PdfPage{{{72, 100, "x"}}}}, {}, {}, "pw") << "Import_password";
        QTest::newRow("scan") << Pdf({PdfPage{{}, true}}) << "Import_notextlayer";
    }
    // Open runs four prompts in order: the save-changes question, the save dialog, the open
    // dialog, then the warning about the failed import.
    void failureKeepsTheDocumentAndNamesFileAndCause()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, key);
        Write(path("kaputt.epub"), bytes);
        MainWindowHarness h(env, settings);
        auto &form = h.load();
        typeSomething(h);
        const QString before = form.document().text();
        h.prompts.answerMessage(Prompts::Yes); // save the changes first? (Open asks)
        h.prompts.answerSave(path("mein.txt"));
        h.prompts.answerOpen(path("kaputt.epub"));
        h.prompts.answerMessage(Prompts::Ok);
        form.openDocument();
        waitForImport(form);
        const auto asked = h.prompts.asked();
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked[3].icon, Prompts::Warning);
        // The warning is the cause text, a blank line, then the full path of the file that failed.
        QVERIFY2(
            asked[3].text.startsWith(h.text(key) + QStringLiteral("\n\n") + path("kaputt.epub")),
            qPrintable(asked[3].text));
        QCOMPARE(form.document().text(), before);
        // The name is mein.txt because the changes were saved before the import began; the title
        // has no asterisk for the same reason.
        QCOMPARE(form.document().fileName(), path("mein.txt"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Parlora"));
        QVERIFY(!doc(h)->isReadOnly());
    }

    void cancelKeepsTheDocument()
    {
        QList<PdfPage> pages;
        // Two hundred pages keep the import running long enough for the cancel click to reach it.
        for (int i = 0; i < 200; ++i)
            pages.append(PdfPage{{{72, 100, "Eine Seite von vielen."}}});
        Write(path("lang.pdf"), Pdf(pages));
        MainWindowHarness h(env, settings);
        auto &form = h.load();
        form.document().setText(QStringLiteral("Bleibt."));
        form.openFile(path("lang.pdf"));
        // The progress dialog is a child of the main window, so it can be found while the import
        // runs.
        auto *progress = form.findChild<ImportProgressDialog *>();
        QVERIFY(progress);
        QTest::mouseClick(progress->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
        waitForImport(form);
        QCOMPARE(form.document().text(), QStringLiteral("Bleibt."));
        QCOMPARE(h.child<QStatusBar>("StatusBar1")->currentMessage(), h.text("Import_cancelled"));
        // A cancel reports only in the status bar and raises no prompt of any kind.
        QVERIFY(h.prompts.asked().isEmpty());
    }

    void droppedFileOpens()
    {
        Write(path("buch.epub"), book());
        MainWindowHarness h(env, settings);
        auto &form = h.load();
        form.show();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("buch.epub"))});
        // A plain text edit takes drag and drop events on its viewport, so the events go there
        // rather than to the edit itself.
        QWidget *target = doc(h)->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // The drop is only delivered after the enter event has been accepted.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        // The import runs on its own thread, so the text is polled for rather than read at once.
        QTRY_VERIFY(form.document().text().startsWith(QStringLiteral("Eins")));
        waitForImport(form);
        // Dropped text is the text box's as ever.
        QMimeData words;
        words.setText(QStringLiteral("Wort"));
        // Only the enter event is sent; plain text on the clipboard must not start an import or
        // change the book's text.
        QDragEnterEvent text(QPoint(5, 5), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &text);
        QVERIFY(form.document().text().startsWith(QStringLiteral("Eins")));
    }

    void voicesOfTheBooksLanguageComeFirstWithoutChangingTheChoice()
    {
        Write(path("buch.epub"), book());
        MainWindowHarness h(env, settings);
        auto &form = h.load();
        auto *voices = h.child<QComboBox>("Combo2");
        const QStringList before{"Anna", "Bernd", "Clara", "David"};
        QCOMPARE(voices->currentText(), QStringLiteral("Anna"));
        form.openFile(path("buch.epub"));
        waitForImport(form);
        QStringList listed;
        for (int i = 0; i < voices->count(); ++i)
            listed << voices->itemText(i);
        // Clara and David, placed first here, are the voices of the book's language; the rest keep
        // their order after them.
        QCOMPARE(listed, (QStringList{"Clara", "David", "Anna", "Bernd"}));
        QCOMPARE(voices->currentText(), QStringLiteral("Anna"));
        // The stored choice means the same voice once the book is gone.
        form.close(); // the states are stored at the close
        // The stored index 0 is Anna's place in the unsorted list, not her index 2 in the
        // reordered one, so the same voice returns once the book is gone.
        QCOMPARE(settings.read("controls", "Combo2", {}), QStringLiteral("0"));
    }

    void goToChapterMovesTheCaret()
    {
        Write(path("buch.epub"), book());
        MainWindowHarness h(env, settings);
        auto &form = h.load();
        form.openFile(path("buch.epub"));
        waitForImport(form);
        // The dialog lists the chapters; the second one chosen.
        QStringList listed;
        // goToChapter() blocks in a modal loop, so the dialog is inspected and accepted from a
        // timer that fires inside that loop.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<ChapterDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *list = dialog->findChild<QListWidget *>("lstChapters");
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // Row 1 is "Zweites", whose target is anchor z, so the caret lands on "Zwei".
            list->setCurrentRow(1);
            dialog->accept();
        });
        form.goToChapter();
        QCOMPARE(listed, (QStringList{"Erstes", "Zweites"}));
        const QTextCursor caret = doc(h)->textCursor();
        QCOMPARE(form.document().textDocument()->toPlainText().mid(caret.position(), 4),
                 QStringLiteral("Zwei"));
        // Chapters follow the edits before them.
        QTextCursor start(form.document().textDocument());
        const int chapter = caret.position();
        start.insertText(QStringLiteral("Vorab. "));
        // "Vorab. " is seven characters, so the stored chapter position moves from chapter to
        // chapter + 7.
        QCOMPARE(form.document().chapters().at(1).position, chapter + 7);
    }
};

QTEST_MAIN(TestMainWindowBooks)
#include "tst_mainwindowbooks.moc"
