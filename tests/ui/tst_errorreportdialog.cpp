// The error report: its texts, its three buttons, the system report tool, one instance.
#include "dialogs/DialogErrorReporter.h"
#include "dialogs/ErrorReportDialog.h"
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

class TestErrorReportDialog : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // TextLookup over the test folder; init() sets it back to German before each test.
    TextLookup texts{env.folder()};
    // The program's own shareware.ini, read once. init() writes it back before each test, so an
    // ErrorPage added by one test does not reach the next.
    QByteArray shippedPackage;

    // shareware.ini with an error page of the distributor's.
    void useWebErrorPage(const QByteArray &address)
    {
        // Appends an ErrorPage line, with CRLF line ends, after the shipped contents.
        env.writeFile(QStringLiteral("shareware.ini"),
                      shippedPackage + "\r\nErrorPage=" + address + "\r\n");
    }

    static QPushButton *button(ErrorReportDialog &dialog, const char *name)
    {
        // Null when the dialog has no button of that name.
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the shipped file, initTestCase fails and none of the tests run.
        QFile package(env.programFolder() + QStringLiteral("/shareware.ini"));
        QVERIFY(package.open(QIODevice::ReadOnly));
        shippedPackage = package.readAll();
    }
    void init()
    {
        env.writeFile(QStringLiteral("shareware.ini"), shippedPackage);
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
    }

    void fixedGermanTexts()
    {
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        QCOMPARE(dialog.windowTitle(), QStringLiteral(" "));
        // The dialog's fixed size must not change.
        QCOMPARE(dialog.size(), QSize(328, 107));
        QCOMPARE(button(dialog, "Command1")->text(), QStringLiteral("&Ignorieren"));
        QCOMPARE(button(dialog, "Command2")->text(), QStringLiteral("&Informationen"));
        QCOMPARE(button(dialog, "Command3")->text(), QStringLiteral("&Abbrechen"));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("Label1"))
                    ->text()
                    .startsWith(QStringLiteral("Während der Ausführung von Parlora")));
        dialog.show();
        // Falls back to the dialog's own focus widget, because the application may not report a
        // focus widget when the window is not active.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.focusWidget(),
                 button(dialog, "Command1"));
    }

    void loadStartsSystemReport()
    {
        RecordingLauncher launcher;
        // The dialog is still built when the tool cannot be started.
        launcher.startSucceeds = false; // a missing tool goes unnoticed
        ErrorReportDialog dialog(launcher, texts);
        // Constructing the dialog alone starts the tool, once, with the single argument "-s".
        QCOMPARE(launcher.starts.size(), 1);
        QCOMPARE(launcher.starts.at(0).program, env.programFolder() + QStringLiteral("/sysinfo"));
        QCOMPARE(launcher.starts.at(0).arguments, QStringList{QStringLiteral("-s")});
    }

    void ignoreHides()
    {
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        dialog.show();
        QTest::mouseClick(button(dialog, "Command1"), Qt::LeftButton);
        // Ignore only hides the report: it is not discarded, and no page is opened and no exit
        // requested.
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.discarded());
        QVERIFY(launcher.urls.isEmpty());
        QVERIFY(launcher.exits.isEmpty());
    }

    void enterPressesTheFocusedButton()
    {
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        dialog.show();
        button(dialog, "Command2")->setFocus();
        // Return presses the focused button, Information, and not some other default button; no
        // exit follows.
        QTest::keyClick(button(dialog, "Command2"), Qt::Key_Return);
        QVERIFY(dialog.manualPage());
        QVERIFY(launcher.exits.isEmpty());
    }

    void escapeDoesNothing()
    {
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        dialog.show();
        // The report stays up until the user picks one of its buttons.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    }

    // The manual's troubleshooting page, shipped with the program, at the error's anchor; the
    // report stays for the user's choice.
    void informationShowsTroubleshootingPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("heading");
        QTest::newRow("no sound card") << "deutsch" << 0 << "error-0"
                                       << "0: Kein Audiogerät";
        QTest::newRow("file not found, far down the page") << "deutsch" << 53 << "error-53"
                                                           << "53: Datei nicht gefunden";
        QTest::newRow("English page") << "english" << 1003 << "error-1003"
                                      << "1003: The sound device failed";
        // The language name is matched without regard to letter case.
        QTest::newRow("language name in other letter case") << "ENGLISH" << 13 << "error-13"
                                                            << "13: Type mismatch";
        // A language with no manual of its own gets the German page.
        QTest::newRow("a language without a manual: German") << "francais" << 76 << "error-76"
                                                             << "76: Pfad nicht gefunden";
        // A number the page has no heading for leads to the error-other section.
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
        ErrorReportDialog dialog(launcher, texts);
        dialog.setError(ErrorRecord{number, QStringLiteral("x")});
        dialog.show();
        QTest::mouseClick(button(dialog, "Command2"), Qt::LeftButton);
        QVERIFY(launcher.urls.isEmpty());
        ManualPage *page = dialog.manualPage();
        QVERIFY(page);
        // Waits until the page is on screen, so layout and scrolling are done before the view is
        // checked.
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QCOMPARE(page->shownAnchor(), anchor);
        // The error's heading is in view.
        auto *browser = page->findChild<QTextBrowser *>(QStringLiteral("txtPage"));
        const QTextCursor found = browser->document()->find(heading);
        QVERIFY(!found.isNull());
        // The whole block must equal the heading, so a match is the heading line and not the same
        // words inside other text.
        QCOMPARE(found.block().text(), heading);
        // The heading's centre lies inside the visible part of the browser.
        QVERIFY(browser->viewport()->rect().contains(browser->cursorRect(found).center()));
        // Error 0's heading may sit at the top, so only the other rows must have scrolled down.
        if (number != 0)
            QVERIFY(browser->verticalScrollBar()->value() > 0);
        QVERIFY(dialog.isVisible()); // the user still has to choose
        // Ignore leaves the page open for reading.
        QTest::mouseClick(button(dialog, "Command1"), Qt::LeftButton);
        QVERIFY(page->isVisible());
    }

    void missingTroubleshootingPageSaysSo()
    {
        // The folder is moved back before any check below, so a failing check cannot leave the
        // manual missing for later tests.
        QFile::rename(env.programFolder() + QStringLiteral("/manual"),
                      env.programFolder() + QStringLiteral("/manual.away"));
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        dialog.setError(ErrorRecord{53, QStringLiteral("File not found")});
        dialog.show();
        QTest::mouseClick(button(dialog, "Command2"), Qt::LeftButton);
        QFile::rename(env.programFolder() + QStringLiteral("/manual.away"),
                      env.programFolder() + QStringLiteral("/manual"));
        QVERIFY(dialog.manualPage());
        const QString shown = dialog.manualPage()
                                  ->findChild<QTextBrowser *>(QStringLiteral("txtPage"))
                                  ->toPlainText();
        // The page names the file it could not find.
        QVERIFY2(shown.contains(QStringLiteral("errors.html")), qPrintable(shown));
        QVERIFY(dialog.isVisible());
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
        // INT_MIN is written as -2147483647 - 1, because 2147483648 does not fit an int. The row
        // checks that &, # and blanks are percent-encoded, and that ü is sent as its UTF-8 bytes.
        QTest::newRow("negative, with & and #")
            << QByteArray("https://support.example.com/error.php") << int(-2147483647 - 1)
            << "a&b #1 ü"
            << QByteArray("https://support.example.com/error.php?n=-2147483648&desc=a%26b%20%"
                          "231%20%C3%BC&p=Parlora");
        // The address's own query is kept and the error's items are appended after an '&'. An
        // empty description still sends "desc=".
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
        ErrorReportDialog dialog(launcher, texts);
        dialog.setError(ErrorRecord{number, description});
        dialog.show();
        QTest::mouseClick(button(dialog, "Command2"), Qt::LeftButton);
        QCOMPARE(launcher.urls.size(), 1);
        // Compares the encoded bytes exactly. The next check decodes desc again and must get the
        // description back.
        QCOMPARE(launcher.urls.at(0).toEncoded(), url);
        QCOMPARE(QUrlQuery(launcher.urls.at(0))
                     .queryItemValue(QStringLiteral("desc"), QUrl::FullyDecoded),
                 description);
        // No manual page opens when a web page is used instead.
        QVERIFY(!dialog.manualPage());
        QVERIFY(dialog.isVisible());
    }

    // What is no web address leaves the page of the manual.
    void unusableErrorPageKeepsTheManual_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("no scheme") << QByteArray("support.example.com/error.php");
        QTest::newRow("a program") << QByteArray("file:///usr/bin/xterm");
        // The length is passed explicitly, so the array holds exactly these four bytes.
        QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe", 4);
    }
    void unusableErrorPageKeepsTheManual()
    {
        QFETCH(QByteArray, address);
        useWebErrorPage(address);
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        dialog.setError(ErrorRecord{75, QStringLiteral("Path/File access error")});
        // The button is clicked without showing the dialog first.
        QTest::mouseClick(button(dialog, "Command2"), Qt::LeftButton);
        QVERIFY(launcher.urls.isEmpty());
        QVERIFY(dialog.manualPage());
        // The manual opens at the same anchor HelpLinks gives for the error number.
        QCOMPARE(dialog.manualPage()->shownAnchor(), HelpLinks::ErrorAnchor(75));
    }

    void abortEndsAtOnce()
    {
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        dialog.show();
        QTest::mouseClick(button(dialog, "Command3"), Qt::LeftButton);
        // Abort asks for exit code 0, once.
        QCOMPARE(launcher.exits, QList<int>{0});
    }

    void closeBoxDiscards()
    {
        RecordingLauncher launcher;
        ErrorReportDialog dialog(launcher, texts);
        dialog.show();
        // The close box is accepted and marks the report as discarded, without ending the program.
        QVERIFY(dialog.close());
        QVERIFY(dialog.discarded());
        QVERIFY(launcher.exits.isEmpty());
    }

    // The reporter shows one instance modally; a timer answers for the user.
    void reporterKeepsOneInstanceUntilClosed()
    {
        useWebErrorPage("https://support.example.com/error.php");
        RecordingLauncher launcher;
        DialogErrorReporter reporter(launcher, texts);
        // Queues a zero-time timer that fires inside the modal loop of the next showError() and
        // performs the actions in order. "close" uses the close box; any other name clicks the
        // button with that object name.
        const auto answerWith = [](QList<const char *> actions) {
            QTimer::singleShot(0, [actions] {
                auto *dialog = qobject_cast<ErrorReportDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                for (const char *action : actions) {
                    if (qstrcmp(action, "close") == 0)
                        dialog->close();
                    else
                        dialog->findChild<QPushButton *>(QLatin1String(action))->click();
                }
            });
        };
        // Information, then Ignore: the web page opens, then the report is hidden.
        answerWith({"Command2", "Command1"});
        reporter.showError(ErrorRecord{7, QStringLiteral("Out of memory")});
        answerWith({"Command2", "Command1"});
        reporter.showError(ErrorRecord{53, QStringLiteral("File not found")});
        // The second report reused the instance kept by Ignore, so the tool started by the
        // constructor ran only once.
        QCOMPARE(launcher.starts.size(), 1); // Ignore kept it loaded
        // Each report looks up the error it was given.
        QCOMPARE(launcher.urls.size(), 2);
        QVERIFY(launcher.urls.at(0).query().startsWith(QStringLiteral("n=7&")));
        QVERIFY(launcher.urls.at(1).query().startsWith(QStringLiteral("n=53&")));
        answerWith({"close"});
        // The third report is closed with the close box, which discards it.
        reporter.showError(ErrorRecord{});
        answerWith({"Command1"});
        reporter.showError(ErrorRecord{});
        // After the discard, the fourth report needed a new dialog, so the tool was started a
        // second time.
        QCOMPARE(launcher.starts.size(), 2); // the close box discarded it
    }
};

QTEST_MAIN(TestErrorReportDialog)
#include "tst_errorreportdialog.moc"
