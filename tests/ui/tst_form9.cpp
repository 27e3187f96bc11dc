// The error report: its texts, its three buttons, the system report tool, one instance.
#include "dialogs/Form9.h"
#include "dialogs/Form9Reporter.h"
#include "dialogs/ManualPage.h"
#include "errors/ErrorRecord.h"
#include "help/HelpLinks.h"
#include "i18n/TextLookup.h"
#include "RecordingLauncher.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>

// Each test builds a Form9 over a RecordingLauncher, which records the programs started, URLs
// opened and exits asked for instead of performing them.
class TestForm9 : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    TextLookup texts{env.folder()};
    // The shareware.ini shipped in the program folder, read once. init writes it back before every
    // test, and useWebErrorPage appends to a copy of it.
    QByteArray shippedPackage;

    // shareware.ini with an error page of the distributor's.
    void useWebErrorPage(const QByteArray &address)
    {
        // The shipped content is kept and a CRLF-terminated ErrorPage line is added after it.
        env.writeFile(QStringLiteral("shareware.ini"),
                      shippedPackage + "\r\nErrorPage=" + address + "\r\n");
    }

    static QPushButton *button(Form9 &form, const char *name)
    {
        return form.findChild<QPushButton *>(QLatin1String(name));
    }

private Q_SLOTS:
    // Qt Test runs initTestCase once, before any test function.
    void initTestCase()
    {
        QFile package(env.programFolder() + QStringLiteral("/shareware.ini"));
        QVERIFY(package.open(QIODevice::ReadOnly));
        shippedPackage = package.readAll();
    }
    void init()
    {
        // Undoes an error page or language set by an earlier row.
        env.writeFile(QStringLiteral("shareware.ini"), shippedPackage);
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
    }

    void fixedGermanTexts()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        // The title is a single space.
        QCOMPARE(form.windowTitle(), QStringLiteral(" "));
        QCOMPARE(form.size(), QSize(328, 107));
        QCOMPARE(button(form, "Command1")->text(), QStringLiteral("&Ignorieren"));
        QCOMPARE(button(form, "Command2")->text(), QStringLiteral("&Informationen"));
        QCOMPARE(button(form, "Command3")->text(), QStringLiteral("&Abbrechen"));
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("Label1"))
                    ->text()
                    .startsWith(QStringLiteral("Während der Ausführung von Parlora")));
        form.show();
        // Falls back to the form's own focus widget when the application reports none, which is
        // the case while the window is not active.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : form.focusWidget(),
                 button(form, "Command1"));
    }

    void loadStartsSystemReport()
    {
        RecordingLauncher launcher;
        launcher.startSucceeds = false; // a missing tool goes unnoticed
        Form9 form(launcher, texts);
        // Constructing the form alone starts the system report tool exactly once, from the program
        // folder with -s.
        QCOMPARE(launcher.starts.size(), 1);
        QCOMPARE(launcher.starts.at(0).program, env.programFolder() + QStringLiteral("/sysinfo"));
        QCOMPARE(launcher.starts.at(0).arguments, QStringList{QStringLiteral("-s")});
    }

    void ignoreHides()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.show();
        QTest::mouseClick(button(form, "Command1"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        // Ignore hides the report but does not discard it, opens nothing and does not exit.
        QVERIFY(!form.discarded());
        QVERIFY(launcher.urls.isEmpty());
        QVERIFY(launcher.exits.isEmpty());
    }

    void enterPressesTheFocusedButton()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.show();
        button(form, "Command2")->setFocus();
        // Return goes to the focused Information button, not to Ignore: the manual page opens and
        // the program does not exit.
        QTest::keyClick(button(form, "Command2"), Qt::Key_Return);
        QVERIFY(form.manualPage());
        QVERIFY(launcher.exits.isEmpty());
    }

    void escapeDoesNothing()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        // Escape does not close the report.
        QVERIFY(form.isVisible());
    }

    // The manual's troubleshooting page, shipped with the program, at the error's anchor; the
    // report stays for the user's choice.
    void informationShowsTroubleshootingPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("heading");
        // Each row names the heading text that must be scrolled into view for its error.
        QTest::newRow("no sound card") << "deutsch" << 0 << "error-0"
                                       << "0: Kein Audiogerät";
        QTest::newRow("file not found, far down the page") << "deutsch" << 53 << "error-53"
                                                           << "53: Datei nicht gefunden";
        QTest::newRow("English page") << "english" << 1003 << "error-1003"
                                      << "1003: The sound device failed";
        // The language name matches regardless of letter case and selects the English manual.
        QTest::newRow("language name in other letter case") << "ENGLISH" << 13 << "error-13"
                                                            << "13: Type mismatch";
        // A language without a manual of its own falls back to the German page.
        QTest::newRow("a language without a manual: German") << "francais" << 76 << "error-76"
                                                             << "76: Pfad nicht gefunden";
        // A number with no entry on the page goes to the error-other anchor.
        QTest::newRow("a number the page lacks") << "english" << -7 << "error-other"
                                                 << "Any other number";
    }
    void informationShowsTroubleshootingPage()
    {
        QFETCH(QString, language);
        QFETCH(int, number);
        QFETCH(QString, anchor);
        QFETCH(QString, heading);
        texts.SetCurrentLanguage(language);
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.setError(ErrorRecord{number, QStringLiteral("x")});
        form.show();
        QTest::mouseClick(button(form, "Command2"), Qt::LeftButton);
        QVERIFY(launcher.urls.isEmpty());
        ManualPage *page = form.manualPage();
        QVERIFY(page);
        // Waits until the page is on screen, so layout and scrolling are done before its geometry
        // is checked.
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QCOMPARE(page->shownAnchor(), anchor);
        // The error's heading is in view.
        auto *browser = page->findChild<QTextBrowser *>(QStringLiteral("txtPage"));
        const QTextCursor found = browser->document()->find(heading);
        QVERIFY(!found.isNull());
        // The whole block must equal the heading, so a mere mention in running text does not
        // count.
        QCOMPARE(found.block().text(), heading);
        // The centre of the heading's cursor rectangle lies inside the viewport, so the heading is
        // in view.
        QVERIFY(browser->viewport()->rect().contains(browser->cursorRect(found).center()));
        // Only the error-0 row is exempt from the scroll check.
        if (number != 0)
            QVERIFY(browser->verticalScrollBar()->value() > 0);
        QVERIFY(form.isVisible()); // the user still has to choose
        // Ignore leaves the page open for reading.
        QTest::mouseClick(button(form, "Command1"), Qt::LeftButton);
        // Ignore hides the report but leaves the manual page open.
        QVERIFY(page->isVisible());
    }

    void missingTroubleshootingPageSaysSo()
    {
        // The manual folder is moved away only for the click and moved back at once, so later
        // tests find it.
        QFile::rename(env.programFolder() + QStringLiteral("/manual"),
                      env.programFolder() + QStringLiteral("/manual.away"));
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.setError(ErrorRecord{53, QStringLiteral("File not found")});
        form.show();
        QTest::mouseClick(button(form, "Command2"), Qt::LeftButton);
        QFile::rename(env.programFolder() + QStringLiteral("/manual.away"),
                      env.programFolder() + QStringLiteral("/manual"));
        QVERIFY(form.manualPage());
        const QString shown =
            form.manualPage()->findChild<QTextBrowser *>(QStringLiteral("txtPage"))->toPlainText();
        // The page must name errors.html; QVERIFY2 prints the shown text if it does not.
        QVERIFY2(shown.contains(QStringLiteral("errors.html")), qPrintable(shown));
        QVERIFY(form.isVisible());
    }

    // A distributor's web page replaces it; the error goes into its query, percent-encoded.
    void informationOpensWebPage_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("no sound card")
            << QByteArray("https://support.example.com/error.php") << 0
            << "Keine Soundkarte installiert."
            << QByteArray("https://support.example.com/error.php?n=0&desc=Keine%20Soundkarte%"
                          "20installiert.&p=Parlora");
        // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit in int. &,
        // #, space and ü are percent-encoded, ü as its UTF-8 bytes.
        QTest::newRow("negative, with & and #")
            << QByteArray("https://support.example.com/error.php") << int(-2147483647 - 1)
            << "a&b #1 ü"
            << QByteArray("https://support.example.com/error.php?n=-2147483648&desc=a%26b%20%"
                          "231%20%C3%BC&p=Parlora");
        // The address's own query is kept and the error parameters follow after &; an empty
        // description still gives desc=.
        QTest::newRow("an address with a query of its own")
            << QByteArray("https://kb.example.org/lookup?lang=de") << 53 << ""
            << QByteArray("https://kb.example.org/lookup?lang=de&n=53&desc=&p=Parlora");
    }
    void informationOpensWebPage()
    {
        QFETCH(QByteArray, address);
        QFETCH(int, number);
        QFETCH(QString, description);
        QFETCH(QByteArray, url);
        useWebErrorPage(address);
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.setError(ErrorRecord{number, description});
        form.show();
        QTest::mouseClick(button(form, "Command2"), Qt::LeftButton);
        QCOMPARE(launcher.urls.size(), 1);
        // The encoded URL is compared byte for byte, and the next check decodes desc back to the
        // exact description.
        QCOMPARE(launcher.urls.at(0).toEncoded(), url);
        QCOMPARE(QUrlQuery(launcher.urls.at(0))
                     .queryItemValue(QStringLiteral("desc"), QUrl::FullyDecoded),
                 description);
        // The web page replaces the manual; the report stays open for the user's choice.
        QVERIFY(!form.manualPage());
        QVERIFY(form.isVisible());
    }

    // What is no web address leaves the page of the manual.
    void unusableErrorPageKeepsTheManual_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("no scheme") << QByteArray("support.example.com/error.php");
        // A file URL is refused; only web addresses replace the manual.
        QTest::newRow("a program") << QByteArray("file:///usr/bin/xterm");
        QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe", 4);
    }
    void unusableErrorPageKeepsTheManual()
    {
        QFETCH(QByteArray, address);
        useWebErrorPage(address);
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.setError(ErrorRecord{75, QStringLiteral("Path/File access error")});
        // Clicked without showing the form; the click still reaches the handler.
        QTest::mouseClick(button(form, "Command2"), Qt::LeftButton);
        QVERIFY(launcher.urls.isEmpty());
        QVERIFY(form.manualPage());
        // The manual opens at the anchor HelpLinks gives for error 75.
        QCOMPARE(form.manualPage()->shownAnchor(), HelpLinks::ErrorAnchor(75));
    }

    void abortEndsAtOnce()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.show();
        QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
        // Abort asks the launcher to exit with code 0.
        QCOMPARE(launcher.exits, QList<int>{0});
    }

    void closeBoxDiscards()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, texts);
        form.show();
        // close() returns true here, and the report counts as discarded without exiting.
        QVERIFY(form.close());
        QVERIFY(form.discarded());
        QVERIFY(launcher.exits.isEmpty());
    }

    // The reporter shows one instance modally; a timer answers for the user.
    void reporterKeepsOneInstanceUntilClosed()
    {
        useWebErrorPage("https://support.example.com/error.php");
        RecordingLauncher launcher;
        Form9Reporter reporter(launcher, texts);
        // Queues a zero timer before showError blocks. The timer finds the modal Form9 and
        // performs the listed clicks or close in order. A failing QVERIFY returns only from this
        // lambda.
        const auto answerWith = [](QList<const char *> actions) {
            QTimer::singleShot(0, [actions] {
                auto *form = qobject_cast<Form9 *>(QApplication::activeModalWidget());
                QVERIFY(form);
                for (const char *action : actions) {
                    if (qstrcmp(action, "close") == 0)
                        form->close();
                    else
                        form->findChild<QPushButton *>(QLatin1String(action))->click();
                }
            });
        };
        answerWith({"Command2", "Command1"});
        reporter.showError(ErrorRecord{7, QStringLiteral("Out of memory")});
        answerWith({"Command2", "Command1"});
        reporter.showError(ErrorRecord{53, QStringLiteral("File not found")});
        // Ignore hid the first report and kept it, so the second showError reused it and started
        // no second system report.
        QCOMPARE(launcher.starts.size(), 1); // Ignore kept it loaded
        // Each report looks up the error it was given.
        QCOMPARE(launcher.urls.size(), 2);
        // Each opened URL's query begins with the number of the error it was given.
        QVERIFY(launcher.urls.at(0).query().startsWith(QStringLiteral("n=7&")));
        QVERIFY(launcher.urls.at(1).query().startsWith(QStringLiteral("n=53&")));
        answerWith({"close"});
        reporter.showError(ErrorRecord{});
        answerWith({"Command1"});
        reporter.showError(ErrorRecord{});
        // The close box discarded the instance, so the next showError built a new Form9, which
        // started the report tool again.
        QCOMPARE(launcher.starts.size(), 2); // the close box discarded it
    }
};

QTEST_MAIN(TestForm9)
#include "tst_form9.moc"
