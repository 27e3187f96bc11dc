// New, Open, Save, Save As, the modified marker and the character count.
#include "Form1Harness.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>

namespace
{
// Title of an unmodified document; kModified adds the asterisk that marks unsaved changes.
// Question and report prompts are expected to carry the unmarked title even while the document is
// modified.
const QString kClean = QStringLiteral("Parlora");
const QString kModified = QStringLiteral("Parlora*");
// Filter the Save dialogs must receive: description and pattern pairs joined by '|', text files
// first, then all files.
const QString kFilter = QStringLiteral("Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*");
// Open offers every kind of document it reads, all of them first.
const QString kOpenFilter = QStringLiteral(
    "Alle lesbaren Dokumente (*.txt *.epub *.pdf *.html *.htm *.xhtml *.docx *.odt *.fb2 "
    "*.fb2.zip *.md *.markdown)|*.txt;*.epub;*.pdf;*.html;*.htm;*.xhtml;*.docx;*.odt;*.fb2;"
    "*.fb2.zip;*.md;*.markdown|Textdateien (*.txt)|*.txt|EPUB-Bücher (*.epub)|*.epub|"
    "PDF-Dokumente (*.pdf)|*.pdf|Webseiten (*.html *.htm *.xhtml)|*.html;*.htm;*.xhtml|"
    "Word-Dokumente (*.docx)|*.docx|OpenDocument-Texte (*.odt)|*.odt|FictionBook-Bücher (*.fb2 "
    "*.fb2.zip)|*.fb2;*.fb2.zip|Markdown-Texte (*.md *.markdown)|*.md;*.markdown|"
    "Alle Dateien (*.*)|*.*");

// Reads a file from the test data folder and aborts the whole run if it is missing, so no row ever
// runs against an empty array by accident.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(PARLORA_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Returns "<missing>" for an unreadable file, so an expected empty file (the "empty" row of
// savedBytes) cannot pass when the file was never written.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncates before writing and aborts on a short write, so a longer file left by an earlier test
// never leaves stale bytes behind.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
} // namespace

// Each test builds its own Form1Harness. The environment, the settings and the temporary folder
// live for the whole class and are shared by every test.
class TestForm1Document : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    // One folder for all tests, so tests that need a fresh target remove it first and the others
    // overwrite their files.
    QTemporaryDir dir;

    QPlainTextEdit *doc(Form1Harness &h) { return h.child<QPlainTextEdit>("Doc"); }
    QString status(Form1Harness &h) { return h.child<QStatusBar>("StatusBar1")->currentMessage(); }
    QString path(const char *name) { return dir.filePath(QString::fromUtf8(name)); }

private Q_SLOTS:
    // Runs before every test function and every data row, so no stored setting carries over
    // between them.
    void init() { settings.deleteAll(); }

    // "Hallo" (5) plus Return stored as CR LF (2) plus "Welt" (4) gives the count of 11 checked
    // below.
    void typingMarksAndCounts()
    {
        Form1Harness h(env, settings);
        auto &form = h.load();
        QCOMPARE(form.windowTitle(), kClean);
        QTest::keyClicks(doc(h), "Hallo");
        QTest::keyClick(doc(h), Qt::Key_Return);
        QTest::keyClicks(doc(h), "Welt");
        QCOMPARE(form.windowTitle(), kModified);
        QCOMPARE(status(h), QStringLiteral("Zeichen: 11"));
        QCOMPARE(form.document().text(), QStringLiteral("Hallo\r\nWelt"));
    }

    // Each %s in the language entry becomes the count, so "%s von %s" with text "abc" shows "3 von
    // 3". "%S" is left as it is, and a missing key gives an empty status.
    void countFollowsTheLanguageText_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("twice") << QByteArray("StatusBar_CharCount=%s von %s") << "3 von 3";
        QTest::newRow("without %s") << QByteArray("StatusBar_CharCount=Text") << "Text";
        QTest::newRow("other case") << QByteArray("StatusBar_CharCount=%S: %s") << "%S: 3";
        QTest::newRow("missing key") << QByteArray() << "";
    }
    void countFollowsTheLanguageText()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, shown);
        // For the "missing key" row this writes only the section header and an empty line.
        env.writeFile(QStringLiteral("resources/zaehlung.ini"), "[language]\r\n" + entry + "\r\n");
        Form1Harness h(env, settings);
        auto &form = h.load();
        // The language is switched after loading, so the count shown after setText must come from
        // the new language file.
        h.texts.SetCurrentLanguage(QStringLiteral("zaehlung"));
        form.document().setText(QStringLiteral("abc"));
        QCOMPARE(status(h), shown);
    }

    void newOnCleanDocumentAsksNothing()
    {
        Form1Harness h(env, settings);
        auto &form = h.load(QStringLiteral("*SPEAK*x"));
        // Marking the loaded text clean is what lets New go ahead without any question.
        form.document().markClean();
        form.NewFile();
        QVERIFY(form.document().text().isEmpty());
        QVERIFY(h.prompts.asked().isEmpty());
    }

    // Closing, Exit, New and Open ask before a modified document goes.
    void askBeforeDroppingText_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs"); // save dialog answer after Yes; "-" for none
        QTest::addColumn<bool>("goesOn");
        const QString none = QStringLiteral("-");
        // Four commands times five answers gives twenty rows. Only "No" and "Yes and saved" let
        // the text go; a cancelled save dialog or a failed save stops the command.
        for (const char *command : {"new", "open", "close", "exit"}) {
            const QByteArray c(command);
            QTest::newRow(c + ", No")
                << QString::fromLatin1(command) << int(Prompts::No) << none << true;
            QTest::newRow(c + ", Cancel")
                << QString::fromLatin1(command) << int(Prompts::Cancel) << none << false;
            QTest::newRow(c + ", Yes and saved")
                << QString::fromLatin1(command) << int(Prompts::Yes) << "gesichert.txt" << true;
            QTest::newRow(c + ", Yes, save cancelled")
                << QString::fromLatin1(command) << int(Prompts::Yes) << "" << false;
            QTest::newRow(c + ", Yes, save failed")
                << QString::fromLatin1(command) << int(Prompts::Yes) << "fehlt/x.txt" << false;
        }
    }
    void askBeforeDroppingText()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, goesOn);
        const QString opened = path("geoeffnet.txt");
        writeFile(opened, "anderer Text");
        // "-" scripts no save dialog, "" scripts a cancelled one, and anything else is a real
        // name. A real target is removed first so the later contents check sees only what the save
        // wrote.
        const bool realTarget = saveAs != u"-" && !saveAs.isEmpty();
        const QString target = realTarget ? dir.filePath(saveAs) : saveAs;
        if (realTarget)
            QFile::remove(target);

        Form1Harness h(env, settings);
        auto &form = h.load();
        // Shown so that close() and the isVisible check below act on a real window.
        form.show();
        QTest::keyClicks(doc(h), "Entwurf");
        // Answers are queued in the order the dialogs appear: the save question, then the save
        // dialog, then the failure report, then the Open dialog.
        h.prompts.answerMessage(Prompts::Button(answer));
        if (saveAs != u"-")
            h.prompts.answerSave(target);
        if (saveAs.startsWith(u"fehlt"))
            h.prompts.answerMessage(Prompts::Ok); // the failed save is reported
        // The Open dialog is reached only once the old text may be dropped.
        if (command == u"open" && goesOn)
            h.prompts.answerOpen(opened);

        // close() reports whether the window accepted closing. The menu exit is observed through
        // the exits the launcher records.
        bool closed = false;
        if (command == u"new")
            form.NewFile();
        else if (command == u"open")
            form.OpenFile();
        else if (command == u"close")
            closed = form.close();
        else
            h.action("mnuClose")->trigger();

        // Zero left over proves that every scripted dialog was actually shown.
        QCOMPARE(h.prompts.pending(), 0);
        const auto asked = h.prompts.asked();
        QCOMPARE(asked.first().text, h.text(QStringLiteral("NewFile_save")));
        QCOMPARE(asked.first().icon, Prompts::Question);
        QCOMPARE(asked.first().title, kClean);
        QCOMPARE(asked.first().buttons, Prompts::Yes | Prompts::No | Prompts::Cancel);
        // The failure report may carry more lines, so only its first line is compared.
        if (saveAs.startsWith(u"fehlt"))
            QCOMPARE(asked.last().text.section(u'\n', 0, 0),
                     h.text(QStringLiteral("SaveFile_failed")));
        if (realTarget && !saveAs.startsWith(u"fehlt"))
            QCOMPARE(contents(target), QByteArray("Entwurf"));

        // When the command stops, the text, the marker, the window and the absence of any exit
        // must all be unchanged.
        if (!goesOn) {
            QCOMPARE(form.document().text(), QStringLiteral("Entwurf"));
            QCOMPARE(form.windowTitle(), kModified);
            QVERIFY(form.isVisible());
            QVERIFY(h.launcher.exits.isEmpty());
            return;
        }
        if (command == u"new")
            QVERIFY(form.document().text().isEmpty());
        else if (command == u"open")
            QCOMPARE(form.document().text(), QStringLiteral("anderer Text"));
        else if (command == u"close")
            QVERIFY(closed);
        else
            QCOMPARE(h.launcher.exits, QList<int>{0});
    }

    void newClearsNameAndMarker()
    {
        // The document starts with a name and text, so New must clear both and reset the count to
        // 0.
        const QString file = path("alt.txt");
        writeFile(file, "alt");
        Form1Harness h(env, settings);
        auto &form = h.load(file);
        form.NewFile();
        QVERIFY(form.document().fileName().isEmpty());
        QVERIFY(form.document().text().isEmpty());
        QCOMPARE(form.windowTitle(), kClean);
        QCOMPARE(status(h), QStringLiteral("Zeichen: 0"));
    }

    void openReplacesDocument()
    {
        const QString file = path("Grüße aus Köln.txt");
        // QFile::copy does not overwrite an existing file, so the target is removed first. The
        // non-ASCII name checks that such a path opens and is kept.
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(PARLORA_TEST_DATA "/doc-utf16le-bom.txt"), file));
        Form1Harness h(env, settings);
        auto &form = h.load();
        h.prompts.answerOpen(file);
        form.OpenFile();
        QCOMPARE(h.prompts.asked().at(0).filter, kOpenFilter);
        // 31 = "Привет, Grüße ☺" (15) + CR LF (2) + "Zweite Zeile" (12) + CR LF (2).
        QCOMPARE(form.document().text(), QStringLiteral("Привет, Grüße ☺\r\nZweite Zeile\r\n"));
        QCOMPARE(form.document().fileName(), file);
        QCOMPARE(form.windowTitle(), kClean);
        QCOMPARE(status(h), QStringLiteral("Zeichen: 31"));

        // The next dialog starts at the document's file; a cancel changes nothing.
        h.prompts.answerOpen(QString());
        form.OpenFile();
        QCOMPARE(h.prompts.asked().at(1).initialPath, file);
        QCOMPARE(form.document().fileName(), file);
        QCOMPARE(form.document().text().size(), 31);
    }

    void openThatFailsKeepsDocument_data()
    {
        // A folder and a file that does not exist both fail to open, and each must be reported.
        QTest::addColumn<QString>("file");
        QTest::newRow("a folder") << dir.path();
        QTest::newRow("vanished") << dir.filePath(QStringLiteral("weg.txt"));
    }
    void openThatFailsKeepsDocument()
    {
        QFETCH(QString, file);
        const QString named = path("benannt.txt");
        writeFile(named, "Mein Text");
        Form1Harness h(env, settings);
        auto &form = h.load(named);
        h.prompts.answerOpen(file);
        // Answers the failure report that OpenFile is expected to show.
        h.prompts.answerMessage(Prompts::Ok);
        form.OpenFile();
        QCOMPARE(h.prompts.asked().last().text.section(u'\n', 0, 0),
                 h.text(QStringLiteral("OpenFile_failed")));
        QCOMPARE(form.document().text(), QStringLiteral("Mein Text"));
        QCOMPARE(form.document().fileName(), named);
        QCOMPARE(form.windowTitle(), kClean);
    }

    // Bytes that are not text still load into a clean document with some text in it.
    void openBinaryFile()
    {
        Form1Harness h(env, settings);
        auto &form = h.load();
        h.prompts.answerOpen(QStringLiteral(PARLORA_TEST_DATA "/binary.bin"));
        form.OpenFile();
        QCOMPARE(form.windowTitle(), kClean);
        QVERIFY(!form.document().text().isEmpty());
    }

    void saveWithoutNameAsksForOne()
    {
        // A name without an extension is written exactly as chosen.
        const QString file = path("ohne Endung");
        QFile::remove(file);
        Form1Harness h(env, settings);
        auto &form = h.load();
        QTest::keyClicks(doc(h), "Text");
        h.prompts.answerSave(file);
        QVERIFY(form.SaveFile());
        QCOMPARE(h.prompts.asked().at(0).filter, kFilter);
        QCOMPARE(contents(file), QByteArray("Text")); // no extension added
        QCOMPARE(form.document().fileName(), file);
        QCOMPARE(form.windowTitle(), kClean);

        // Save now writes without asking; a clean document needs no question on New.
        QTest::keyClicks(doc(h), "!");
        QVERIFY(form.SaveFile());
        QCOMPARE(contents(file), QByteArray("Text!"));
        form.NewFile();
        // Only the first Save asked for a name. The second Save and New on the clean document
        // asked nothing.
        QCOMPARE(h.prompts.asked().size(), 1);
    }

    void saveAsChoosesNewName()
    {
        const QString first = path("erste.txt");
        const QString second = path("zweite.txt");
        writeFile(first, "erste");
        QFile::remove(second);
        Form1Harness h(env, settings);
        auto &form = h.load(first);
        h.prompts.answerSave(second);
        QVERIFY(form.SaveFileAs());
        // Save As starts at the current file. A cancelled second Save As returns false and keeps
        // the name given by the first one.
        QCOMPARE(h.prompts.asked().at(0).initialPath, first);
        QCOMPARE(form.document().fileName(), second);
        QCOMPARE(contents(second), QByteArray("erste"));
        h.prompts.answerSave(QString());
        QVERIFY(!form.SaveFileAs());
        QCOMPARE(form.document().fileName(), second);
    }

    // The original file decides how the new text is written. All-ASCII content gets LF line ends;
    // a file with a byte that is not valid UTF-8 and CR LF gets single-byte output with CR LF (€
    // as 0x80); a BOM file keeps UTF-16LE. Only the Greek text, which that single-byte form lacks,
    // becomes UTF-8 with LF.
    void savedBytes_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("becameUtf8");
        const QString text = QStringLiteral("Grüße\r\n€");
        // A longer file is cut to the new length.
        const QByteArray ascii(5000, 'x');
        QTest::newRow("empty") << ascii << QString() << QByteArray() << false;
        QTest::newRow("UTF-8 file") << ascii << text
                                    << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                  "e\n\xE2\x82\xAC")
                                    << false;
        QTest::newRow("Windows-1252 file, CR LF") << QByteArray("\xE4\r\n") + ascii << text
                                                  << QByteArray("Gr\xFC\xDF"
                                                                "e\r\n\x80")
                                                  << false;
        // FF FE is the byte order mark, then "ä" as the two bytes E4 00.
        QTest::newRow("UTF-16LE file") << fixture("doc-utf16le-bom.txt") << QStringLiteral("ä")
                                       << QByteArray("\xFF\xFE\xE4\x00", 4) << false;
        QTest::newRow("Windows-1252 file, a character it lacks")
            << QByteArray("\xE4\n") + ascii << QStringLiteral("Ελληνικά\r\n")
            << QStringLiteral("Ελληνικά\n").toUtf8() << true;
    }
    void savedBytes()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, becameUtf8);
        const QString file = path("bytes.txt");
        writeFile(file, original);
        Form1Harness h(env, settings);
        auto &form = h.load();
        h.prompts.answerOpen(file);
        form.OpenFile();
        form.document().setText(text);
        QVERIFY(form.SaveFile());
        QCOMPARE(contents(file), bytes);
        // Only the Greek row expects the UTF-8 notice in the status bar.
        QCOMPARE(status(h) == h.text(QStringLiteral("SaveFile_Utf8")), becameUtf8);
        // Rules out both sides of the comparison above being empty, which would make "no notice"
        // rows pass for the wrong reason.
        QVERIFY(!h.text(QStringLiteral("SaveFile_Utf8")).isEmpty());
    }

    // Opening and saving unchanged text must give back the original bytes exactly.
    void openThenSaveKeepsTheBytes()
    {
        const QString file = path("köln.txt");
        const QByteArray original = fixture("doc-utf8-lf.txt");
        writeFile(file, original);
        Form1Harness h(env, settings);
        auto &form = h.load();
        h.prompts.answerOpen(file);
        form.OpenFile();
        // The editor shows LF line ends, whatever form the document text takes.
        QCOMPARE(doc(h)->toPlainText(), QStringLiteral("Schöne Grüße aus Köln\nZweite Zeile\n"));
        QVERIFY(form.SaveFile());
        QCOMPARE(contents(file), original);
    }

    // The typed words land before the loaded text, which gives "besser gut".
    void failedSaveKeepsEverything()
    {
        const QString good = path("gut.txt");
        writeFile(good, "gut");
        Form1Harness h(env, settings);
        auto &form = h.load(good);
        QTest::keyClicks(doc(h), "besser ");
        // The folder "fehlt" does not exist, so writing there fails.
        h.prompts.answerSave(path("fehlt/neu.txt"));
        h.prompts.answerMessage(Prompts::Ok);
        QVERIFY(!form.SaveFileAs());
        const auto report = h.prompts.asked().last();
        // The last dialog must be the failure report, not another save dialog, and the old file
        // must keep "gut".
        QCOMPARE(report.kind, ScriptedPrompts::Kind::Message);
        QCOMPARE(report.title, kClean);
        QVERIFY(report.text.startsWith(h.text(QStringLiteral("SaveFile_failed"))));
        QCOMPARE(form.document().fileName(), good);
        QCOMPARE(form.windowTitle(), kModified);
        QCOMPARE(form.document().text(), QStringLiteral("besser gut"));
        QCOMPARE(contents(good), QByteArray("gut"));
    }

    // After switching to English the Open dialog must still receive the same fixed German filter.
    void filterStaysAfterLanguageChange()
    {
        Form1Harness h(env, settings);
        auto &form = h.load();
        h.texts.SetCurrentLanguage(QStringLiteral("english"));
        form.SetLanguage();
        h.prompts.answerOpen(QString());
        form.OpenFile();
        QCOMPARE(h.prompts.asked().at(0).filter, kOpenFilter);
    }
};

// Creates the application and runs every private slot, with each data function's rows.
QTEST_MAIN(TestForm1Document)
#include "tst_form1document.moc"
