#include "TestEnvironment.h"

#include "i18n/TextLookup.h"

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
    void languageFileIsReadAfresh();
    void packageString_data();
    void packageString();
    void readIniStringCutsToSize_data();
    void readIniStringCutsToSize();

private:
    TestEnvironment m_env;
    TextLookup m_texts{m_env.folder()};
};

void TestTextLookup::init()
{
    m_texts.SetCurrentLanguage(QStringLiteral("test"));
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
    QTest::newRow("present") << file << "mnuNew"
                             << "&Neu";
    QTest::newRow("key case-blind") << file << "MNUNEW"
                                    << "&Neu";
    QTest::newRow("windows-1252 text") << file << "umlaut"
                                       << "Öffnen";
    QTest::newRow("missing key") << file << "mnuOpen"
                                 << "";
    QTest::newRow("empty value") << file << "empty"
                                 << "";
    QTest::newRow("value ??? counts as missing") << file << "marker"
                                                 << "";
    QTest::newRow("longer value kept") << file << "lower"
                                       << "???x";
    QTest::newRow("key of [information] is not a text") << file << "IsLanguageFile"
                                                        << "";
    QTest::newRow("no [language] section") << QByteArray("[other]\r\nmnuNew=x\r\n") << "mnuNew"
                                           << "";
    QTest::newRow("missing file") << QByteArray() << "mnuNew"
                                  << "";
    QTest::newRow("binary file") << QByteArray("\x00\x01\xFF\xFE\x80\n\x9F", 7) << "mnuNew"
                                 << "";
}

void TestTextLookup::languageString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (!content.isNull())
        m_env.writeFile(QStringLiteral("resources/test.ini"), content);
    QCOMPARE(m_texts.GetLanguageString(key), expected);
}

void TestTextLookup::languageFollowsCurrentLanguageAtOnce()
{
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=Neu\n");
    m_env.writeFile(QStringLiteral("resources/other.ini"), "[language]\nmnuNew=New\n");
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("Neu"));
    m_texts.SetCurrentLanguage(QStringLiteral("other"));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("New"));
    m_texts.SetCurrentLanguage(QString());
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QString());
    m_texts.SetCurrentLanguage(QStringLiteral("nonexistent"));
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QString());
}

void TestTextLookup::languageFileIsReadAfresh()
{
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=before\n");
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("before"));
    m_env.writeFile(QStringLiteral("resources/test.ini"), "[language]\nmnuNew=after\n");
    QCOMPARE(m_texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("after"));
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
