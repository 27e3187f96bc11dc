/*
 * Checks the settings store: one backed by an INI file in the config folder and one held in
 * memory, which must keep the same rules. Most tests run on both stores through store(memory); the
 * rest use the native store, because they look at the file itself or write it behind the store's
 * back with writeStore. init empties both stores before every test function and every data row, so
 * no value carries over. The tests pin down defaults for missing keys only, section and key names
 * without letter case, and reads that see outside edits. They also cover garbage files giving
 * defaults and hand-edited values coming back as plain text.
 */
#include "TestEnvironment.h"

#include "settings/MemorySettings.h"
#include "settings/NativeSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readGivesDefaultOnlyForMissingKeys_data();
    void readGivesDefaultOnlyForMissingKeys();
    void namesMatchWithoutLetterCase_data();
    void namesMatchWithoutLetterCase();
    void writeReplacesOtherLetterCase();
    void deleteAllRemovesEverySection();
    void readsSeeChangesMadeByOthers();
    void brokenStoreGivesDefaults_data();
    void brokenStoreGivesDefaults();
    void storeLivesInTheConfigFolder();
    void handEditedValuesComeBackAsStored_data();
    void handEditedValuesComeBackAsStored();
    void typedValuesCompareTexts_data();
    void typedValuesCompareTexts();

private:
    // Writes the store as another program would. Its modification time is set apart from any
    // before, so that the store sees the change at once instead of after the second or two
    // that some file systems need to tell two times apart.
    void writeStore(const QByteArray &content);
    // The native store or the one in memory, which keeps the same rules.
    Settings &store(bool memory) { return memory ? static_cast<Settings &>(m_memory) : m_native; }

    TestEnvironment m_env;
    NativeSettings m_native;
    MemorySettings m_memory;
    // Counts writeStore calls over the whole run and is never reset, so each outside write gets a
    // modification time of its own.
    int m_storeWrites = 0;
};

void TestSettings::writeStore(const QByteArray &content)
{
    // The config folder may not exist yet after deleteAll, so it is made before the file is
    // opened.
    QDir().mkpath(QFileInfo(m_env.configFile()).absolutePath());
    QFile file(m_env.configFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.close();
    // The first call gives now minus 3601 s, the second now minus 3602 s, and so on, each a second
    // apart. An hour back also keeps them far from the current time that the store's own writes
    // get.
    const QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-3600 - ++m_storeWrites);
    // The file is opened again because setFileTime needs an open file; Truncate is left out so the
    // content just written stays.
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(file.fileName()));
}

void TestSettings::init()
{
    // Empties both stores before every row, so each test starts from defaults.
    m_native.deleteAll();
    m_memory.deleteAll();
}

void TestSettings::readGivesDefaultOnlyForMissingKeys_data()
{
    QTest::addColumn<bool>("memory");
    QTest::newRow("native") << false;
    QTest::newRow("memory") << true;
}

void TestSettings::readGivesDefaultOnlyForMissingKeys()
{
    QFETCH(bool, memory);
    Settings &settings = store(memory);
    QCOMPARE(settings.read("data", "language", "deutsch"), QStringLiteral("deutsch"));
    settings.write("data", "language", "");
    // A value written as an empty text is stored: the read gives "" and not the default.
    QCOMPARE(settings.read("data", "language", "deutsch"), QString(""));
    settings.write("data", "language", "english");
    QCOMPARE(settings.read("data", "language", "deutsch"), QStringLiteral("english"));
    QCOMPARE(settings.read("data", "other", "x"), QStringLiteral("x"));
    // The same key in another section is a different entry.
    QCOMPARE(settings.read("controls", "language", "y"), QStringLiteral("y"));
    settings.deleteAll();
    QCOMPARE(settings.read("data", "language", "deutsch"), QStringLiteral("deutsch"));
}

void TestSettings::namesMatchWithoutLetterCase_data()
{
    QTest::addColumn<bool>("memory");
    QTest::addColumn<QString>("writeSection");
    QTest::addColumn<QString>("writeKey");
    QTest::addColumn<QString>("readSection");
    QTest::addColumn<QString>("readKey");
    // Each case is added once per store, with the row name prefixed "native" or "memory".
    for (const bool memory : {false, true}) {
        const char *store = memory ? "memory" : "native";
        QTest::addRow("%s: same", store) << memory << "controls"
                                         << "Combo1"
                                         << "controls"
                                         << "Combo1";
        QTest::addRow("%s: key", store) << memory << "controls"
                                        << "combo1"
                                        << "controls"
                                        << "COMBO1";
        QTest::addRow("%s: section", store) << memory << "Controls"
                                            << "Combo1"
                                            << "CONTROLS"
                                            << "Combo1";
        QTest::addRow("%s: both", store) << memory << "SETTINGS"
                                         << "chkcorrectspeech"
                                         << "settings"
                                         << "chkCorrectSpeech";
    }
}

void TestSettings::namesMatchWithoutLetterCase()
{
    QFETCH(bool, memory);
    QFETCH(QString, writeSection);
    QFETCH(QString, writeKey);
    QFETCH(QString, readSection);
    QFETCH(QString, readKey);
    Settings &settings = store(memory);
    settings.write(writeSection, writeKey, "3");
    QCOMPARE(settings.read(readSection, readKey, "0"), QStringLiteral("3"));
    // Writing through the other spelling must change the same entry and not add a second one.
    settings.write(readSection, readKey, "4");
    QCOMPARE(settings.read(writeSection, writeKey, "0"), QStringLiteral("4"));
}

void TestSettings::writeReplacesOtherLetterCase()
{
    m_native.write("controls", "combo1", "1");
    m_native.write("Controls", "Combo1", "2");
    QCOMPARE(m_native.read("controls", "COMBO1", "0"), QStringLiteral("2"));

    // Opens the file directly, so one key that matches "controls/combo1" without case proves the
    // second write replaced the first instead of adding to it.
    QSettings raw(m_env.configFile(), QSettings::IniFormat);
    int matching = 0;
    for (const QString &key : raw.allKeys())
        matching += key.compare("controls/combo1", Qt::CaseInsensitive) == 0;
    QCOMPARE(matching, 1);
}

void TestSettings::deleteAllRemovesEverySection()
{
    m_native.write("data", "language", "english");
    m_native.write("controls", "Combo2", "4");
    m_native.write("settings", "chkCorrectSpeech", "0");
    m_native.deleteAll();
    QCOMPARE(m_native.read("data", "language", "deutsch"), QStringLiteral("deutsch"));
    QCOMPARE(m_native.read("controls", "Combo2", "0"), QStringLiteral("0"));
    QCOMPARE(m_native.read("settings", "chkCorrectSpeech", "1"), QStringLiteral("1"));
    // A second deleteAll on an already empty store must still succeed.
    m_native.deleteAll(); // nothing left to delete: no failure
    QCOMPARE(m_native.read("data", "language", "deutsch"), QStringLiteral("deutsch"));
}

void TestSettings::readsSeeChangesMadeByOthers()
{
    m_native.write("data", "startdelay", "2000");
    QCOMPARE(m_native.read("data", "startdelay", "x"), QStringLiteral("2000"));
    // Rewrites the file behind the store's back; the read after it must give the new 500 and not
    // the 2000 it had seen.
    writeStore("[data]\nstartdelay=500\n");
    QCOMPARE(m_native.read("data", "startdelay", "x"), QStringLiteral("500"));
}

void TestSettings::brokenStoreGivesDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    // The explicit length of 12 keeps the leading NUL byte, which would otherwise end the literal
    // at once.
    QTest::newRow("binary") << QByteArray("\x00\xFF[data\x01]\n\x80=\x9F", 12);
    QTest::newRow("unclosed section") << QByteArray("[data\nlanguage");
    QTest::newRow("only garbage") << QByteArray("=====\n[[[]]]\n");
}

// Whatever the file holds, reads of keys it cannot supply give the caller's default.
void TestSettings::brokenStoreGivesDefaults()
{
    QFETCH(QByteArray, content);
    writeStore(content);
    QCOMPARE(m_native.read("data", "language", "deutsch"), QStringLiteral("deutsch"));
    QCOMPARE(m_native.read("controls", "Combo1", "0"), QStringLiteral("0"));
}

void TestSettings::storeLivesInTheConfigFolder()
{
    m_native.write("data", "path", "/opt/parlora");
    QVERIFY(QFile::exists(m_env.configFile()));
    QSettings raw(m_env.configFile(), QSettings::IniFormat);
    // QSettings reads the same file back, so the store writes INI that QSettings understands under
    // "section/key".
    QCOMPARE(raw.value("data/path").toString(), QStringLiteral("/opt/parlora"));
}

void TestSettings::handEditedValuesComeBackAsStored_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("commas") << QByteArray("language=a,b") << QStringLiteral("a,b");
    QTest::newRow("commas and blanks")
        << QByteArray("language = a, b ,c ") << QStringLiteral("a, b ,c");
    QTest::newRow("comma at the end") << QByteArray("language=x,") << QStringLiteral("x,");
    // The quotes are dropped, but the comma inside and after them stays, and the value comes back
    // as one text and not a list.
    QTest::newRow("quoted parts") << QByteArray("language=\"a, b\",c") << QStringLiteral("a, b,c");
    QTest::newRow("escapes in a list")
        << QByteArray("language=a\\tb,\\x41\\\\,\\101") << QStringLiteral("a\tb,A\\,A");
    QTest::newRow("a type form") << QByteArray("language=@ByteArray(abc)")
                                 << QStringLiteral("@ByteArray(abc)");
    // The key is matched without letter case in the file too.
    QTest::newRow("key in other letter case")
        << QByteArray("LANGUAGE=1,5") << QStringLiteral("1,5");
    QTest::newRow("plain") << QByteArray("language=english") << QStringLiteral("english");
}

void TestSettings::handEditedValuesComeBackAsStored()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    // An [other] section with the same key must not be read, and "[Data]" with a capital must
    // match "data". The startdelay line checks that a value after the changed line is still read.
    writeStore("[other]\nlanguage=nicht hier\n[Data]\n" + line + "\nstartdelay=1,0\n");
    QCOMPARE(m_native.read("data", "language", "deutsch"), value);
    QCOMPARE(m_native.read("data", "startdelay", "2000"), QStringLiteral("1,0"));
    // What the program writes comes back the same way.
    m_native.write("data", "language", value);
    // A read with other letter case gets back what was just written, including commas and escaped
    // characters.
    QCOMPARE(m_native.read("DATA", "Language", "deutsch"), value);
}

void TestSettings::typedValuesCompareTexts_data()
{
    QTest::addColumn<QString>("key");
    // Any other text, "" included, is written under the key.
    QTest::addColumn<QString>("value"); // "<none>": not stored
    QTest::addColumn<bool>("correct");
    QTest::addColumn<bool>("hideSecond");
    QTest::addColumn<bool>("async");
    QTest::newRow("empty store") << ""
                                 << "<none>" << true << false << true;
    QTest::newRow("correction off") << "chkCorrectSpeech"
                                    << "0" << false << false << true;
    QTest::newRow("correction other text") << "chkCorrectSpeech"
                                           << " 1" << false << false << true;
    QTest::newRow("hide on") << "chkHideSecondWAVData"
                             << "1" << true << true << true;
    QTest::newRow("hide other text") << "chkHideSecondWAVData"
                                     << "nein" << true << false << true;
    QTest::newRow("hide empty") << "chkHideSecondWAVData"
                                << "" << true << false << true;
    QTest::newRow("hide edited by hand") << "chkHideSecondWAVData"
                                         << "-1" << true << false << true;
    // Asynchronous export is on unless the text is something else, as "2" here.
    QTest::newRow("async off") << "chkAnsynchronProgressing"
                               << "2" << true << false << false;
}

void TestSettings::typedValuesCompareTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, correct);
    QFETCH(bool, hideSecond);
    QFETCH(bool, async);
    // The key is written in capitals, so the typed getters are also shown to find it without
    // letter case.
    if (value != u"<none>")
        m_memory.write("Settings", key.toUpper(), value);
    QCOMPARE(m_memory.correctSpeech(), correct);
    QCOMPARE(m_memory.hideSecondWavData(), hideSecond);
    QCOMPARE(m_memory.asyncExport(), async);
    // A write to [Settings] must leave the defaults of other keys alone.
    QCOMPARE(m_memory.language(), QStringLiteral("deutsch"));
    QCOMPARE(m_memory.value(SettingKeys::StartDelay), QStringLiteral("2000"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
