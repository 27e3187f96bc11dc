#include "TestEnvironment.h"

#include "app/ProgramFolder.h"
#include "i18n/LanguageKeys.h"
#include "i18n/TextLookup.h"
#include "platform/CodePage.h"
#include "platform/IniReader.h"

#include <QFile>
#include <QTest>

class TestTextLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void languageString_data();
    void languageString();
    void languageFollowsCurrentLanguageAtOnce();
    void languageFileIsReadAfresh();
    void packageString_data();
    void packageString();
    void readIniStringCutsToSize_data();
    void readIniStringCutsToSize();
    void shippedLanguageFilesHoldEveryKey_data();
    void shippedLanguageFilesHoldEveryKey();

private:
    TestEnvironment m_env;
};

// Runs before each test, so no language or package file written by an earlier row remains.
void TestTextLookup::init()
{
    CurrentLanguage = QStringLiteral("test");
    QFile::remove(m_env.resourcesFolder() + QStringLiteral("/test.ini"));
    QFile::remove(m_env.programFolder() + QStringLiteral("/shareware.ini"));
}

// Each row writes resources/test.ini (unless `content` is null) and looks up `key`.
void TestTextLookup::languageString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray file = "[information]\r\nIsLanguageFile=true\r\n[language]\r\n"
                            "mnuNew=&Neu\r\nempty=\r\nmarker=???\r\nlower=???x\r\n"
                            "umlaut=\xD6\x66\x66nen\r\n";
    QTest::newRow("present") << file << "mnuNew" << "&Neu";
    QTest::newRow("key case-blind") << file << "MNUNEW" << "&Neu";
    QTest::newRow("windows-1252 text") << file << "umlaut" << "Öffnen";
    QTest::newRow("missing key") << file << "mnuOpen" << "";
    QTest::newRow("empty value") << file << "empty" << "";
    QTest::newRow("value ??? counts as missing") << file << "marker" << "";
    QTest::newRow("longer value kept") << file << "lower" << "???x";
    // Only keys of the [language] section are texts.
    QTest::newRow("key of [information] is not a text") << file << "IsLanguageFile" << "";
    QTest::newRow("no [language] section") << QByteArray("[other]\r\nmnuNew=x\r\n") << "mnuNew"
                                           << "";
    QTest::newRow("missing file") << QByteArray() << "mnuNew" << "";
    // Unreadable bytes give an empty string.
    QTest::newRow("binary file") << QByteArray("\x00\x01\xFF\xFE\x80\n\x9F", 7) << "mnuNew" << "";
}

void TestTextLookup::languageString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // A null content means no file is written; the binary row is not null, so its file is written.
    if (!content.isNull())
        m_env.writeFile(QStringLiteral("resources/test.ini"), content);
    QCOMPARE(GetLanguageString(key), expected);
}

// CurrentLanguage is read at each lookup, so switching it takes effect on the next call. An empty
// or unknown language gives an empty string.
void TestTextLookup::languageFollowsCurrentLanguageAtOnce()
{
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=Neu\n");
    m_env.writeFile(QStringLiteral("resources/other.ini"), "[language]\nmnuNew=New\n");
    QCOMPARE(GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("Neu"));
    CurrentLanguage = QStringLiteral("other");
    QCOMPARE(GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("New"));
    CurrentLanguage.clear();
    QCOMPARE(GetLanguageString(QStringLiteral("mnuNew")), QString());
    CurrentLanguage = QStringLiteral("nonexistent");
    QCOMPARE(GetLanguageString(QStringLiteral("mnuNew")), QString());
}

// The file is read again on each call, so an edit is seen on the next lookup.
void TestTextLookup::languageFileIsReadAfresh()
{
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=before\n");
    QCOMPARE(GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("before"));
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=after\n");
    QCOMPARE(GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("after"));
}

void TestTextLookup::packageString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray file = "[shareware]\r\nManualFile=manual.html\r\nEmpty=\r\n";
    QTest::newRow("present") << file << "ManualFile" << "manual.html";
    QTest::newRow("missing key") << file << "Other" << "???";
    QTest::newRow("empty value stays empty") << file << "Empty" << "";
    QTest::newRow("missing file") << QByteArray() << "ManualFile" << "???";
    QTest::newRow("value ??? passed on") << QByteArray("[shareware]\nManualFile=???\n")
                                         << "ManualFile" << "???";
}

void TestTextLookup::packageString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (!content.isNull())
        m_env.writeFile(QStringLiteral("shareware.ini"), content);
    QCOMPARE(GetPackageString(key), expected);
}

void TestTextLookup::readIniStringCutsToSize_data()
{
    QTest::addColumn<int>("valueLength");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expectedLength");
    // A result is at most size − 1 characters: 1024 characters with size 1024 come back as 1023.
    // Sizes 1 and 0 give nothing.
    QTest::newRow("language text fits") << 1023 << 1024 << 1023;
    QTest::newRow("language text cut") << 1024 << 1024 << 1023;
    QTest::newRow("package text cut") << 5000 << 2048 << 2047;
    QTest::newRow("dialog text cut") << 300 << 256 << 255;
    QTest::newRow("size one gives nothing") << 10 << 1 << 0;
    QTest::newRow("size zero gives nothing") << 10 << 0 << 0;
}

void TestTextLookup::readIniStringCutsToSize()
{
    QFETCH(int, valueLength);
    QFETCH(int, size);
    QFETCH(int, expectedLength);
    // A single key k whose value is valueLength letters 'a'.
    m_env.writeFile(QStringLiteral("long.ini"), "[s]\nk=" + QByteArray(valueLength, 'a') + '\n');
    const QString value = ReadIniString(QStringLiteral("s"), QStringLiteral("k"), QString(),
                                        m_env.programFolder() + QStringLiteral("/long.ini"),
                                        quint16(size));
    QCOMPARE(value.size(), expectedLength);

    // The default is cut the same way.
    const QString fallback = ReadIniString(QStringLiteral("s"), QStringLiteral("missing"),
                                           QString(valueLength, u'd'), QStringLiteral("/nonexistent"),
                                           quint16(size));
    QCOMPARE(fallback.size(), expectedLength);
}

void TestTextLookup::shippedLanguageFilesHoldEveryKey_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("deutsch") << "deutsch";
    QTest::newRow("english") << "english";
}

void TestTextLookup::shippedLanguageFilesHoldEveryKey()
{
    QFETCH(QString, language);
    QFile file(QStringLiteral(PARLORA_SOURCE_DIR "/resources/") + language + ".ini");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();

    // Either there is no line feed at all, or every line feed belongs to a CR LF pair.
    QVERIFY2(!content.contains('\n') || content.count("\r\n") == content.count('\n'),
             "language files use CR LF line ends");
    // Decoding and then encoding must give back the same bytes, so every byte survives the code
    // page.
    QCOMPARE(CodePage::encode(CodePage::decode(content)), content);
    // IsLanguageFile is compared without regard to case; LanguageName must equal the file's name.
    QCOMPARE(IniReader::lookup(content, u"information", u"IsLanguageFile")->toLower(),
             QStringLiteral("true"));
    QCOMPARE(*IniReader::lookup(content, u"information", u"LanguageName"), language);

    // Every key the program uses must be present and not empty, or the failure names the key.
    for (const QString &key : AllLanguageKeys()) {
        const auto value = IniReader::lookup(content, u"language", key);
        QVERIFY2(value && !value->isEmpty(), qPrintable(key));
    }
    const QString count = *IniReader::lookup(content, u"language", u"StatusBar_CharCount");
    // The character count text needs its %s placeholder.
    QVERIFY(count.contains(QStringLiteral("%s")));
    for (const QString &key : AllLanguageKeys()) {
        // Menu texts must hold an & for their access key.
        if (key.startsWith(QStringLiteral("mnu")))
            QVERIFY2(IniReader::lookup(content, u"language", key)->contains(u'&'), qPrintable(key));
    }
}

// Runs without a GUI application; only files are read.
QTEST_GUILESS_MAIN(TestTextLookup)
#include "tst_textlookup.moc"
