// A normal start: Main opens the start-up window, which hands the command line to the
// main window's load.
#include "app/Main.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "dialogs/Form2.h"
#include "FakeSpeechControl.h"
#include "platform/ErrorRecord.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Drives a normal start through the whole chain: Main, the start-up window, its timer, then the
// main window holding the document.
class TestStartUp : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Kept for the whole test object, so the file that the _data function writes still exists when
    // its row runs.
    QTemporaryDir dir;

private Q_SLOTS:
    void init()
    {
        env.clearSettings();
        // Clears the shared error record so an earlier row cannot leave a reported error behind.
        CurrentError.clear();
    }

    void commandLineReachesMainWindow_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("document");
        const QString file = dir.filePath(QStringLiteral("Brief an Jürgen.txt"));
        QFile f(file);
        // The file's bytes are not valid UTF-8, yet the expected document is "Lieber Jürgen", so
        // loading must decode them with another encoding.
        if (f.open(QIODevice::WriteOnly))
            f.write("Lieber J\xFCrgen");
        // Only the text after the *SPEAK* marker becomes the document.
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
        // The test does not wait for this delay; it calls Timer2_Timer itself below to move on.
        Settings::Write("data", "startdelay", "60000");
        ScriptedPrompts prompts;
        RecordingLauncher launcher;
        RecordingErrorReporter reporter;
        FakeSpeechControl voice;
        FakeSpeechControl voice2;
        StartUp startUp(
            Form1::Services{prompts, launcher, reporter, voice, voice2, [] { return true; }});
        // The opener hands each line to startUp.open, so a normal start opens the start-up window
        // while the main window does not exist yet.
        const auto outcome =
            Main(commandLine, prompts, [&](const QString &line) { startUp.open(line); });
        QCOMPARE(outcome, StartOutcome::Running);
        QVERIFY(startUp.startWindow()->isVisible());
        QVERIFY(!startUp.mainWindow());

        // Firing the timer by hand replaces the start-up window with the main window, which must
        // hold the loaded document.
        startUp.startWindow()->Timer2_Timer();
        QVERIFY(startUp.mainWindow());
        QVERIFY(startUp.mainWindow()->isVisible());
        QVERIFY(!startUp.startWindow()->isVisible());
        QCOMPARE(startUp.mainWindow()->documentText(), document);
        QVERIFY(reporter.shown.isEmpty());
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
