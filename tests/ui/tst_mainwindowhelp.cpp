// The main window's language chooser, About box, manual, updater, clipboard reader and web
// links, reached through their menu entries and shortcuts.
#include "MainWindowHarness.h"
#include "WhenModal.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/LanguageDialog.h"
#include "dialogs/ManualPage.h"
#include "settings/SpeechChoice.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTextBrowser>
#include <QTimer>

class TestMainWindowHelp : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;

    // Builds a path inside the test environment's program folder, where the window is expected to
    // find the manuals and the helper programs. For example, "Manual.pdf" becomes the program
    // folder followed by "/Manual.pdf".
    QString inProgram(const QString &name) const { return env.programFolder() + u'/' + name; }
    // Shows the window and waits until it is the active window, because the F1 and F12 key clicks
    // reach its shortcuts only when it has focus. A failing QVERIFY here returns only from this
    // helper: the test is marked failed, but the caller keeps running.
    static void activate(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

private Q_SLOTS:
    // Runs before every test function and before every data row. It empties the shared settings,
    // so a language or control state stored by one test cannot leak into the next. It also writes
    // both manual PDFs into the program folder, because the F1 and failure tests expect them
    // there.
    void init()
    {
        settings.deleteAll();
        env.writeFile(QStringLiteral("Handbuch.pdf"), "%PDF-1.4 de");
        env.writeFile(QStringLiteral("Manual.pdf"), "%PDF-1.4 en");
    }

    // Triggers nothing and only checks each named menu action. The action's name is passed as the
    // failure message, so a report names the disabled entry.
    void entriesAreEnabled()
    {
        MainWindowHarness h(env, settings);
        h.load();
        for (const char *name :
             {"mnuLanguageSettings", "mnuSnipvox", "mnuGetMoreTools", "mnuHelp",
              "mnuSearchForUpdates", "mnuGetMoreVoices", "mnuSubmitBugReport", "mnuAbout"})
            QVERIFY2(h.action(name)->isEnabled(), name);
    }

    // F1 shows the manual of the interface language in the program's own window, whatever
    // the desktop has for PDF files; its button hands the PDF to the desktop, for printing.
    void f1ShowsTheManual_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("chapter"); // the first chapter's heading
        QTest::addColumn<QString>("manual");
        // Each row gives the interface language, the start of the manual page's text (which is
        // also the window title) and the PDF file that the button must hand to the desktop.
        QTest::newRow("deutsch") << "deutsch"
                                 << "Parlora-Handbuch"
                                 << "Handbuch.pdf";
        QTest::newRow("english") << "english"
                                 << "Parlora manual"
                                 << "Manual.pdf";
    }
    // The language is stored before the harness is built, because load reads it from the settings.
    void f1ShowsTheManual()
    {
        QFETCH(QString, language);
        QFETCH(QString, chapter);
        QFETCH(QString, manual);
        settings.setLanguage(language);
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        activate(window);
        QTest::keyClick(&window, Qt::Key_F1);
        auto *page = window.findChild<ManualPage *>(QStringLiteral("frmManual"));
        QVERIFY(page);
        QVERIFY(page->isVisible());
        const auto *browser = page->findChild<QTextBrowser *>(QStringLiteral("txtPage"));
        QVERIFY2(browser->toPlainText().startsWith(chapter), qPrintable(browser->toPlainText()));
        QCOMPARE(page->windowTitle(), chapter);
        // Showing the page must not go through the desktop opener; only the PDF button below may
        // do that.
        QVERIFY(h.launcher.urls.isEmpty());

        auto *pdf = page->findChild<QPushButton *>(QStringLiteral("cmdPdf"));
        QVERIFY(pdf->isVisible());
        QCOMPARE(pdf->text(), h.text(QStringLiteral("manual_pdf")));
        pdf->click();
        // Exactly one URL is expected: the local file of the row's manual. For "english" that is
        // the program folder followed by "/Manual.pdf".
        QCOMPARE(h.launcher.urls, QList<QUrl>{QUrl::fromLocalFile(inProgram(manual))});
        QVERIFY(h.prompts.asked().isEmpty());

        // F1 again brings the same window forward.
        QTest::keyClick(&window, Qt::Key_F1);
        // A second F1 must reuse the existing page rather than add a second ManualPage child.
        QCOMPARE(window.findChildren<ManualPage *>().size(), 1);
    }

    // An opener that fails is said, never silent: the PDF has no viewer, or the manual's page
    // is missing and the PDF is all there is.
    void failedOpenerIsReported_data()
    {
        // pagePresent decides whether manual/deutsch/manual.html stays in place. key is the text
        // key of the single expected message.
        QTest::addColumn<bool>("pagePresent");
        QTest::addColumn<QString>("manualFile"); // what shareware.ini names
        QTest::addColumn<QString>("key");
        QTest::newRow("no PDF viewer") << true << "Handbuch.pdf"
                                       << "manual_open_failed";
        QTest::newRow("no page, no PDF viewer") << false << "Handbuch.pdf"
                                                << "manual_open_failed";
        QTest::newRow("no PDF") << true << "Gone.pdf"
                                << "manual_missing";
        QTest::newRow("neither") << false << "Gone.pdf"
                                 << "manual_missing";
    }
    // Each row breaks one or both openers and expects exactly one message naming the manual's full
    // path.
    void failedOpenerIsReported()
    {
        QFETCH(bool, pagePresent);
        QFETCH(QString, manualFile);
        QFETCH(QString, key);
        const QString page = inProgram(QStringLiteral("manual/deutsch/manual.html"));
        const QString away = page + QStringLiteral(".away");
        // Moving the German page away makes the help entry fall back to the PDF. The QVERIFY also
        // proves that the page existed to begin with.
        if (!pagePresent)
            QVERIFY(QFile::rename(page, away));
        // Names the manual in shareware.ini using CRLF lines. "Gone.pdf" is never written by init,
        // so its rows expect manual_missing.
        env.writeFile(QStringLiteral("shareware.ini"),
                      "[shareware]\r\nManualFile=" + manualFile.toLatin1() + "\r\n");
        MainWindowHarness h(env, settings);
        h.load();
        // The opener is made to fail only after load, just before the help entry runs.
        h.launcher.openSucceeds = false;
        // Queues the OK answer for the one message box that the failure shows.
        h.prompts.answerMessage(Prompts::Ok);
        h.action("mnuHelp")->trigger();
        // With the page present, the manual window opens and its PDF button is what fails. Without
        // the page, the menu entry itself goes to the PDF.
        if (pagePresent)
            h.window->findChild<QPushButton *>(QStringLiteral("cmdPdf"))->click();
        // The page is restored before any check, so a failing QCOMPARE below cannot leave it
        // missing for later tests.
        if (!pagePresent)
            QFile::rename(away, page);
        // QFile::copy does not overwrite an existing file. So the runtime copy of shareware.ini
        // goes to a ".new" name first, the written one is removed, and then the copy is renamed
        // into place.
        QFile::copy(QStringLiteral(PARLORA_RUNTIME_DIR "/shareware.ini"),
                    inProgram(QStringLiteral("shareware.ini.new")));
        QFile::remove(inProgram(QStringLiteral("shareware.ini")));
        QFile::rename(inProgram(QStringLiteral("shareware.ini.new")),
                      inProgram(QStringLiteral("shareware.ini")));

        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("Parlora"));
        // The expected message is the translated text with %1 replaced by the full path, for
        // example the program folder followed by "/Gone.pdf".
        QCOMPARE(asked.first().text,
                 h.text(key).replace(QStringLiteral("%1"), inProgram(manualFile)));
        // A missing PDF is reported without asking the opener. The other rows try the opener
        // exactly once, and that attempt fails.
        QCOMPARE(h.launcher.urls.size(), key == u"manual_missing" ? 0 : 1);
    }

    // The manual's window follows a change of language like the main window.
    void manualFollowsTheLanguage()
    {
        // Switches the language by calling SetCurrentLanguage and applyLanguage directly, without
        // the language dialog. An already open manual window must then show the English page and
        // caption.
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        window.showManual();
        auto *page = window.findChild<ManualPage *>(QStringLiteral("frmManual"));
        h.texts.SetCurrentLanguage(QStringLiteral("english"));
        window.applyLanguage();
        QVERIFY(page->findChild<QTextBrowser *>()->toPlainText().startsWith(u"Parlora manual"));
        QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("cmdPdf"))->text(),
                 h.text(QStringLiteral("manual_pdf")));
    }

    // The update entry must start the updater from the program folder with exactly two arguments,
    // the name and the version, and raise no message.
    void updaterGetsNameAndVersion()
    {
        MainWindowHarness h(env, settings);
        h.load();
        h.action("mnuSearchForUpdates")->trigger();
        QCOMPARE(h.launcher.starts.size(), 1);
        QCOMPARE(h.launcher.starts.first().program, inProgram(QStringLiteral("novafetch")));
        QCOMPARE(h.launcher.starts.first().arguments,
                 (QStringList{QStringLiteral("Parlora"), QStringLiteral("1.32")}));
        QVERIFY(h.prompts.asked().isEmpty());
    }

    void updaterThatCannotStartSaysWhy()
    {
        MainWindowHarness h(env, settings);
        h.load();
        // The failing start carries an error text. The expected message is updater_failed with %1
        // replaced by that text.
        h.launcher.startSucceeds = false;
        h.launcher.startError = QStringLiteral("Permission denied");
        h.prompts.answerMessage(Prompts::Ok);
        h.action("mnuSearchForUpdates")->trigger();
        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text,
                 h.text(QStringLiteral("updater_failed"))
                     .replace(QStringLiteral("%1"), QStringLiteral("Permission denied")));
    }

    // The voice and speed chosen just before the menu entry must be in the settings when the tool
    // starts. The test reads them back through SpeechChoice::read from the same MemorySettings.
    void snipvoxStartsWithTheVoiceChosenNow()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        auto *voices = h.child<QComboBox>("Combo2");
        QVERIFY(voices->count() > 1);
        voices->setCurrentIndex(1);
        // Moves the speed slider to three above its minimum.
        h.child<QSlider>("Slider1")->setValue(h.child<QSlider>("Slider1")->minimum() + 3);
        h.action("mnuSnipvox")->trigger();
        QCOMPARE(h.launcher.starts.size(), 1);
        QCOMPARE(h.launcher.starts.first().program, inProgram(QStringLiteral("snipvox")));
        QVERIFY(h.launcher.starts.first().arguments.isEmpty());
        const SpeechChoice stored = SpeechChoice::read(settings);
        QCOMPARE(stored.voice, voices->currentText());
        QCOMPARE(stored.speed, h.child<QSlider>("Slider1")->value());
        QCOMPARE(stored.volume, h.child<QSlider>("Slider2")->value());
        QCOMPARE(stored.pitch, h.child<QSlider>("Slider3")->value());
        QVERIFY(h.prompts.asked().isEmpty());
        Q_UNUSED(window);
    }

    void snipvoxThatCannotStartSaysWhy()
    {
        MainWindowHarness h(env, settings);
        // The *SPEAK* command line fills the document with unsaved text, so the test can check
        // that a failed start leaves it alone.
        auto &window = h.load(QStringLiteral("*SPEAK*ungespeichert"));
        h.launcher.startSucceeds = false;
        h.prompts.answerMessage(Prompts::Ok);
        // No startError is set here; the expected message carries the error text shown below.
        h.action("mnuSnipvox")->trigger();
        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        // The message must have no icon, only an OK button and the program's title.
        QCOMPARE(asked.first().icon, Prompts::NoIcon);
        QCOMPARE(asked.first().buttons, Prompts::Buttons(Prompts::Ok));
        QCOMPARE(asked.first().title, QStringLiteral("Parlora"));
        QCOMPARE(
            asked.first().text,
            QStringLiteral("Snipvox konnte nicht gestartet werden: No such file or directory"));
        // A failed start must neither clear nor replace the document.
        QCOMPARE(window.document().text(), QStringLiteral("ungespeichert"));
    }

    // The pages open without a question, unsaved text or not, and the text stays.
    void webLinks_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("url");
        QTest::newRow("more tools") << "mnuGetMoreTools"
                                    << "https://www.quenlow.com/parlora/getmoretools/";
        QTest::newRow("more voices") << "mnuGetMoreVoices"
                                     << "https://www.quenlow.com/parlora/getmorevoices/";
        QTest::newRow("bug report") << "mnuSubmitBugReport"
                                    << "https://www.quenlow.com/submit_bug/";
    }
    // The modified flag is taken before the entry runs and compared afterwards. Opening a page
    // must neither ask to save nor change the document or its flag.
    void webLinks()
    {
        QFETCH(QString, entry);
        QFETCH(QString, url);
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*ungespeichert"));
        const bool modified = window.document().isModified();
        h.action(qPrintable(entry))->trigger();
        QCOMPARE(h.launcher.urls, QList<QUrl>{QUrl(url)});
        QVERIFY(h.prompts.asked().isEmpty());
        QCOMPARE(window.document().text(), QStringLiteral("ungespeichert"));
        QCOMPARE(window.document().isModified(), modified);
    }

    // The About box is modal, so its check is registered with WhenModal before F12 is sent.
    // Inside, it records whether the box is visible with Timer1 running, then presses Shift on the
    // focused widget (or on the box itself). Once no modal widget remains, a key without text has
    // closed it.
    void f12ShowsTheAboutBoxUntilAKey()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        activate(window);
        bool shown = false;
        WhenModal<AboutDialog>([&shown](AboutDialog &about) {
            shown = about.isVisible() &&
                    about.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive();
            QTest::keyClick(about.focusWidget() ? about.focusWidget() : &about, Qt::Key_Shift);
        });
        QTest::keyClick(&window, Qt::Key_F12);
        QVERIFY(shown);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Switching to English through the dialog changes every text of the window at once.
    void languageDialogSwitchesTheWindow()
    {
        // The menu starts in German, because init left no language stored.
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        QCOMPARE(h.action("mnuFile")->text(), QStringLiteral("&Datei"));
        // Picks "english" by exact match in List1 and confirms with Command1. value(0) gives a
        // null item if the entry is absent.
        WhenModal<LanguageDialog>([](LanguageDialog &dialog) {
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("List1"));
            list->setCurrentItem(
                list->findItems(QStringLiteral("english"), Qt::MatchExactly).value(0));
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        // Queues the OK answer for the confirmation that the language changed.
        h.prompts.answerMessage(Prompts::Ok);
        h.action("mnuLanguageSettings")->trigger();
        QCOMPARE(settings.language(), QStringLiteral("english"));
        QCOMPARE(h.prompts.takeAsked().first().text,
                 QStringLiteral("The language has been changed."));
        // Menu texts and the filter combo's first entry must all be English right after the
        // dialog, without reloading the window.
        QCOMPARE(h.action("mnuFile")->text(), QStringLiteral("&File"));
        QCOMPARE(h.action("mnuAbout")->text(), QStringLiteral("&About Parlora..."));
        QCOMPARE(h.child<QComboBox>("Combo1")->itemText(0), QStringLiteral("All voices"));
        Q_UNUSED(window);
    }
};

QTEST_MAIN(TestMainWindowHelp)
#include "tst_mainwindowhelp.moc"
