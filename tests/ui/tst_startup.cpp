// A normal start: Main opens the start-up window, which hands the command line to the
// main window's load.
#include "dialogs/Form2.h"
#include "FakeSpeechControl.h"
#include "i18n/TextLookup.h"
#include "mainwindow/Form1.h"
#include "mainwindow/StartUp.h"
#include "program/ProgramStart.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
        const QString file = dir.filePath(QStringLiteral("Brief an Jürgen.txt"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write("Lieber J\xFCrgen");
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
        settings.write("data", "startdelay", "60000");
        TextLookup texts(env.folder());
        ScriptedPrompts prompts;
        RecordingLauncher launcher;
        RecordingErrorReporter reporter;
        FakeSpeechControl voice;
        FakeSpeechControl voice2;
        StartUp startUp(MainWindowServices{settings, texts, prompts, launcher, reporter, voice,
                                           voice2, [] { return true; }});
        const auto outcome = Main(commandLine, settings, texts, prompts,
                                  [&](const QString &line) { startUp.open(line); });
        QCOMPARE(outcome, StartOutcome::Running);
        QVERIFY(startUp.startWindow()->isVisible());
        QVERIFY(!startUp.mainWindow());

        startUp.startWindow()->Timer2_Timer();
        QVERIFY(startUp.mainWindow());
        QVERIFY(startUp.mainWindow()->isVisible());
        QVERIFY(!startUp.startWindow()->isVisible());
        QCOMPARE(startUp.mainWindow()->document().text(), document);
        QVERIFY(reporter.shown.isEmpty());
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
