// The main window's texts in the current language, and a change of language.
#include "mainwindow/CommandTable.h"
#include "MainWindowHarness.h"
#include "platform/CodePage.h"
#include "platform/IniReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace
{
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}
} // namespace

class TestMainWindowTexts : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;

private Q_SLOTS:
    void init() { settings.deleteAll(); }

    void textsOfTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected"); // mnuFile, mnuLanguageSettings, button 2,
                                                   // Frame2, Label1, chkDoSelText
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("deutsch") << "deutsch"
                                 << QStringList{"&Datei",           "&Sprache...",
                                                "Ö&ffnen...",       "Eigenschaften",
                                                "Geschwindigkeit:", "Vorgelesenes markieren"}
                                 << QStringList{"Alle Stimmen", "Männliche Stimmen",
                                                "Weibliche Stimmen"};
        QTest::newRow("english") << "english" << QStringList{"&File",    "&Language...",
                                                             "&Open...", "Properties",
                                                             "Speed:",   "Mark the spoken word"}
                                 << QStringList{"All voices", "Male voices", "Female voices"};
    }
    void textsOfTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, filters);
        settings.write("data", "language", language);
        MainWindowHarness h(env, settings);
        h.load();
        const QList<QAction *> buttons = h.child<QToolBar>("Toolbar1")->actions();
        QCOMPARE((QStringList{h.action("mnuFile")->text(), h.action("mnuLanguageSettings")->text(),
                              buttons.at(1)->text(), h.child<QGroupBox>("Frame2")->title(),
                              h.child<QLabel>("Label1")->text(),
                              h.child<QCheckBox>("chkDoSelText")->text()}),
                 expected);
        QCOMPARE(buttons.at(1)->toolTip(), QString(expected.at(2)).remove(u'&'));
        QCOMPARE(entries(h.child<QComboBox>("Combo1")), filters);
    }

    void languageChangeKeepsTheListsAsTheyAre()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        auto *filter = h.child<QComboBox>("Combo1");
        auto *voices = h.child<QComboBox>("Combo2");
        filter->setCurrentIndex(2);
        window.voicePanel().onSexFilterChosen();
        voices->setCurrentIndex(1);
        window.voicePanel().onVoiceChosen();
        QCOMPARE(voices->currentText(), QStringLiteral("Clara"));
        QCOMPARE(h.child<QLabel>("lblSex")->text(), QStringLiteral("weiblich"));

        for (const char *language : {"english", "deutsch", "english"}) {
            h.texts.SetCurrentLanguage(QString::fromLatin1(language));
            window.applyLanguage();
        }
        QCOMPARE(entries(filter), (QStringList{"All voices", "Male voices", "Female voices"}));
        QCOMPARE(filter->currentIndex(), 2);
        QCOMPARE(entries(voices), (QStringList{"Anna", "Clara"}));
        QCOMPARE(voices->currentText(), QStringLiteral("Clara"));
        QCOMPARE(h.child<QLabel>("lblSex")->text(), QStringLiteral("female"));
        QCOMPARE(h.action("mnuAbout")->text(), QStringLiteral("&About Parlora..."));
    }

    void missingKeysLeaveEmptyCaptions()
    {
        env.writeFile(QStringLiteral("resources/knapp.ini"),
                      "[language]\r\nmnuFile=&Akte\r\nmnuLanguageSettings=falsch\r\n"
                      "mnuLanguageSetting=Sprache\r\nVoices_Male=Herren\r\n");
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        h.texts.SetCurrentLanguage(QStringLiteral("knapp"));
        window.applyLanguage();
        QCOMPARE(h.action("mnuFile")->text(), QStringLiteral("&Akte"));
        QCOMPARE(h.action("mnuLanguageSettings")->text(), QStringLiteral("Sprache"));
        QCOMPARE(h.action("mnuSave")->text(), QString());
        QCOMPARE(h.child<QToolBar>("Toolbar1")->actions().at(0)->text(), QString());
        QCOMPARE(h.child<QGroupBox>("Frame2")->title(), QString());
        QCOMPARE(h.child<QLabel>("Label6")->text(), QString());
        QCOMPARE(entries(h.child<QComboBox>("Combo1")), (QStringList{"", "Herren", ""}));
    }

    void separatorsShowNoText()
    {
        MainWindowHarness h(env, settings);
        h.load();
        const QList<QAction *> buttons = h.child<QToolBar>("Toolbar1")->actions();
        QCOMPARE(buttons.size(), 10);
        for (int index : {4, 8, 9}) {
            QVERIFY(buttons.at(index - 1)->isSeparator());
            QVERIFY(buttons.at(index - 1)->text().isEmpty());
        }
    }

    void shippedLanguageFilesHoldEveryKey_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("deutsch") << "deutsch";
        QTest::newRow("english") << "english";
    }

    void shippedLanguageFilesHoldEveryKey()
    {
        QFETCH(QString, language);
        QFile file(QStringLiteral(PARLORA_SOURCE_DIR "/resources/") + language + ".ini");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();

        QVERIFY2(!content.contains('\n') || content.count("\r\n") == content.count('\n'),
                 "language files use CR LF line ends");
        QCOMPARE(CodePage::encode(CodePage::decode(content)), content);
        QCOMPARE(IniReader::lookup(content, u"information", u"IsLanguageFile")->toLower(),
                 QStringLiteral("true"));
        QCOMPARE(*IniReader::lookup(content, u"information", u"LanguageName"), language);

        for (const QString &key : UsedLanguageKeys()) {
            const auto value = IniReader::lookup(content, u"language", key);
            QVERIFY2(value && !value->isEmpty(), qPrintable(key));
        }
        const QString count = *IniReader::lookup(content, u"language", u"StatusBar_CharCount");
        QVERIFY(count.contains(QStringLiteral("%s")));
        for (const QString &key : UsedLanguageKeys()) {
            if (key.startsWith(QStringLiteral("mnu")))
                QVERIFY2(IniReader::lookup(content, u"language", key)->contains(u'&'),
                         qPrintable(key));
        }
    }
};

QTEST_MAIN(TestMainWindowTexts)
#include "tst_mainwindowtexts.moc"
