// New, Open, Save, Save As, the modified marker and the character count.
#include "MainWindowHarness.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>

namespace
{
// Expected window titles: the program name alone while the document is unmodified, and the same
// name with a trailing asterisk once it is modified.
const QString kClean = QStringLiteral("Parlora");
const QString kModified = QStringLiteral("Parlora*");
// The Save dialog's filter as label and pattern pairs, all joined by '|'.
// saveWithoutNameAsksForOne compares it character for character, so any change to the window's
// filter text must be repeated here.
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

} // namespace

// Each test slot builds its own MainWindowHarness over the shared env and settings. Because
// settings and the temporary folder outlive single tests, init wipes the settings, and tests
// remove or overwrite the files they reuse.
class TestMainWindowDocument : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // In-memory settings that every harness reads and writes; cleared before each test so
    // remembered values do not carry over.
    MemorySettings settings;
    // Every file a test writes goes here, and the folder is deleted with the test object.
    QTemporaryDir dir;

    // Finds the editor widget by its object name "Doc", which is where keystrokes are sent.
    QPlainTextEdit *doc(MainWindowHarness &h) { return h.child<QPlainTextEdit>("Doc"); }
    // The status bar's current message, which carries the character count and the save notices.
    QString status(MainWindowHarness &h)
    {
        return h.child<QStatusBar>("StatusBar1")->currentMessage();
    }
    // Builds a path inside the temporary folder from a UTF-8 name, so file names with umlauts
    // reach the file system intact.
    QString path(const char *name) { return dir.filePath(QString::fromUtf8(name)); }

private Q_SLOTS:
    // Runs before every test function and every data row, so no language, dialog path or other
    // remembered setting leaks from one case into the next.
    void init() { settings.deleteAll(); }

    // Typing "Hallo", Return and "Welt" gives a count of 11: 5 + 2 + 4. The line break counts as
    // two characters because the count follows the document's CR LF text, not the editor's single
    // paragraph separator.
    void typingMarksAndCounts()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        QCOMPARE(window.windowTitle(), kClean);
        QTest::keyClicks(doc(h), "Hallo");
        QTest::keyClick(doc(h), Qt::Key_Return);
        QTest::keyClicks(doc(h), "Welt");
        QCOMPARE(window.windowTitle(), kModified);
        QCOMPARE(status(h), QStringLiteral("Zeichen: 11"));
        QCOMPARE(window.document().text(), QStringLiteral("Hallo\r\nWelt"));
    }

    // "entry" is the raw key line of a language file and "shown" is the status expected for the
    // 3-character text "abc". Only a lowercase %s takes the count, and each one is replaced. A
    // text without %s is shown as it is, and an uppercase %S stays literal.
    void countFollowsTheLanguageText_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("twice") << QByteArray("StatusBar_CharCount=%s von %s") << "3 von 3";
        QTest::newRow("without %s") << QByteArray("StatusBar_CharCount=Text") << "Text";
        QTest::newRow("other case") << QByteArray("StatusBar_CharCount=%S: %s") << "%S: 3";
        // A file that lacks it shows the built-in German text.
        QTest::newRow("missing key") << QByteArray() << "Zeichen: 3";
    }
    void countFollowsTheLanguageText()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, shown);
        // The language file uses CR LF and a [language] section. An empty entry yields a section
        // with no key at all.
        env.writeFile(QStringLiteral("resources/zaehlung.ini"), "[language]\r\n" + entry + "\r\n");
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        // The language is switched after load, and the count is refreshed by the setText below, so
        // that text is what shows the new wording.
        h.texts.SetCurrentLanguage(QStringLiteral("zaehlung"));
        window.document().setText(QStringLiteral("abc"));
        QCOMPARE(status(h), shown);
    }

    // markClean makes the loaded text count as unmodified, so New has nothing to lose and records
    // no prompt.
    void newOnCleanDocumentAsksNothing()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*x"));
        window.document().markClean();
        window.newDocument();
        QVERIFY(window.document().text().isEmpty());
        QVERIFY(h.prompts.asked().isEmpty());
    }

    // Closing, Exit, New and Open ask before a modified document goes.
    void askBeforeDroppingText_data()
    {
        // Four commands times five answers give 20 rows. Only No and a successful save let the
        // command go on. Cancel, a cancelled save dialog and a failed save all keep the draft.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("saveAs"); // save dialog answer after Yes; "-" for none
        QTest::addColumn<bool>("goesOn");
        const QString none = QStringLiteral("-");
        // Every command gets the same five rows, so all four paths share one question and one
        // save-before-leaving behaviour.
        for (const char *command : {"new", "open", "close", "exit"}) {
            const QByteArray c(command);
            QTest::newRow(c + ", No")
                << QString::fromLatin1(command) << int(Prompts::No) << none << true;
            QTest::newRow(c + ", Cancel")
                << QString::fromLatin1(command) << int(Prompts::Cancel) << none << false;
            QTest::newRow(c + ", Yes and saved")
                << QString::fromLatin1(command) << int(Prompts::Yes) << "gesichert.txt" << true;
            // An empty save answer means the save dialog was cancelled.
            QTest::newRow(c + ", Yes, save cancelled")
                << QString::fromLatin1(command) << int(Prompts::Yes) << "" << false;
            // The subfolder "fehlt" is never created, so writing there fails and a failure message
            // is expected.
            QTest::newRow(c + ", Yes, save failed")
                << QString::fromLatin1(command) << int(Prompts::Yes) << "fehlt/x.txt" << false;
        }
    }
    // The prompt answers are queued in the order the window asks them: the question, then the save
    // dialog, then the failure report, then the open dialog. The pending count of 0 below shows
    // that every queued answer was used.
    void askBeforeDroppingText()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, goesOn);
        const QString opened = path("geoeffnet.txt");
        WriteFile(opened, "anderer Text");
        // Only a real name is resolved into the temporary folder. "-" and "" pass through
        // unchanged, so "" still reaches answerSave as a cancel.
        const bool realTarget = saveAs != u"-" && !saveAs.isEmpty();
        const QString target = realTarget ? dir.filePath(saveAs) : saveAs;
        // The folder is shared by all rows, so a file saved by an earlier row is removed first;
        // otherwise the content check could pass on old data.
        if (realTarget)
            QFile::remove(target);

        MainWindowHarness h(env, settings);
        auto &window = h.load();
        // Shown so that close() acts on a visible window and isVisible distinguishes the kept
        // window from the closed one.
        window.show();
        QTest::keyClicks(doc(h), "Entwurf");
        h.prompts.answerMessage(Prompts::Button(answer));
        if (saveAs != u"-")
            h.prompts.answerSave(target);
        if (saveAs.startsWith(u"fehlt"))
            h.prompts.answerMessage(Prompts::Ok); // the failed save is reported
        // The open dialog is reached only when the document may go, so its answer is queued only
        // then.
        if (command == u"open" && goesOn)
            h.prompts.answerOpen(opened);

        bool closed = false;
        // "exit" is driven through the mnuClose action, and its success shows as a single exit
        // code 0 in the launcher.
        if (command == u"new")
            window.newDocument();
        else if (command == u"open")
            window.openDocument();
        else if (command == u"close")
            closed = window.close();
        else
            h.action("mnuClose")->trigger();

        QCOMPARE(h.prompts.pending(), 0);
        const auto asked = h.prompts.asked();
        // Whatever happens later, the first prompt is the localized save question with the clean
        // title and Yes, No and Cancel.
        QCOMPARE(asked.first().text, h.text(QStringLiteral("NewFile_save")));
        QCOMPARE(asked.first().icon, Prompts::Question);
        QCOMPARE(asked.first().title, kClean);
        QCOMPARE(asked.first().buttons, Prompts::Yes | Prompts::No | Prompts::Cancel);
        // Only the first line of the failure report is compared; whatever follows the newline is
        // left unchecked.
        if (saveAs.startsWith(u"fehlt"))
            QCOMPARE(asked.last().text.section(u'\n', 0, 0),
                     h.text(QStringLiteral("SaveFile_failed")));
        if (realTarget && !saveAs.startsWith(u"fehlt"))
            QCOMPARE(FileContents(target), QByteArray("Entwurf"));

        if (!goesOn) {
            QCOMPARE(window.document().text(), QStringLiteral("Entwurf"));
            QCOMPARE(window.windowTitle(), kModified);
            QVERIFY(window.isVisible());
            QVERIFY(h.launcher.exits.isEmpty());
            return;
        }
        if (command == u"new")
            QVERIFY(window.document().text().isEmpty());
        else if (command == u"open")
            QCOMPARE(window.document().text(), QStringLiteral("anderer Text"));
        else if (command == u"close")
            QVERIFY(closed);
        else
            QCOMPARE(h.launcher.exits, QList<int>{0});
    }

    // After a named file is loaded, New drops the name and the text, clears the marker and counts
    // 0.
    void newClearsNameAndMarker()
    {
        const QString file = path("alt.txt");
        WriteFile(file, "alt");
        MainWindowHarness h(env, settings);
        auto &window = h.load(file);
        window.newDocument();
        QVERIFY(window.document().fileName().isEmpty());
        QVERIFY(window.document().text().isEmpty());
        QCOMPARE(window.windowTitle(), kClean);
        QCOMPARE(status(h), QStringLiteral("Zeichen: 0"));
    }

    // A file name with spaces and umlauts. The stale copy is removed first because QFile::copy
    // does not overwrite an existing target.
    void openReplacesDocument()
    {
        const QString file = path("Grüße aus Köln.txt");
        QFile::remove(file);
        QVERIFY(QFile::copy(QStringLiteral(PARLORA_TEST_DATA "/doc-utf16le-bom.txt"), file));
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        h.prompts.answerOpen(file);
        window.openDocument();
        QCOMPARE(h.prompts.asked().at(0).filter, kOpenFilter);
        // The count of 31 traced: "Привет," 7, space 8, "Grüße" 13, space 14, "☺" 15, CR LF 17,
        // "Zweite Zeile" 29, CR LF 31.
        QCOMPARE(window.document().text(), QStringLiteral("Привет, Grüße ☺\r\nZweite Zeile\r\n"));
        QCOMPARE(window.document().fileName(), file);
        QCOMPARE(window.windowTitle(), kClean);
        QCOMPARE(status(h), QStringLiteral("Zeichen: 31"));

        // The next dialog starts at the document's file; a cancel changes nothing.
        h.prompts.answerOpen(QString());
        window.openDocument();
        QCOMPARE(h.prompts.asked().at(1).initialPath, file);
        QCOMPARE(window.document().fileName(), file);
        QCOMPARE(window.document().text().size(), 31);
    }

    // Both a folder and a file that does not exist must fail to open.
    void openThatFailsKeepsDocument_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("a folder") << dir.path();
        QTest::newRow("vanished") << dir.filePath(QStringLiteral("weg.txt"));
    }
    // On failure the report's first line is the localized OpenFile_failed text, and the named
    // document stays unchanged and clean.
    void openThatFailsKeepsDocument()
    {
        QFETCH(QString, file);
        const QString named = path("benannt.txt");
        WriteFile(named, "Mein Text");
        MainWindowHarness h(env, settings);
        auto &window = h.load(named);
        h.prompts.answerOpen(file);
        h.prompts.answerMessage(Prompts::Ok);
        window.openDocument();
        QCOMPARE(h.prompts.asked().last().text.section(u'\n', 0, 0),
                 h.text(QStringLiteral("OpenFile_failed")));
        QCOMPARE(window.document().text(), QStringLiteral("Mein Text"));
        QCOMPARE(window.document().fileName(), named);
        QCOMPARE(window.windowTitle(), kClean);
    }

    // A binary file still opens: the window stays clean and shows some text.
    void openBinaryFile()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        h.prompts.answerOpen(QStringLiteral(PARLORA_TEST_DATA "/binary.bin"));
        window.openDocument();
        QCOMPARE(window.windowTitle(), kClean);
        QVERIFY(!window.document().text().isEmpty());
    }

    // The first save of an unnamed document opens the save dialog, and the chosen name is written
    // exactly as given.
    void saveWithoutNameAsksForOne()
    {
        const QString file = path("ohne Endung");
        QFile::remove(file);
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        QTest::keyClicks(doc(h), "Text");
        h.prompts.answerSave(file);
        QVERIFY(window.saveDocument());
        QCOMPARE(h.prompts.asked().at(0).filter, kFilter);
        QCOMPARE(FileContents(file), QByteArray("Text")); // no extension added
        QCOMPARE(window.document().fileName(), file);
        QCOMPARE(window.windowTitle(), kClean);

        // Save now writes without asking; a clean document needs no question on New.
        QTest::keyClicks(doc(h), "!");
        QVERIFY(window.saveDocument());
        QCOMPARE(FileContents(file), QByteArray("Text!"));
        window.newDocument();
        // The single prompt is the first save dialog; the second save and New asked nothing.
        QCOMPARE(h.prompts.asked().size(), 1);
    }

    // Save As starts its dialog at the current file. A cancelled dialog returns false and keeps
    // the name.
    void saveAsChoosesNewName()
    {
        const QString first = path("erste.txt");
        const QString second = path("zweite.txt");
        WriteFile(first, "erste");
        QFile::remove(second);
        MainWindowHarness h(env, settings);
        auto &window = h.load(first);
        h.prompts.answerSave(second);
        QVERIFY(window.saveDocumentAs());
        QCOMPARE(h.prompts.asked().at(0).initialPath, first);
        QCOMPARE(window.document().fileName(), second);
        QCOMPARE(FileContents(second), QByteArray("erste"));
        h.prompts.answerSave(QString());
        QVERIFY(!window.saveDocumentAs());
        QCOMPARE(window.document().fileName(), second);
    }

    // "original" is what the file held before saving. Every row's original is at least 5000 bytes,
    // so each expected result also proves the file was cut to the new length. Line endings follow
    // the original: where it had CR LF they stay CR LF, otherwise the document's CR LF is written
    // as LF.
    void savedBytes_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("becameUtf8");
        const QString text = QStringLiteral("Grüße\r\n€");
        // A longer file is cut to the new length.
        const QByteArray ascii(5000, 'x');
        // An empty document writes a zero-byte file.
        QTest::newRow("empty") << ascii << QString() << QByteArray() << false;
        QTest::newRow("UTF-8 file") << ascii << text
                                    << QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                  "e\n\xE2\x82\xAC")
                                    << false;
        QTest::newRow("Windows-1252 file, CR LF") << QByteArray("\xE4\r\n") + ascii << text
                                                  << QByteArray("Gr\xFC\xDF"
                                                                "e\r\n\x80")
                                                  << false;
        QTest::newRow("UTF-16LE file") << Fixture("doc-utf16le-bom.txt") << QStringLiteral("ä")
                                       << QByteArray("\xFF\xFE\xE4\x00", 4) << false;
        // A text that the original's encoding cannot hold is saved as UTF-8, and the status then
        // shows SaveFile_Utf8.
        QTest::newRow("Windows-1252 file, a character it lacks")
            << QByteArray("\xE4\n") + ascii << QStringLiteral("Ελληνικά\r\n")
            << QStringLiteral("Ελληνικά\n").toUtf8() << true;
    }
    // The file is opened through the window first, so the save knows the original's encoding and
    // line endings; then the text is replaced and saved over it.
    void savedBytes()
    {
        QFETCH(QByteArray, original);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, becameUtf8);
        const QString file = path("bytes.txt");
        WriteFile(file, original);
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        h.prompts.answerOpen(file);
        window.openDocument();
        window.document().setText(text);
        QVERIFY(window.saveDocument());
        QCOMPARE(FileContents(file), bytes);
        QCOMPARE(status(h) == h.text(QStringLiteral("SaveFile_Utf8")), becameUtf8);
        // Guards the status comparison above: if the text were empty, an empty status would also
        // match.
        QVERIFY(!h.text(QStringLiteral("SaveFile_Utf8")).isEmpty());
    }

    // Opening and then saving without edits must write back exactly the original bytes.
    void openThenSaveKeepsTheBytes()
    {
        const QString file = path("köln.txt");
        const QByteArray original = Fixture("doc-utf8-lf.txt");
        WriteFile(file, original);
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        h.prompts.answerOpen(file);
        window.openDocument();
        QCOMPARE(doc(h)->toPlainText(), QStringLiteral("Schöne Grüße aus Köln\nZweite Zeile\n"));
        QVERIFY(window.saveDocument());
        QCOMPARE(FileContents(file), original);
    }

    // The target lies in a missing subfolder. The failure is reported under the clean title, and
    // the name, marker, text and old file all stay as they were.
    void failedSaveKeepsEverything()
    {
        const QString good = path("gut.txt");
        WriteFile(good, "gut");
        MainWindowHarness h(env, settings);
        auto &window = h.load(good);
        // The cursor sits at position 0 after load, so the typed word goes in front: "besser gut".
        QTest::keyClicks(doc(h), "besser ");
        h.prompts.answerSave(path("fehlt/neu.txt"));
        h.prompts.answerMessage(Prompts::Ok);
        QVERIFY(!window.saveDocumentAs());
        const auto report = h.prompts.asked().last();
        QCOMPARE(report.kind, ScriptedPrompts::Kind::Message);
        QCOMPARE(report.title, kClean);
        QVERIFY(report.text.startsWith(h.text(QStringLiteral("SaveFile_failed"))));
        QCOMPARE(window.document().fileName(), good);
        QCOMPARE(window.windowTitle(), kModified);
        QCOMPARE(window.document().text(), QStringLiteral("besser gut"));
        QCOMPARE(FileContents(good), QByteArray("gut"));
    }

    // After a switch to English, the Open dialog still gets the same filter text as before.
    void filterStaysAfterLanguageChange()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        h.texts.SetCurrentLanguage(QStringLiteral("english"));
        window.applyLanguage();
        h.prompts.answerOpen(QString());
        window.openDocument();
        QCOMPARE(h.prompts.asked().at(0).filter, kOpenFilter);
    }
};

QTEST_MAIN(TestMainWindowDocument)
#include "tst_mainwindowdocument.moc"
