// A normal start: Main opens the start-up window, which hands the command line to the
// main window's load.
#include "dialogs/DialogErrorReporter.h"
#include "dialogs/StartWindow.h"
#include "FakeSpeechControl.h"
#include "i18n/TextLookup.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/StartUp.h"
#include "program/ProgramStart.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

class TestStartUp : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    QTemporaryDir dir;

private Q_SLOTS:

    void commandLineReachesMainWindow_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("document");
        // The name holds blanks and a non-ASCII letter, so the row checks that a path like this
        // reaches the load whole.
        const QString file = dir.filePath(QStringLiteral("Brief an Jürgen.txt"));
        QFile f(file);
        // The file holds the single byte 0xFC, while the row expects "Lieber Jürgen". The load
        // must therefore read that byte as the Latin-1 ü and not as UTF-8. If the file can't be
        // opened, nothing is written and the row fails at the document compare.
        if (f.open(QIODevice::WriteOnly))
            f.write("Lieber J\xFCrgen");
        // A command line with the *SPEAK* prefix becomes the document text without the prefix. An
        // empty command line leaves the document empty.
        QTest::newRow("text to speak") << "*SPEAK*Guten Morgen"
                                       << "Guten Morgen";
        QTest::newRow("file with blanks") << file << "Lieber Jürgen";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void commandLineReachesMainWindow()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, document);
        MemorySettings settings;
        // A 60 s delay keeps the delay timer from firing during the test, so the hand-over happens
        // only when the test calls onStartDelayOver itself.
        settings.write("data", "startdelay", "60000");
        TextLookup texts(env.folder());
        ScriptedPrompts prompts;
        RecordingLauncher launcher;
        RecordingErrorReporter reporter;
        FakeSpeechControl voice;
        FakeSpeechControl voice2;
        // The first callable answers whether a sound device is there, and true means one is. The
        // second supplies the two speech controls.
        StartUp startUp(StartUpServices{settings, texts, prompts, launcher, reporter,
                                        [] { return true; },
                                        [&] {
                                            return SpeechControls{voice, voice2};
                                        }});
        // Main gets the command line and a callback that opens the start-up window with it.
        // Running means the program goes on after Main returns.
        const auto outcome = Main(commandLine, settings, texts, prompts,
                                  [&](const QString &line) { startUp.open(line); });
        QCOMPARE(outcome, StartOutcome::Running);
        QVERIFY(startUp.startWindow()->isVisible());
        // The main window is only made when the start delay is over.
        QVERIFY(!startUp.mainWindow());

        // This call makes the hand-over happen at once, without waiting for the timer.
        startUp.startWindow()->onStartDelayOver();
        QVERIFY(startUp.mainWindow());
        QVERIFY(startUp.mainWindow()->isVisible());
        QVERIFY(!startUp.startWindow()->isVisible());
        QCOMPARE(startUp.mainWindow()->document().text(), document);
        // The recording reporter collected nothing, so a normal start raises no report.
        QVERIFY(reporter.shown.isEmpty());
    }

    // The whole start as a user has it: the real report, answered from inside the event loop.
    void loadErrorsLeaveTheProgramRunning_data()
    {
        // soundCard false makes the sound question report a missing device. setting and value,
        // when given, store one bad control value. closeBox picks whether a report is shut with
        // its close box or answered with its button.
        QTest::addColumn<bool>("soundCard");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("no sound device, Ignore") << false << ""
                                                 << "" << false;
        QTest::newRow("no sound device, close box") << false << ""
                                                    << "" << true;
        QTest::newRow("voice index past the list") << true << "Combo2"
                                                   << "99" << false;
        QTest::newRow("check box state not a number") << true << "chkOnlyReadSelText"
                                                      << "ja" << false;
        QTest::newRow("check box state out of range") << true << "chkDoSelText"
                                                      << "2" << true;
        // This row has no sound device and a bad Combo1 as well, so it may raise more than one
        // report. The test asks only for at least one.
        QTest::newRow("filter index a fraction") << false << "Combo1"
                                                 << "1.5" << false;
    }
    void loadErrorsLeaveTheProgramRunning()
    {
        QFETCH(bool, soundCard);
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(bool, closeBox);
        MemorySettings settings;
        // A 1 ms delay lets the real delay timer do the hand-over almost at once inside the event
        // loop.
        settings.write("data", "startdelay", "1");
        if (!setting.isEmpty())
            settings.write("controls", setting, value);

        // Each call builds fresh services but shares settings. The second run therefore sees what
        // the first run stored when it closed.
        const auto start = [&](bool withSound, bool answerWithCloseBox) {
            TextLookup texts(env.folder());
            ScriptedPrompts prompts;
            RecordingLauncher launcher;
            // The real reporter shows a modal dialog, so it can only be answered from a timer that
            // runs inside the event loop.
            DialogErrorReporter reporter(launcher, texts);
            FakeSpeechControl voice;
            FakeSpeechControl voice2;
            StartUp startUp(StartUpServices{settings, texts, prompts, launcher, reporter,
                                            [&] { return withSound; },
                                            [&] {
                                                return SpeechControls{voice, voice2};
                                            }});
            // The user: answers each report, and closes the main window once it has stood
            // for a while.
            int reports = 0;
            int shownFor = 0;
            QTimer user;
            user.setInterval(20);
            // Every 20 ms the timer answers an open report named Form9. Only while no such report
            // is open and the main window is visible does it count toward closing the main window.
            QObject::connect(&user, &QTimer::timeout, &user, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (modal && modal->objectName() == u"Form9" && modal->isVisible()) {
                    ++reports;
                    if (answerWithCloseBox)
                        modal->close();
                    else
                        QTest::mouseClick(modal->findChild<QPushButton *>("Command1"),
                                          Qt::LeftButton);
                } else if (startUp.mainWindow() && startUp.mainWindow()->isVisible() &&
                           ++shownFor == 15) {
                    startUp.mainWindow()->close();
                }
            });
            user.start();
            // If the program never exits, this timer ends the loop after 20 s with code 99. The
            // compare with 0 then fails instead of the test hanging.
            QTimer stuck;
            stuck.setSingleShot(true);
            QObject::connect(&stuck, &QTimer::timeout, &stuck, [] { QCoreApplication::exit(99); });
            stuck.start(20000);
            Main(QString(), settings, texts, prompts,
                 [&](const QString &line) { startUp.open(line); });
            // exec runs until the program leaves the loop. Exit code 0 means it ended through the
            // closed main window, not through the stuck timer.
            const int exitCode = QCoreApplication::exec();
            return std::pair{exitCode, std::pair{reports, shownFor}};
        };

        const auto [exitCode, seen] = start(soundCard, closeBox);
        const auto [reports, shownFor] = seen;
        QCOMPARE(exitCode, 0);
        QVERIFY(reports >= 1);
        QCOMPARE(shownFor, 15); // the main window stood until the user closed it
        // The close step stored sound values: the next start reports nothing.
        for (const char *key : {"chkOnlyReadSelText", "chkDoSelText", "Combo1", "Combo2"}) {
            const QString stored = settings.read("controls", key, "<none>");
            QVERIFY2(stored == u"0" || stored == u"1", key);
        }
        // This run has a sound device and only the stored values, so it must show no report and
        // still stand for 15 ticks.
        const auto [nextExitCode, nextSeen] = start(true, false);
        QCOMPARE(nextExitCode, 0);
        QCOMPARE(nextSeen.first, 0);
        QCOMPARE(nextSeen.second, 15);
    }

    // The engine starts behind the start-up window, not before it.
    void speechStartsOnceTheStartWindowShows()
    {
        MemorySettings settings;
        settings.write("data", "startdelay", "60000");
        TextLookup texts(env.folder());
        ScriptedPrompts prompts;
        RecordingLauncher launcher;
        RecordingErrorReporter reporter;
        FakeSpeechControl voice;
        FakeSpeechControl voice2;
        bool startWindowShown = false;
        // This starts as true, so the check below passes only if the speech callback actually ran
        // and found no main window.
        bool mainWindowMade = true;
        // The callback captures started by reference, and it is set before open. That works
        // because the callback runs only after open starts speech.
        StartUp *started = nullptr;
        StartUp startUp(StartUpServices{settings, texts, prompts, launcher, reporter,
                                        [] { return true; },
                                        [&] {
                                            // This records the state of both windows at the moment
                                            // the speech controls are made.
                                            startWindowShown = started->startWindow()->isVisible();
                                            mainWindowMade = started->mainWindow() != nullptr;
                                            return SpeechControls{voice, voice2};
                                        }});
        started = &startUp;
        startUp.open(QString());
        // Speech starts after open returns, so the test waits for it for up to 5 s.
        QVERIFY(QTest::qWaitFor([&] { return startUp.speechStarted(); }, 5000));
        QVERIFY(startWindowShown);
        QVERIFY(!mainWindowMade);
        startUp.startWindow()->onStartDelayOver();
        QVERIFY(startUp.mainWindow()->isVisible());
        // After the hand-over the first speech control has been asked for its voice count.
        QVERIFY(!voice.callsNamed(QStringLiteral("VoiceCount")).isEmpty());
    }

    // A sound server that takes its time to answer holds up neither the start nor the window:
    // the question runs on a thread of its own, and its answer is reported when it comes.
    void soundQuestionWaitsOffTheWindow()
    {
        MemorySettings settings;
        settings.write("data", "startdelay", "60000");
        TextLookup texts(env.folder());
        ScriptedPrompts prompts;
        RecordingLauncher launcher;
        RecordingErrorReporter reporter;
        FakeSpeechControl voice;
        FakeSpeechControl voice2;
        // These are atomic because the sound question runs on a thread other than the test's.
        std::atomic<bool> askedOnGuiThread = false;
        std::atomic<bool> answering = false;
        StartUp startUp(StartUpServices{settings, texts, prompts, launcher, reporter,
                                        [&] {
                                            askedOnGuiThread =
                                                QThread::currentThread() == qApp->thread();
                                            // A server that answers late (or the test's
                                            // 10 s, should the window wait for it).
                                            QDeadlineTimer late(10000);
                                            while (!answering && !late.hasExpired())
                                                QThread::msleep(5);
                                            // false means no sound device, so exactly one report
                                            // is expected once the answer arrives.
                                            return false;
                                        },
                                        [&] {
                                            return SpeechControls{voice, voice2};
                                        }});
        startUp.open(QStringLiteral("*SPEAK*Hallo"));
        startUp.startWindow()->onStartDelayOver();
        QVERIFY(!askedOnGuiThread);
        QVERIFY(startUp.mainWindow()->isVisible());
        QCOMPARE(startUp.mainWindow()->document().text(), QStringLiteral("Hallo"));
        // While the question is still open, no report has been shown.
        QVERIFY(reporter.shown.isEmpty());
        // Releasing the worker lets it return. QTRY_COMPARE then spins the event loop until the
        // report arrives or its default timeout ends.
        answering = true;
        QTRY_COMPARE(reporter.shown.size(), 1);
        QCOMPARE(reporter.shown.at(0).Number, 0);
        QCOMPARE(reporter.shown.at(0).Description, QStringLiteral("Keine Soundkarte installiert."));
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
