// Qt's own texts in the interface language, switched with it.
#include "i18n/QtTranslations.h"
#include "i18n/TextLookup.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Texts of Qt's file dialog and message boxes, as Qt writes them in English.
QString lookIn()
{
    // Goes through Qt's installed translators, so it gives Qt's English text until a translator
    // for another locale is in place; comparing it with the English text shows whether
    // QtTranslations has one installed.
    return QCoreApplication::translate("QFileDialog", "Look in:");
}
QString cancel()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
} // namespace

class TestQtTranslations : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Holds the language files that localeOfALanguage writes, so no row touches the shipped
    // resources.
    QTemporaryDir dir;

private Q_SLOTS:
    void localeOfALanguage_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no language file
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::newRow("named in the file")
            << QByteArray("[information]\r\nQtLocale=fr\r\n") << "francais"
            << "fr";
        QTest::newRow("named with blanks")
            << QByteArray("[Information]\r\nqtlocale = pt_BR \r\n") << "deutsch"
            << "pt_BR";
        QTest::newRow("deutsch, not named")
            << QByteArray("[information]\r\nIsLanguageFile=true\r\n") << "deutsch"
            << "de";
        QTest::newRow("another, not named")
            << QByteArray("[information]\r\nIsLanguageFile=true\r\n") << "english"
            << "en";
        // A QtLocale key outside [information] is not read, so the row falls back to "en" like any
        // language other than deutsch.
        QTest::newRow("named outside [information]")
            << QByteArray("[language]\r\nQtLocale=fr\r\n") << "francais"
            << "en";
        // "Deutsch" with a capital still gives "de", so the language name is matched without
        // letter case.
        QTest::newRow("no file, deutsch") << QByteArray() << "Deutsch"
                                          << "de";
        QTest::newRow("no file, another") << QByteArray() << "cymraeg"
                                          << "en";
    }
    void localeOfALanguage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, language);
        QFETCH(QString, locale);
        const QString path = dir.filePath(language + QStringLiteral(".ini"));
        // Rows reuse a language name ("deutsch" twice, "Deutsch" once), so the file of an earlier
        // row is removed first; otherwise a no-file row would read it.
        QFile::remove(path);
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        QCOMPARE(QtLocaleFor(language, path), locale);
    }

    void shippedLanguagesNameTheirLocale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::newRow("deutsch") << "deutsch"
                                 << "de";
        QTest::newRow("english") << "english"
                                 << "en";
    }
    void shippedLanguagesNameTheirLocale()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        // Reads the language files shipped in the resources folder, which must name their own
        // locale.
        const QString path = env.resourcesFolder() + u'/' + language + QStringLiteral(".ini");
        QCOMPARE(ReadIniString(QStringLiteral("information"), QStringLiteral("QtLocale"), QString(),
                               path, 64),
                 locale);
    }

    void qtTextsFollowTheLanguage()
    {
        // Taken before any QtTranslations exists, so these hold Qt's untranslated English.
        const QString englishLookIn = lookIn();
        const QString englishCancel = cancel();
        TextLookup texts(env.folder());
        MemorySettings settings;
        settings.setLanguage(QStringLiteral("deutsch"));
        {
            // Scoped so that qt is destroyed before the checks that follow the block.
            QtTranslations qt(texts);
            QVERIFY(!qt.translated()); // no language yet: Qt's English
            // Only TextLookup is told of the language; qt follows with no call of its own, so it
            // listens to TextLookup's changes.
            texts.ReadLanguageSetting(settings);
            QCOMPARE(qt.locale(), QStringLiteral("de"));
            QVERIFY(qt.translated());
            QVERIFY(lookIn() != englishLookIn);
            QVERIFY(cancel() != englishCancel);

            texts.SetCurrentLanguage(QStringLiteral("english"));
            QCOMPARE(qt.locale(), QStringLiteral("en"));
            QVERIFY(!qt.translated());
            QCOMPARE(lookIn(), englishLookIn);

            texts.SetCurrentLanguage(QStringLiteral("deutsch"));
            QVERIFY(lookIn() != englishLookIn);
        }
        // Gone with its owner.
        QCOMPARE(lookIn(), englishLookIn);
        // qt is gone, so the change of language must not reach it.
        texts.SetCurrentLanguage(QStringLiteral("english")); // no listener left to call
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
