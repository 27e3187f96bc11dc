/*
 * Tests Main, the start of the program, with settings held in memory, a TextLookup, prompts
 * answered from a script, and a callback that records each command line handed on to the main
 * window instead of opening it. init resets all four before every test, so each test sets up its
 * own store, language and answers. The switches -fix, -uninst and -setup end the start after their
 * work. Any other line goes on to the main window unchanged, and ParseCommandLine turns such a
 * line into text to speak or a document path. The last test runs the built program as its own
 * process to check -setup without a display.
 */
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"

#include "i18n/TextLookup.h"
#include "program/CommandLine.h"
#include "program/ProgramStart.h"
#include "settings/MemorySettings.h"

#include <memory>
#include <QProcess>
#include <QSettings>
#include <QTest>

class TestMain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void commandLineJoinsArguments();
    void commandLineForTheMainWindow_data();
    void commandLineForTheMainWindow();
    void fixDeletesEverything_data();
    void fixDeletesEverything();
    void uninstAsksInTheUsersLanguage_data();
    void uninstAsksInTheUsersLanguage();
    void setupWritesOnlyTheProgramFolder();
    void otherCommandLinesStartNormally_data();
    void otherCommandLinesStartNormally();
    void setupWorksAsAProgramWithoutDisplay();

private:
    StartOutcome run(const QString &commandLine);
    void fillStore();

    TestEnvironment m_env;
    MemorySettings m_settings;
    // m_env is declared above m_texts and so is constructed first, which m_texts needs for its
    // folder.
    TextLookup m_texts{m_env.folder()};
    // Held by pointer so init can put a fresh instance in place, dropping the answers and recorded
    // questions of the test before.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    QStringList m_opened;
};

void TestMain::init()
{
    m_settings.deleteAll();
    // An empty language, so otherCommandLinesStartNormally can show that Main itself sets the
    // language from the store.
    m_texts.SetCurrentLanguage(QString());
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_opened.clear();
}

StartOutcome TestMain::run(const QString &commandLine)
{
    return Main(commandLine, m_settings, m_texts, *m_prompts,
                [this](const QString &line) { m_opened << line; });
}

// One value in each of three groups, so a test can tell a whole deletion from a partial one.
void TestMain::fillStore()
{
    m_settings.write("data", "language", "english");
    m_settings.write("controls", "Combo1", "2");
    m_settings.write("settings", "chkCorrectSpeech", "0");
}

void TestMain::commandLineJoinsArguments()
{
    // The first entry, the program, is dropped and the rest are joined with single blanks:
    // {"parlora", "my", "file.txt"} gives "my file.txt".
    QCOMPARE(CommandLineText({"parlora"}), QString());
    QCOMPARE(CommandLineText({"parlora", "-fix"}), QStringLiteral("-fix"));
    QCOMPARE(CommandLineText({"parlora", "my", "file.txt"}), QStringLiteral("my file.txt"));
}

void TestMain::commandLineForTheMainWindow_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text"); // the text, or the path
    QTest::addColumn<bool>("speak");
    const int text = CommandLineRequest::Text;
    const int document = CommandLineRequest::Document;
    QTest::newRow("empty") << "" << int(CommandLineRequest::Nothing) << "" << false;
    QTest::newRow("text") << "*SPEAK*Hallo Welt" << text << "Hallo Welt" << false;
    QTest::newRow("text and go") << "*SPEAK*Hallo*GO*" << text << "Hallo" << true;
    // Both markers are removed wherever and however often they appear: "*GO*eins
    // *SPEAK*zwei*SPEAK*" leaves "eins zwei" and sets speak.
    QTest::newRow("markers anywhere, twice")
        << "*GO*eins *SPEAK*zwei*SPEAK*" << text << "eins zwei" << true;
    QTest::newRow("quotes stay in a text") << "*SPEAK*\"Zitat\"" << text << "\"Zitat\"" << false;
    // "*GO*" only where the command line itself has it.
    QTest::newRow("go made by the removal") << "*G*SPEAK*O*" << text << "*GO*" << false;
    // Without "*SPEAK*" the whole line is a document path, markers included.
    QTest::newRow("go without speak") << "*GO*datei.txt" << document << "*GO*datei.txt" << false;
    QTest::newRow("path with blanks")
        << "/tmp/mein Brief.txt" << document << "/tmp/mein Brief.txt" << false;
    // The shell or the desktop took its quotes away: the ones left are the name's own.
    QTest::newRow("quotes in the name")
        << "/tmp/Das \"Zitat\".txt" << document << "/tmp/Das \"Zitat\".txt" << false;
    QTest::newRow("only quotes") << "\"\"" << document << "\"\"" << false;
}

void TestMain::commandLineForTheMainWindow()
{
    QFETCH(QString, commandLine);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, speak);
    const CommandLineRequest request = ParseCommandLine(commandLine);
    QCOMPARE(int(request.kind), kind);
    // A document row is checked against the path, any other row against the text.
    QCOMPARE(kind == CommandLineRequest::Document ? request.path : request.text, text);
    QCOMPARE(request.speak, speak);
}

void TestMain::fixDeletesEverything_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("filled store") << true;
    QTest::newRow("empty store") << false;
}

void TestMain::fixDeletesEverything()
{
    QFETCH(bool, filled);
    if (filled)
        fillStore();
    // The answer is scripted before run, because the one message of -fix is asked while run is
    // under way.
    m_prompts->answerMessage(Prompts::Ok);
    QCOMPARE(run("-fix"), StartOutcome::Ended);
    QVERIFY(m_settings.isEmpty());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_prompts->asked().size(), 1);
    QCOMPARE(m_prompts->asked()[0].icon, Prompts::Information);
    QCOMPARE(m_prompts->asked()[0].title, QStringLiteral("Parlora"));
    QCOMPARE(m_prompts->asked()[0].buttons, Prompts::Buttons(Prompts::Ok));
    // The same bilingual text with \r\n breaks is expected for the filled store and the empty one.
    QCOMPARE(m_prompts->asked()[0].text,
             QStringLiteral("Die Einstellungen wurden erfolgreich zurückgesetzt.\r\n\r\n"
                            "The settings were deleted sucessfully."));
}

void TestMain::uninstAsksInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("english, yes") << "english" << int(Prompts::Yes) << true;
    QTest::newRow("english, no") << "english" << int(Prompts::No) << false;
    QTest::newRow("deutsch, yes") << "deutsch" << int(Prompts::Yes) << true;
    QTest::newRow("missing language file, no") << "nowhere" << int(Prompts::No) << false;
}

void TestMain::uninstAsksInTheUsersLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    fillStore();
    // Overrides the "english" written by fillStore with the row's language.
    m_settings.write("data", "language", language);
    // A lookup of its own gives the expected question, independent of m_texts, which Main changes
    // while it runs; for "nowhere", which has no language file, the expected question is whatever
    // this lookup returns.
    TextLookup inLanguage(m_env.folder());
    inLanguage.SetCurrentLanguage(language);
    const QString question = inLanguage.GetLanguageString("Uninst_DeleteSettings");

    m_prompts->answerMessage(Prompts::Button(answer));
    QCOMPARE(run("-uninst"), StartOutcome::Ended);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_prompts->asked().size(), 1);
    QCOMPARE(m_prompts->asked()[0].icon, Prompts::Question);
    QCOMPARE(m_prompts->asked()[0].buttons, Prompts::Yes | Prompts::No);
    QCOMPARE(m_prompts->asked()[0].text, question);
    // Yes clears the whole store; No leaves it as it was, as the kept Combo1 value below shows.
    QCOMPARE(m_settings.isEmpty(), deleted);
    if (!deleted)
        QCOMPARE(m_settings.read("controls", "Combo1", "-"), QStringLiteral("2"));
}

void TestMain::setupWritesOnlyTheProgramFolder()
{
    fillStore();
    QCOMPARE(run("-setup"), StartOutcome::Ended);
    // -setup stores the program folder under data/path, keeps the other values and asks nothing.
    QCOMPARE(m_settings.read("data", "path", ""), m_env.programFolder());
    QCOMPARE(m_settings.read("data", "language", "-"), QStringLiteral("english"));
    QCOMPARE(m_settings.read("controls", "Combo1", "-"), QStringLiteral("2"));
    QVERIFY(m_prompts->asked().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

void TestMain::otherCommandLinesStartNormally_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("empty") << "";
    // None of these is exactly a switch: matching is case-sensitive, takes the whole line and does
    // not trim blanks, so "-FIX", "-fix now" and " -setup" all start normally.
    QTest::newRow("capital switch") << "-FIX";
    QTest::newRow("switch with more text") << "-fix now";
    QTest::newRow("leading blank") << " -setup";
    QTest::newRow("document path") << "/tmp/some file.txt";
    QTest::newRow("text to speak") << "*SPEAK* Hallo *GO*";
}

void TestMain::otherCommandLinesStartNormally()
{
    QFETCH(QString, commandLine);
    m_settings.write("data", "language", "english");
    QCOMPARE(run(commandLine), StartOutcome::Running);
    // The line reaches the main window unchanged, even when it is empty.
    QCOMPARE(m_opened, QStringList{commandLine});
    QCOMPARE(m_texts.CurrentLanguage(), QStringLiteral("english"));
    QVERIFY(m_prompts->asked().isEmpty());
    // Outside -setup nothing is written to data/path.
    QCOMPARE(m_settings.read("data", "path", "-"), QStringLiteral("-"));
}

void TestMain::setupWorksAsAProgramWithoutDisplay()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_CONFIG_HOME points at a temporary folder, so the run writes its settings there and not
    // into the user's configuration.
    QTemporaryDir config;
    env.insert("XDG_CONFIG_HOME", config.path());
    // The process gets no display variables and no chosen platform; exit code 0 below shows that
    // -setup finishes without them.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    const QString exe = QStringLiteral(PARLORA_RUNTIME_DIR "/parlora");
    program.start(exe, {"-setup"});
    // Waits up to 30 seconds, so a hang fails here instead of blocking the test run.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QSettings written(config.path() + "/Parlora/Parlora.conf", QSettings::IniFormat);
    QCOMPARE(written.value("data/path").toString(), QStringLiteral(PARLORA_RUNTIME_DIR));
    // data/path must be the only key the run wrote.
    QCOMPARE(written.allKeys(), QStringList{"data/path"});
}

QTEST_MAIN(TestMain)
#include "tst_main.moc"
