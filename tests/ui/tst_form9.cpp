// The error report: its texts, its three buttons, the system report tool, one instance.
#include "dialogs/Form9.h"
#include "dialogs/Form9Reporter.h"
#include "errors/ErrorRecord.h"
#include "RecordingLauncher.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

class TestForm9 : public QObject
{
    Q_OBJECT
    TestEnvironment env;

    static QPushButton *button(Form9 &form, const char *name)
    {
        return form.findChild<QPushButton *>(QLatin1String(name));
    }

private Q_SLOTS:
    void fixedGermanTexts()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, env.folder());
        QCOMPARE(form.windowTitle(), QStringLiteral(" "));
        QCOMPARE(form.size(), QSize(328, 107));
        QCOMPARE(button(form, "Command1")->text(), QStringLiteral("&Ignorieren"));
        QCOMPARE(button(form, "Command2")->text(), QStringLiteral("&Informationen"));
        QCOMPARE(button(form, "Command3")->text(), QStringLiteral("&Abbrechen"));
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("Label1"))
                    ->text()
                    .startsWith(QStringLiteral("Während der Ausführung von Parlora")));
        form.show();
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : form.focusWidget(),
                 button(form, "Command1"));
    }

    void loadStartsSystemReport()
    {
        RecordingLauncher launcher;
        launcher.startSucceeds = false; // a missing tool goes unnoticed
        Form9 form(launcher, env.folder());
        QCOMPARE(launcher.starts.size(), 1);
        QCOMPARE(launcher.starts.at(0).program, env.programFolder() + QStringLiteral("/sysinfo"));
        QCOMPARE(launcher.starts.at(0).arguments, QStringList{QStringLiteral("-s")});
    }

    void ignoreHides()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, env.folder());
        form.show();
        QTest::mouseClick(button(form, "Command1"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.discarded());
        QVERIFY(launcher.urls.isEmpty());
        QVERIFY(launcher.exits.isEmpty());
    }

    void enterPressesTheFocusedButton()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, env.folder());
        form.show();
        button(form, "Command2")->setFocus();
        QTest::keyClick(button(form, "Command2"), Qt::Key_Return);
        QCOMPARE(launcher.urls.size(), 1);
        QVERIFY(launcher.exits.isEmpty());
    }

    void escapeDoesNothing()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, env.folder());
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }

    void informationOpensPage_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("no sound card")
            << 0 << "Keine Soundkarte installiert."
            << QByteArray("n=0&desc=Keine%20Soundkarte%20installiert.&p=Parlora");
        QTest::newRow("negative, with & and #")
            << int(-2147483647 - 1) << "a&b #1 ü"
            << QByteArray("n=-2147483648&desc=a%26b%20%231%20%C3%BC&p=Parlora");
        QTest::newRow("empty") << 53 << "" << QByteArray("n=53&desc=&p=Parlora");
    }
    void informationOpensPage()
    {
        QFETCH(int, number);
        QFETCH(QString, description);
        QFETCH(QByteArray, query);
        RecordingLauncher launcher;
        Form9 form(launcher, env.folder());
        form.setError(ErrorRecord{number, description});
        form.show();
        QTest::mouseClick(button(form, "Command2"), Qt::LeftButton);
        QCOMPARE(launcher.urls.size(), 1);
        const QUrl url = launcher.urls.at(0);
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.path(), QStringLiteral("/error.php"));
        QCOMPARE(url.query(QUrl::FullyEncoded).toLatin1(), query);
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("desc"), QUrl::FullyDecoded),
                 description);
        QVERIFY(form.isVisible()); // the user still has to choose
    }

    void abortEndsAtOnce()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, env.folder());
        form.show();
        QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
        QCOMPARE(launcher.exits, QList<int>{0});
    }

    void closeBoxDiscards()
    {
        RecordingLauncher launcher;
        Form9 form(launcher, env.folder());
        form.show();
        QVERIFY(form.close());
        QVERIFY(form.discarded());
        QVERIFY(launcher.exits.isEmpty());
    }

    // The reporter shows one instance modally; a timer answers for the user.
    void reporterKeepsOneInstanceUntilClosed()
    {
        RecordingLauncher launcher;
        Form9Reporter reporter(launcher, env.folder());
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
        QCOMPARE(launcher.starts.size(), 1); // Ignore kept it loaded
        // Each report looks up the error it was given.
        QCOMPARE(launcher.urls.size(), 2);
        QVERIFY(launcher.urls.at(0).query().startsWith(QStringLiteral("n=7&")));
        QVERIFY(launcher.urls.at(1).query().startsWith(QStringLiteral("n=53&")));
        answerWith({"close"});
        reporter.showError(ErrorRecord{});
        answerWith({"Command1"});
        reporter.showError(ErrorRecord{});
        QCOMPARE(launcher.starts.size(), 2); // the close box discarded it
    }
};

QTEST_MAIN(TestForm9)
#include "tst_form9.moc"
