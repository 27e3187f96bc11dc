/*
 * Checks how Main treats the command line. Only the exact switches "-fix", "-uninst" and "-setup"
 * end the program: "-fix" clears the store, "-uninst" clears it only after a Yes, and "-setup"
 * writes just data/path. Any other line starts normally: it is handed unchanged to the opener
 * callback and the stored language is loaded. init gives each row an empty store and fresh
 * scripted prompts, and run records every line Main opens, so an empty m_opened means Main never
 * started normally. One test runs the built program in a child process with no display.
 */
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"

#include "app/Main.h"
#include "app/SettingsStore.h"
#include "i18n/TextLookup.h"

#include <memory>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace {

// Writes one key into each of three sections, so storeIsEmpty can tell whether a deletion reached
// every section and not just one.
void fillStore()
{
    Settings::Write("data", "language", "english");
    Settings::Write("controls", "Combo1", "2");
    Settings::Write("settings", "chkCorrectSpeech", "0");
}

bool storeIsEmpty()
{
    // The default "-" is used instead of an empty string, so a key stored with an empty value
    // still counts as present; the result is true only when all three keys written by fillStore
    // are gone.
    return Settings::Read("data", "language", "-") == u"-"
        && Settings::Read("controls", "Combo1", "-") == u"-"
        && Settings::Read("settings", "chkCorrectSpeech", "-") == u"-";
}

} // namespace

class TestMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void commandLineJoinsArguments();
    void fixDeletesEverything_data();
    void fixDeletesEverything();
    void uninstAsksInTheUsersLanguage_data();
    void uninstAsksInTheUsersLanguage();
    void setupWritesOnlyTheProgramFolder();
    void otherCommandLinesStartNormally_data();
    void otherCommandLinesStartNormally();
    void setupWorksAsAProgramWithoutDisplay();

private:
    // Runs Main with the scripted prompts and an opener that appends each line it is given to
    // m_opened.
    StartOutcome run(const QString &commandLine);

    TestEnvironment m_env;
    // Rebuilt in init, so each row starts with no scripted answers and no recorded questions left
    // over from the row before.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Lines Main handed to its opener; it stays empty for every switch that ends the program.
    QStringList m_opened;
};

void TestMain::init()
{
    m_env.clearSettings();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_opened.clear();
}

StartOutcome TestMain::run(const QString &commandLine)
{
    return Main(commandLine, *m_prompts, [this](const QString &line) { m_opened << line; });
}

void TestMain::commandLineJoinsArguments()
{
    // The first argument is dropped and the rest are joined with single blanks, so the program
    // name alone gives an empty string and {"parlora", "my", "file.txt"} gives "my file.txt".
    QCOMPARE(CommandLineText({"parlora"}), QString());
    QCOMPARE(CommandLineText({"parlora", "-fix"}), QStringLiteral("-fix"));
    QCOMPARE(CommandLineText({"parlora", "my", "file.txt"}), QStringLiteral("my file.txt"));
}

void TestMain::fixDeletesEverything_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("filled store") << true;
    QTest::newRow("empty store") << false;
}

// The result must not depend on whether anything was stored: exactly one Information message with
// only an Ok button, and nothing opened.
void TestMain::fixDeletesEverything()
{
    QFETCH(bool, filled);
    if (filled)
        fillStore();
    m_prompts->answerMessage(QMessageBox::Ok);
    QCOMPARE(run("-fix"), StartOutcome::Ended);
    QVERIFY(storeIsEmpty());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_prompts->asked().size(), 1);
    QCOMPARE(m_prompts->asked()[0].icon, QMessageBox::Information);
    QCOMPARE(m_prompts->asked()[0].title, QStringLiteral("Parlora"));
    QCOMPARE(m_prompts->asked()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The text is fixed and bilingual, not taken from a language file, so it is shown even when no
    // language is set or loadable.
    QCOMPARE(m_prompts->asked()[0].text,
             QStringLiteral("Die Einstellungen wurden erfolgreich zurückgesetzt.\r\n\r\n"
                            "The settings were deleted sucessfully."));
}

void TestMain::uninstAsksInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("english, yes") << "english" << int(QMessageBox::Yes) << true;
    QTest::newRow("english, no") << "english" << int(QMessageBox::No) << false;
    QTest::newRow("deutsch, yes") << "deutsch" << int(QMessageBox::Yes) << true;
    QTest::newRow("missing language file, no") << "nowhere" << int(QMessageBox::No) << false;
}

// The expected question is looked up with CurrentLanguage set, then CurrentLanguage is cleared, so
// Main has to read the language from the store itself. The "nowhere" row has no language file, and
// the question must still match whatever the lookup gives in that case.
void TestMain::uninstAsksInTheUsersLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    fillStore();
    Settings::Write("data", "language", language);
    CurrentLanguage = language;
    const QString question = GetLanguageString("Uninst_DeleteSettings");
    CurrentLanguage.clear();

    m_prompts->answerMessage(QMessageBox::StandardButton(answer));
    QCOMPARE(run("-uninst"), StartOutcome::Ended);
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(m_prompts->asked().size(), 1);
    QCOMPARE(m_prompts->asked()[0].icon, QMessageBox::Question);
    QCOMPARE(m_prompts->asked()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m_prompts->asked()[0].text, question);
    QCOMPARE(storeIsEmpty(), deleted);
    // After No, the stored values must be left exactly as fillStore wrote them.
    if (!deleted)
        QCOMPARE(Settings::Read("controls", "Combo1", "-"), QStringLiteral("2"));
}

void TestMain::setupWritesOnlyTheProgramFolder()
{
    fillStore();
    // -setup records the environment's program folder under data/path, keeps the existing language
    // and control values, asks nothing and opens nothing.
    QCOMPARE(run("-setup"), StartOutcome::Ended);
    QCOMPARE(Settings::Read("data", "path", ""), m_env.programFolder());
    QCOMPARE(Settings::Read("data", "language", "-"), QStringLiteral("english"));
    QCOMPARE(Settings::Read("controls", "Combo1", "-"), QStringLiteral("2"));
    QVERIFY(m_prompts->asked().isEmpty());
    QVERIFY(m_opened.isEmpty());
}

void TestMain::otherCommandLinesStartNormally_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("empty") << "";
    // Matching is exact and case-sensitive on the whole line, so a capital switch, a switch
    // followed by more text and a leading blank all fall through to a normal start.
    QTest::newRow("capital switch") << "-FIX";
    QTest::newRow("switch with more text") << "-fix now";
    QTest::newRow("leading blank") << " -setup";
    QTest::newRow("document path") << "/tmp/some file.txt";
    QTest::newRow("text to speak") << "*SPEAK* Hallo *GO*";
}

void TestMain::otherCommandLinesStartNormally()
{
    QFETCH(QString, commandLine);
    Settings::Write("data", "language", "english");
    // A normal start returns Running, passes the line on untouched, loads the stored language into
    // CurrentLanguage, asks nothing and writes no data/path.
    QCOMPARE(run(commandLine), StartOutcome::Running);
    QCOMPARE(m_opened, QStringList{commandLine});
    QCOMPARE(CurrentLanguage, QStringLiteral("english"));
    QVERIFY(m_prompts->asked().isEmpty());
    QCOMPARE(Settings::Read("data", "path", "-"), QStringLiteral("-"));
}

void TestMain::setupWorksAsAProgramWithoutDisplay()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryDir config;
    // XDG_CONFIG_HOME points at a temporary folder, so the child's settings file is written there
    // and can be read back below.
    env.insert("XDG_CONFIG_HOME", config.path());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, the child has no display to use,
    // so -setup must complete without one.
    env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    const QString exe = QStringLiteral(PARLORA_RUNTIME_DIR "/parlora");
    program.start(exe, {"-setup"});
    // The child gets up to 30000 ms (30 s) to finish; a hang fails the test here instead of
    // blocking it.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QSettings written(config.path() + "/Parlora/Parlora.conf", QSettings::IniFormat);
    QCOMPARE(written.value("data/path").toString(), QStringLiteral(PARLORA_RUNTIME_DIR));
    // The written file must hold exactly one key, data/path, and nothing else.
    QCOMPARE(written.allKeys(), QStringList{"data/path"});
}

QTEST_MAIN(TestMain)
#include "tst_main.moc"
