#include "TestEnvironment.h"

#include "i18n/TextLookup.h"
#include "settings/MemorySettings.h"

#include <QFile>
#include <QTest>

class TestTextLookup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void languageString_data();
    void languageString();
    void languageFollowsCurrentLanguageAtOnce();
    void languageFileIsReadOncePerChange();
    void onlyPlainFileNamesAreLanguages_data();
    void onlyPlainFileNamesAreLanguages();
    void missingKeysAreListed_data();
    void missingKeysAreListed();
    void languageOfTheStart_data();
    void languageOfTheStart();
    void packageString_data();
    void packageString();
    void readIniStringCutsToSize_data();
    void readIniStringCutsToSize();

private:
    // The built-in German text of `key`.
    static QString german(const char *key);

    TestEnvironment m_env;
    // Built from m_env's folder, so m_env must stay declared before it to be constructed first.
    TextLookup m_texts{m_env.folder()};
};

QString TestTextLookup::german(const char *key)
{
    // No language file exists under this folder, so every look-up gives the built-in German text.
    TextLookup builtIn(ProgramFolder(QStringLiteral("/nonexistent")));
    return builtIn.GetLanguageString(QString::fromLatin1(key));
}

void TestTextLookup::init()
{
    QFile::remove(m_env.resourcesFolder() + QStringLiteral("/test.ini"));
    QFile::remove(m_env.programFolder() + QStringLiteral("/shareware.ini"));
    // Setting the language again after the files are removed drops what an earlier row read.
    m_texts.SetCurrentLanguage(QStringLiteral("test"));
}

// Each row writes resources/test.ini (unless `content` is null), makes it the current
// language and looks up `key`.
void TestTextLookup::languageString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // \xD6 is the Windows-1252 byte of Ö, matching the "Öffnen" the row expects.
    const QByteArray file = "[information]\r\nIsLanguageFile=true\r\n[language]\r\n"
                            "mnuNew=&New\r\nmnuSave=\r\nmnuSaveAs=???\r\nmnuCopy=???x\r\n"
                            "mnuOpen=\xD6\x66\x66nen\r\nunknown=x\r\n";
    QTest::newRow("present") << file << "mnuNew"
                             << "&New";
    QTest::newRow("key case-blind") << file << "MNUNEW"
                                    << "&New";
    QTest::newRow("windows-1252 text") << file << "mnuOpen"
                                       << "Öffnen";
    QTest::newRow("empty value") << file << "mnuSave"
                                 << "";
    QTest::newRow("longer value kept") << file << "mnuCopy"
                                       << "???x";
    // What the file lacks comes from the German texts built into the program.
    QTest::newRow("missing key") << file << "mnuCut" << german("mnuCut");
    QTest::newRow("value ??? counts as missing") << file << "mnuSaveAs" << german("mnuSaveAs");
    QTest::newRow("no [language] section")
        << QByteArray("[other]\r\nmnuNew=x\r\n") << "mnuNew" << german("mnuNew");
    QTest::newRow("missing file") << QByteArray() << "mnuNew" << german("mnuNew");
    QTest::newRow("binary file") << QByteArray("\x00\x01\xFF\xFE\x80\n\x9F", 7) << "mnuNew"
                                 << german("mnuNew");
    // A key the program does not use has no text, in the file or built in.
    QTest::newRow("key the program does not know") << file << "unknown"
                                                   << "";
    QTest::newRow("key of [information] is not a text") << file << "IsLanguageFile"
                                                        << "";
}

void TestTextLookup::languageString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The built-in German must not be empty; otherwise rows that expect german() would pass even
    // when nothing is found.
    QVERIFY(!german("mnuNew").isEmpty());
    if (!content.isNull())
        m_env.writeFile(QStringLiteral("resources/test.ini"), content);
    // The file is read when the language becomes current, so the language is set after the file is
    // written.
    m_texts.SetCurrentLanguage(QStringLiteral("test"));
    QCOMPARE(m_texts.GetLanguageString(key), expected);
}

void TestTextLookup::languageFollowsCurrentLanguageAtOnce()
{
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=Neu\n");
    m_env.writeFile(QStringLiteral("resources/other.ini"), "[language]\nmnuNew=New\n");
    m_texts.SetCurrentLanguage(QStringLiteral("test"));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("Neu"));
    m_texts.SetCurrentLanguage(QStringLiteral("other"));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("New"));
    // The unknown name stays current, but every text falls back to German.
    m_texts.SetCurrentLanguage(QStringLiteral("nonexistent"));
    QCOMPARE(m_texts.CurrentLanguage(), QStringLiteral("nonexistent"));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), german("mnuNew"));
}

// A language file is read when its language becomes current, not at every look-up: a large
// one costs its reading once. An edit applies at the next change of language.
void TestTextLookup::languageFileIsReadOncePerChange()
{
    const QString file = m_env.resourcesFolder() + QStringLiteral("/test.ini");
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=before\n");
    m_texts.SetCurrentLanguage(QStringLiteral("test"));
    // Removing the file right after the change shows the look-up uses what was read then.
    QVERIFY(QFile::remove(file));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("before"));
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=after\n");
    // An edit is not seen while the language stays current.
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("before"));
    // Setting the same language again counts as a change and reads the file anew.
    m_texts.SetCurrentLanguage(QStringLiteral("test"));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("after"));
}

void TestTextLookup::onlyPlainFileNamesAreLanguages_data()
{
    QTest::addColumn<QString>("language");
    // resources/../outside.ini exists: a name that reaches it must not load it.
    QTest::newRow("parent folder") << "../outside";
    QTest::newRow("deeper") << "../../outside";
    // An absolute path is refused as well, even one inside the program's own folder.
    QTest::newRow("absolute") << m_env.programFolder() + QStringLiteral("/outside");
    QTest::newRow("backslash") << "..\\outside";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
}
void TestTextLookup::onlyPlainFileNamesAreLanguages()
{
    QFETCH(QString, language);
    m_env.writeFile(QStringLiteral("outside.ini"), "[language]\nmnuNew=outside\n");
    m_texts.SetCurrentLanguage(language);
    // A refused name is not kept: the current language becomes "deutsch", not the "test" that init
    // set.
    QCOMPARE(m_texts.CurrentLanguage(), QStringLiteral("deutsch"));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), german("mnuNew"));

    // The same for a stored language.
    MemorySettings settings;
    settings.setLanguage(language);
    // With an American locale and nothing stored the choice would be "english", so "deutsch" shows
    // that a refused stored name falls to German and not to the locale.
    TextLookup stored(m_env.folder(), QLocale(QLocale::English, QLocale::UnitedStates));
    stored.ReadLanguageSetting(settings);
    QCOMPARE(stored.CurrentLanguage(), QStringLiteral("deutsch"));
    QCOMPARE(stored.GetLanguageString(QStringLiteral("mnuNew")), german("mnuNew"));
}

void TestTextLookup::missingKeysAreListed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("present");
    QTest::newRow("shipped English")
        << "english" << QByteArray() << QStringList() << QStringList{"mnuNew"};
    QTest::newRow("shipped German")
        << "deutsch" << QByteArray() << QStringList() << QStringList{"mnuNew"};
    // An empty value is the file's own text; "???" is none.
    QTest::newRow("a few keys") << "test"
                                << QByteArray("[language]\nmnuNew=New\nmnuOpen=???\nmnuSave=\n")
                                << QStringList{"mnuOpen", "mnuClose", "StatusBar_CharCount"}
                                << QStringList{"mnuNew", "mnuSave"};
    // The explicit length keeps the leading NUL byte and drops only the closing NUL of the
    // literal.
    static constexpr char kGarbage[] = "\x00\xFF garbage\n=\n[";
    QTest::newRow("garbage") << "test" << QByteArray(kGarbage, sizeof kGarbage - 1)
                             << QStringList{"mnuNew", "mnuFile"} << QStringList();
}
void TestTextLookup::missingKeysAreListed()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, present);
    if (!content.isNull())
        m_env.writeFile(QStringLiteral("resources/test.ini"), content);
    m_texts.SetCurrentLanguage(language);
    // For the shipped files the list must be empty as a whole, not only free of the keys named.
    if (missing.isEmpty())
        QCOMPARE(m_texts.MissingKeys(), QStringList());
    for (const QString &key : missing)
        QVERIFY2(m_texts.MissingKeys().contains(key), qPrintable(key));
    for (const QString &key : present)
        QVERIFY2(!m_texts.MissingKeys().contains(key), qPrintable(key));
}

// With no language stored, the language file of the system's locale; else German. A stored
// language always wins.
void TestTextLookup::languageOfTheStart_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("stored"); // "-": nothing stored
    QTest::addColumn<QString>("language");
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale austrian(QLocale::German, QLocale::Austria);
    const QLocale french(QLocale::French, QLocale::France);
    QTest::newRow("English system") << american << "-"
                                    << "english";
    QTest::newRow("another English") << british << "-"
                                     << "english";
    QTest::newRow("German system") << austrian << "-"
                                   << "deutsch";
    QTest::newRow("no language file for it") << french << "-"
                                             << "deutsch";
    QTest::newRow("C locale") << QLocale::c() << "-"
                              << "deutsch";
    QTest::newRow("stored German wins") << american << "deutsch"
                                        << "deutsch";
    QTest::newRow("stored English wins") << austrian << "english"
                                         << "english";
    // A stored name is kept even when its file is missing; its texts then come from the built-in
    // German.
    QTest::newRow("stored but no file") << american << "francais"
                                        << "francais";
}
void TestTextLookup::languageOfTheStart()
{
    QFETCH(QLocale, system);
    QFETCH(QString, stored);
    QFETCH(QString, language);
    MemorySettings settings;
    if (stored != u"-")
        settings.setLanguage(stored);
    TextLookup texts(m_env.folder(), system);
    texts.ReadLanguageSetting(settings);
    QCOMPARE(texts.CurrentLanguage(), language);
    // Nothing is stored for the user: a later change of locale is followed.
    QCOMPARE(settings.isEmpty(), stored == u"-");
}

void TestTextLookup::packageString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray file = "[shareware]\r\nManualFile=manual.html\r\nEmpty=\r\n";
    QTest::newRow("present") << file << "ManualFile"
                             << "manual.html";
    QTest::newRow("missing key") << file << "Other"
                                 << "???";
    // An empty value stays empty and does not count as missing.
    QTest::newRow("empty value stays empty") << file << "Empty"
                                             << "";
    QTest::newRow("missing file") << QByteArray() << "ManualFile"
                                  << "???";
    QTest::newRow("value ??? passed on")
        << QByteArray("[shareware]\nManualFile=???\n") << "ManualFile"
        << "???";
}

void TestTextLookup::packageString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (!content.isNull())
        m_env.writeFile(QStringLiteral("shareware.ini"), content);
    QCOMPARE(m_texts.GetPackageString(key), expected);
}

void TestTextLookup::readIniStringCutsToSize_data()
{
    QTest::addColumn<int>("valueLength");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expectedLength");
    // The size counts a place for the end of the text, so at most size minus one characters come
    // back: 1024 gives 1023 and 1 gives none.
    QTest::newRow("language text fits") << 1023 << 1024 << 1023;
    QTest::newRow("language text cut") << 1024 << 1024 << 1023;
    QTest::newRow("package text cut") << 5000 << 2048 << 2047;
    QTest::newRow("dialog text cut") << 300 << 256 << 255;
    QTest::newRow("size one gives nothing") << 10 << 1 << 0;
    // A size of zero gives an empty text as well.
    QTest::newRow("size zero gives nothing") << 10 << 0 << 0;
}

void TestTextLookup::readIniStringCutsToSize()
{
    QFETCH(int, valueLength);
    QFETCH(int, size);
    QFETCH(int, expectedLength);
    // The value is one line of valueLength letters in long.ini in the program folder.
    m_env.writeFile(QStringLiteral("long.ini"), "[s]\nk=" + QByteArray(valueLength, 'a') + '\n');
    const QString value =
        ReadIniString(QStringLiteral("s"), QStringLiteral("k"), QString(),
                      m_env.programFolder() + QStringLiteral("/long.ini"), quint16(size));
    QCOMPARE(value.size(), expectedLength);

    // The default is cut the same way.
    const QString fallback =
        ReadIniString(QStringLiteral("s"), QStringLiteral("missing"), QString(valueLength, u'd'),
                      QStringLiteral("/nonexistent"), quint16(size));
    QCOMPARE(fallback.size(), expectedLength);
}

QTEST_GUILESS_MAIN(TestTextLookup)
#include "tst_textlookup.moc"
