// The main window's texts in the current language, and a change of language.
#include "mainwindow/CommandTable.h"
#include "MainWindowHarness.h"
#include "platform/CodePage.h"
#include "platform/IniReader.h"
#include "text/LanguageNames.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

namespace
{
// Collects the item texts of a combo box in index order, so that a whole list can be checked with
// one QCOMPARE; an empty box gives an empty list.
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
    // Settings kept in memory: a test writes the language into them before it builds a harness,
    // and the window reads that language when it loads.
    MemorySettings settings;

private Q_SLOTS:
    // Runs before each test and each data row, so a language written by an earlier row never
    // carries over; with no language written, the window loads with the German texts, as
    // languageChangeKeepsTheListsAsTheyAre expects.
    void init() { settings.deleteAll(); }

    // One row for each shipped language; the six expected captions follow the order in which the
    // test gathers them, and filters holds the three entries of Combo1.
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
    // buttons.at(1) is the second toolbar action, whose caption is the third expected text.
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
        // The tooltip is the caption without its mnemonic ampersand, so "Ö&ffnen..." gives
        // "Öffnen...". The QString copy is needed because remove changes its string in place, and
        // at returns a const reference.
        QCOMPARE(buttons.at(1)->toolTip(), QString(expected.at(2)).remove(u'&'));
        QCOMPARE(entries(h.child<QComboBox>("Combo1")), filters);
    }

    // Chooses the third filter, then the second voice the filter leaves, and switches the language
    // three times. The entries and the choices must stay; only the translated texts change. Each
    // panel handler is called right after its setCurrentIndex, so the choice reaches the panel
    // before the next step.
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
        // With the third filter chosen, index 1 of the voices is Clara; lblSex shows the German
        // word because the settings hold no language.
        QCOMPARE(voices->currentText(), QStringLiteral("Clara"));
        QCOMPARE(h.child<QLabel>("lblSex")->text(), QStringLiteral("weiblich"));

        // The run ends on english after a round trip through deutsch, so a rebuild on each switch
        // that doubled or dropped entries would show in the counts below.
        for (const char *language : {"english", "deutsch", "english"}) {
            h.texts.SetCurrentLanguage(QString::fromLatin1(language));
            window.applyLanguage();
        }
        QCOMPARE(entries(filter), (QStringList{"All voices", "Male voices", "Female voices"}));
        QCOMPARE(filter->currentIndex(), 2);
        // Voice names are not translated, and the list still holds only the two voices that the
        // third filter left.
        QCOMPARE(entries(voices), (QStringList{"Anna", "Clara"}));
        QCOMPARE(voices->currentText(), QStringLiteral("Clara"));
        QCOMPARE(h.child<QLabel>("lblSex")->text(), QStringLiteral("female"));
        QCOMPARE(h.action("mnuAbout")->text(), QStringLiteral("&About Parlora..."));
    }

    void missingKeysShowTheGermanTextAndAreToldOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("captions"); // mnuFile, mnuLanguageSettings, mnuSave,
                                                   // button 1, Frame2, Label6
        QTest::addColumn<QStringList>("filters");
        // The caption of mnuLanguageSettings comes from the key mnuLanguageSetting, so "falsch"
        // under mnuLanguageSettings is never shown. Voices_Male replaces only the second filter
        // entry, and every key left out keeps its German text.
        QTest::newRow("a few keys")
            << QByteArray("[language]\r\nmnuFile=&Akte\r\nmnuLanguageSettings=falsch\r\n"
                          "mnuLanguageSetting=Sprache\r\nVoices_Male=Herren\r\n")
            << QStringList{"&Akte", "Sprache", "&Speichern", "&Neu", "Eigenschaften", "Geschlecht:"}
            << QStringList{"Alle Stimmen", "Herren", "Weibliche Stimmen"};
        // Not a language file at all: the menu bar still has its menus.
        static constexpr char kGarbage[] = "\x00\x01\xFF garbage\r\n[\r\n=";
        // The size minus one drops the array's closing null but keeps the leading null byte, where
        // a C-string constructor would stop.
        QTest::newRow("garbage") << QByteArray(kGarbage, sizeof kGarbage - 1)
                                 << QStringList{"&Datei", "&Sprache...",   "&Speichern",
                                                "&Neu",   "Eigenschaften", "Geschlecht:"}
                                 << QStringList{"Alle Stimmen", "Männliche Stimmen",
                                                "Weibliche Stimmen"};
    }
    // The file is written as knapp.ini in the resources folder and chosen in the settings. Then
    // the captions, the filters and the single message naming the file's path and its count of
    // missing keys are checked.
    void missingKeysShowTheGermanTextAndAreToldOnce()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, filters);
        env.writeFile(QStringLiteral("resources/knapp.ini"), content);
        settings.write("data", "language", "knapp");
        MainWindowHarness h(env, settings);
        // The answer is queued before load, because load already asks the message, as the count
        // checked after it shows.
        h.prompts.answerMessage(Prompts::Ok);
        auto &window = h.load();
        QCOMPARE(
            (QStringList{h.action("mnuFile")->text(), h.action("mnuLanguageSettings")->text(),
                         h.action("mnuSave")->text(),
                         h.child<QToolBar>("Toolbar1")->actions().at(0)->text(),
                         h.child<QGroupBox>("Frame2")->title(), h.child<QLabel>("Label6")->text()}),
            captions);
        QCOMPARE(entries(h.child<QComboBox>("Combo1")), filters);
        // The user is told, once, which file lacks how many texts.
        QCOMPARE(h.prompts.asked().size(), 1);
        const QString told = h.prompts.asked().at(0).text;
        QVERIFY2(told.contains(env.resourcesFolder() + QStringLiteral("/knapp.ini")),
                 qPrintable(told));
        QVERIFY2(told.contains(QString::number(h.texts.MissingKeys().size())), qPrintable(told));
        // Each row leaves most keys out, so well over 50 are missing, not just a few.
        QVERIFY(h.texts.MissingKeys().size() > 50);
        // Switching to a complete language and back to knapp, with tellIncompleteLanguage called
        // each time, must not ask again: the incomplete file is told only once.
        for (const char *language : {"english", "knapp"}) {
            h.texts.SetCurrentLanguage(QString::fromLatin1(language));
            window.applyLanguage();
            window.tellIncompleteLanguage();
        }
        QCOMPARE(h.prompts.asked().size(), 1);
    }

    // Nothing on show keeps the language before: the status text follows the change too.
    void statusTextFollowsTheLanguage_data()
    {
        // Each row names a command that puts a text in the status bar, with that text in German
        // and in English.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("deutsch");
        QTest::addColumn<QString>("english");
        QTest::newRow("character count") << "type"
                                         << "Zeichen: 5"
                                         << "Characters: 5";
        QTest::newRow("pause") << "pause"
                               << "Pause"
                               << "Paused";
        QTest::newRow("opened") << "open"
                                << "/nonexistent/x.txt wurde geöffnet."
                                << "/nonexistent/x.txt was opened.";
    }
    // A status text set while German is shown must be rebuilt on the change. For "type", the five
    // typed characters give the count 5 in both languages.
    void statusTextFollowsTheLanguage()
    {
        QFETCH(QString, command);
        QFETCH(QString, deutsch);
        QFETCH(QString, english);
        MainWindowHarness h(env, settings);
        // A file whose folder is missing: the message stays, the failure is reported.
        auto &window =
            h.load(command == u"open" ? QStringLiteral("/nonexistent/x.txt") : QString());
        auto *status = h.child<QStatusBar>("StatusBar1");
        if (command == u"type")
            QTest::keyClicks(h.child<QPlainTextEdit>("Doc"), "Hallo");
        else if (command == u"pause")
            window.MainWindow::pause();
        QCOMPARE(status->currentMessage(), deutsch);
        h.texts.SetCurrentLanguage(QStringLiteral("english"));
        window.applyLanguage();
        QCOMPARE(status->currentMessage(), english);
    }

    // The voice information shows a language name whole, however long, in each language:
    // the box holds the longest name of the language's list, and the sex line follows the
    // name on show.
    void voiceInformationFitsItsLongestLanguageName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("longest"); // of Cantonese, code 3076
        QTest::newRow("deutsch") << "deutsch"
                                 << "Chinesisch (Hongkong, Kantonesisch)";
        QTest::newRow("english") << "english"
                                 << "Chinese (Hong Kong, Cantonese)";
    }
    // Before load, every fake voice gets the same language code, so the first voice chosen shows
    // the longest name of the list.
    void voiceInformationFitsItsLongestLanguageName()
    {
        QFETCH(QString, language);
        QFETCH(QString, longest);
        settings.write("data", "language", language);
        MainWindowHarness h(env, settings);
        const auto speakAll = [&h](qint32 code) {
            for (FakeSpeechControl::Voice &voice : h.voice.voices())
                voice.language = code;
        };
        speakAll(3076);
        auto &window = h.load();
        window.voicePanel().chooseVoice(0);
        auto *shown = h.child<QLabel>("lblLanguage");
        QCOMPARE(shown->text(), longest);
        const QRect box = h.child<QLabel>("Shape1")->geometry();
        // needed gives the height a name takes when it wraps at the label's width; the 1000-pixel
        // rectangle only leaves enough room that the text is not cut.
        const QFontMetrics metrics(shown->font());
        const auto needed = [&](const QString &name) {
            return metrics.boundingRect(QRect(0, 0, shown->width(), 1000), Qt::TextWordWrap, name)
                .height();
        };
        // The name on show, whole, with the sex line below it, all in the box.
        const QRect sex = h.child<QLabel>("lblSex")->geometry();
        QVERIFY(needed(longest) <= shown->height());
        // The wrapped name must end above where the sex text starts, taking that text as centred
        // in its label: sex.y() plus half of the label's spare height.
        QVERIFY(shown->y() + needed(longest) <= sex.y() + (sex.height() - metrics.height()) / 2);
        QCOMPARE(h.child<QLabel>("Label6")->y(), sex.y());
        QVERIFY(box.contains(shown->geometry()));
        QVERIFY(box.contains(sex));
        QVERIFY(box.bottom() < h.child<QLabel>("Label1")->y());
        QCOMPARE(h.child<QFrame>("Shape3")->geometry().bottom(), box.bottom());
        // Every other name of the list fits the same box.
        const int room = box.bottom() - shown->y() - (sex.bottom() - sex.y());
        for (const QString &name : LanguageNamesOf(env.folder(), language))
            QVERIFY2(needed(name) <= room, qPrintable(name));
        // A short name: one line, and the sex line right under it.
        speakAll(1031);
        window.voicePanel().chooseVoice(0);
        // With a name of one line, lblSex sits 210 twips, turned into pixels by Twips::px, below
        // Label5, and the box keeps the geometry taken for the longest name.
        QCOMPARE(h.child<QLabel>("lblSex")->y(), h.child<QLabel>("Label5")->y() + Twips::px(210));
        QCOMPARE(h.child<QLabel>("Shape1")->geometry(), box);
    }

    void separatorsShowNoText()
    {
        MainWindowHarness h(env, settings);
        h.load();
        const QList<QAction *> buttons = h.child<QToolBar>("Toolbar1")->actions();
        // The toolbar has ten actions, and positions 4, 8 and 9 count from one, hence index - 1.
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

    // Reads each shipped file from the source tree and checks its line ends, its code page, its
    // information section and that every used key has a usable value.
    void shippedLanguageFilesHoldEveryKey()
    {
        QFETCH(QString, language);
        QFile file(QStringLiteral(PARLORA_SOURCE_DIR "/resources/") + language + ".ini");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();

        // Equal counts of "\r\n" and '\n' rule out a bare LF; a file with no newline passes.
        QVERIFY2(!content.contains('\n') || content.count("\r\n") == content.count('\n'),
                 "language files use CR LF line ends");
        // Decoding and encoding again must give the same bytes, so no byte of the file is lost in
        // the code page.
        QCOMPARE(CodePage::encode(CodePage::decode(content)), content);
        // IsLanguageFile is compared without regard to case, LanguageName exactly.
        QCOMPARE(IniReader::lookup(content, u"information", u"IsLanguageFile")->toLower(),
                 QStringLiteral("true"));
        QCOMPARE(*IniReader::lookup(content, u"information", u"LanguageName"), language);

        for (const QString &key : UsedLanguageKeys()) {
            const auto value = IniReader::lookup(content, u"language", key);
            QVERIFY2(value && !value->isEmpty(), qPrintable(key));
        }
        const QString count = *IniReader::lookup(content, u"language", u"StatusBar_CharCount");
        // The character count text needs its %s place holder for the number.
        QVERIFY(count.contains(QStringLiteral("%s")));
        for (const QString &key : UsedLanguageKeys()) {
            // Every menu key must carry an ampersand, so each menu has a mnemonic in every shipped
            // language.
            if (key.startsWith(QStringLiteral("mnu")))
                QVERIFY2(IniReader::lookup(content, u"language", key)->contains(u'&'),
                         qPrintable(key));
        }
    }
};

// QTEST_MAIN creates the application and runs the private slots, with their data rows; the moc
// include is needed because this file declares the Q_OBJECT class.
QTEST_MAIN(TestMainWindowTexts)
#include "tst_mainwindowtexts.moc"
