/*
 * Checks the rules of the Settings store. Read gives its default only for a missing key, and an
 * empty stored value comes back as empty. Section and key names match in any letter case, and a
 * write keeps a single spelling. DeleteAll empties every section and can be repeated. Reads see
 * edits made to the file by other programs, a damaged file yields defaults, and the store is an
 * INI file at the environment's config path. init clears the store before each test.
 */
#include "TestEnvironment.h"

#include "app/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readGivesDefaultOnlyForMissingKeys();
    void namesMatchWithoutLetterCase_data();
    void namesMatchWithoutLetterCase();
    void writeReplacesOtherLetterCase();
    void deleteAllRemovesEverySection();
    void readsSeeChangesMadeByOthers();
    void brokenStoreGivesDefaults_data();
    void brokenStoreGivesDefaults();
    void storeLivesInTheConfigFolder();

private:
    TestEnvironment m_env;
};

void TestSettings::init()
{
    m_env.clearSettings();
}

void TestSettings::readGivesDefaultOnlyForMissingKeys()
{
    QCOMPARE(Settings::Read("data", "language", "deutsch"), QStringLiteral("deutsch"));
    Settings::Write("data", "language", "");
    // An empty value written on purpose is returned as empty and is not replaced by the default.
    QCOMPARE(Settings::Read("data", "language", "deutsch"), QString(""));
    Settings::Write("data", "language", "english");
    QCOMPARE(Settings::Read("data", "language", "deutsch"), QStringLiteral("english"));
    QCOMPARE(Settings::Read("data", "other", "x"), QStringLiteral("x"));
    // The same key name in another section does not match.
    QCOMPARE(Settings::Read("controls", "language", "y"), QStringLiteral("y"));
}

void TestSettings::namesMatchWithoutLetterCase_data()
{
    QTest::addColumn<QString>("writeSection");
    QTest::addColumn<QString>("writeKey");
    QTest::addColumn<QString>("readSection");
    QTest::addColumn<QString>("readKey");
    QTest::newRow("same") << "controls" << "Combo1" << "controls" << "Combo1";
    QTest::newRow("key") << "controls" << "combo1" << "controls" << "COMBO1";
    QTest::newRow("section") << "Controls" << "Combo1" << "CONTROLS" << "Combo1";
    QTest::newRow("both") << "SETTINGS" << "chkcorrectspeech" << "settings" << "chkCorrectSpeech";
}

void TestSettings::namesMatchWithoutLetterCase()
{
    QFETCH(QString, writeSection);
    QFETCH(QString, writeKey);
    QFETCH(QString, readSection);
    QFETCH(QString, readKey);
    // Written under one spelling and read under another; every row must find the value "3" instead
    // of the default "0".
    Settings::Write(writeSection, writeKey, "3");
    QCOMPARE(Settings::Read(readSection, readKey, "0"), QStringLiteral("3"));
}

void TestSettings::writeReplacesOtherLetterCase()
{
    Settings::Write("controls", "combo1", "1");
    // The second write uses a different spelling of the same section and key, and it must replace
    // the first value, not add a second entry.
    Settings::Write("Controls", "Combo1", "2");
    QCOMPARE(Settings::Read("controls", "COMBO1", "0"), QStringLiteral("2"));

    // QSettings opened directly on the file shows the keys as stored, so the loop counts every
    // spelling of controls/combo1 that is actually in the file.
    QSettings raw(m_env.configFile(), QSettings::IniFormat);
    int matching = 0;
    for (const QString &key : raw.allKeys())
        matching += key.compare("controls/combo1", Qt::CaseInsensitive) == 0;
    QCOMPARE(matching, 1);
}

void TestSettings::deleteAllRemovesEverySection()
{
    Settings::Write("data", "language", "english");
    Settings::Write("controls", "Combo2", "4");
    Settings::Write("settings", "chkCorrectSpeech", "0");
    Settings::DeleteAll();
    QCOMPARE(Settings::Read("data", "language", "deutsch"), QStringLiteral("deutsch"));
    QCOMPARE(Settings::Read("controls", "Combo2", "0"), QStringLiteral("0"));
    QCOMPARE(Settings::Read("settings", "chkCorrectSpeech", "1"), QStringLiteral("1"));
    Settings::DeleteAll(); // nothing left to delete: no failure
    QCOMPARE(Settings::Read("data", "language", "deutsch"), QStringLiteral("deutsch"));
}

void TestSettings::readsSeeChangesMadeByOthers()
{
    Settings::Write("data", "startdelay", "2000");
    QCOMPARE(Settings::Read("data", "startdelay", "x"), QStringLiteral("2000"));
    QTest::qWait(1100); // file times have a resolution of a second on some file systems
    QFile file(m_env.configFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is rewritten directly, as another program would do it, so the following Read must
    // reload it instead of returning the value 2000 it read before.
    file.write("[data]\nstartdelay=500\n");
    file.close();
    QCOMPARE(Settings::Read("data", "startdelay", "x"), QStringLiteral("500"));
}

void TestSettings::brokenStoreGivesDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    // The length 12 is given because the content starts with a NUL byte, which would otherwise end
    // the literal at once.
    QTest::newRow("binary") << QByteArray("\x00\xFF[data\x01]\n\x80=\x9F", 12);
    QTest::newRow("unclosed section") << QByteArray("[data\nlanguage");
    QTest::newRow("only garbage") << QByteArray("=====\n[[[]]]\n");
}

void TestSettings::brokenStoreGivesDefaults()
{
    QFETCH(QByteArray, content);
    // The wait makes the file written below newer than any earlier write, so Read cannot treat it
    // as unchanged.
    QTest::qWait(1100);
    // The folder may not exist after init cleared the store, and the file cannot be opened for
    // writing without it.
    QDir().mkpath(QFileInfo(m_env.configFile()).absolutePath());
    QFile file(m_env.configFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QCOMPARE(Settings::Read("data", "language", "deutsch"), QStringLiteral("deutsch"));
    QCOMPARE(Settings::Read("controls", "Combo1", "0"), QStringLiteral("0"));
}

void TestSettings::storeLivesInTheConfigFolder()
{
    Settings::Write("data", "path", "/opt/parlora");
    // The first Write creates the file at the environment's config path.
    QVERIFY(QFile::exists(m_env.configFile()));
    QSettings raw(m_env.configFile(), QSettings::IniFormat);
    QCOMPARE(raw.value("data/path").toString(), QStringLiteral("/opt/parlora"));
}

// The settings tests need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
