// The program settings dialog: its texts, the stored states it shows, OK writing all three in
// order, and every other way out writing nothing.
#include "dialogs/Form4.h"
#include "Form1Harness.h"
#include "i18n/TextLookup.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// Remembers the order of the writes.
class RecordingSettings : public MemorySettings
{
public:
    // Every write as "section/key=value", in the order the calls arrived.
    QStringList writes;
    void write(const QString &section, const QString &key, const QString &value) override
    {
        // Records the write first, then forwards it so later reads still see the value.
        writes << section + u'/' + key + u'=' + value;
        MemorySettings::write(section, key, value);
    }
};

} // namespace

class TestForm4 : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Recording settings shared by all tests; init empties both the stored values and the write
    // log.
    RecordingSettings settings;

    static QCheckBox *box(Form4 &form, const char *name)
    {
        return form.findChild<QCheckBox *>(QLatin1String(name));
    }
    // Returns the three box states in the fixed order async, hide, correct, '1' for checked. The
    // defaults give "101".
    static QString states(Form4 &form)
    {
        QString s;
        for (const char *name :
             {"chkAnsynchronProgressing", "chkHideSecondWAVData", "chkCorrectSpeech"})
            s += box(form, name)->isChecked() ? u'1' : u'0';
        return s;
    }

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        settings.writes.clear();
    }

    void textsComeFromTheLanguageFile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("deutsch") << "deutsch";
        QTest::newRow("english") << "english";
    }
    void textsComeFromTheLanguageFile()
    {
        QFETCH(QString, language);
        TextLookup texts(env.folder());
        texts.SetCurrentLanguage(language);
        Form4 form(settings, texts);
        // qFatal ends the whole run if a key has no text, so an empty label cannot pass by
        // matching an empty lookup.
        const auto text = [&](const char *key) {
            const QString value = texts.GetLanguageString(QLatin1String(key));
            if (value.isEmpty())
                qFatal("no text for %s", key);
            return value;
        };
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 text("Form4_description"));
        QCOMPARE(box(form, "chkAnsynchronProgressing")->text(),
                 text("Form4_chkAnsynchronProgressing"));
        QCOMPARE(box(form, "chkHideSecondWAVData")->text(), text("Form4_chkHideSecondWAVData"));
        QCOMPARE(box(form, "chkCorrectSpeech")->text(), text("Form4_chkCorrectSpeech"));
        QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("Command1"))->text(),
                 text("command1"));
        QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("Command2"))->text(),
                 text("command2"));
        // The title may contain only whitespace, and there is no icon.
        QCOMPARE(form.windowTitle().trimmed(), QString());
        QVERIFY(form.windowIcon().isNull());
        // Building the dialog only reads the settings.
        QVERIFY(settings.writes.isEmpty());
    }

    // Async, hide, correct; only "1" checks a box.
    void storedValuesShown_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shown");
        // Nothing stored shows the defaults: async and correct checked, hide unchecked.
        QTest::newRow("nothing stored: the defaults") << QStringList() << "101";
        QTest::newRow("all 1") << QStringList{"1", "1", "1"} << "111";
        QTest::newRow("all 0") << QStringList{"0", "0", "0"} << "000";
        QTest::newRow("edited by hand") << QStringList{"2", "-1", "yes"} << "000";
        // Only the exact string "1" checks a box; blanks around it are not trimmed.
        QTest::newRow("empty and spaced") << QStringList{"", " 1", "1 "} << "000";
    }
    void storedValuesShown()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        // An empty row stores nothing, so the dialog reads the defaults.
        if (!stored.isEmpty()) {
            settings.setValue(SettingKeys::AsyncExport, stored[0]);
            settings.setValue(SettingKeys::HideSecondWavData, stored[1]);
            settings.setValue(SettingKeys::CorrectSpeech, stored[2]);
        }
        TextLookup texts(env.folder());
        Form4 form(settings, texts);
        QCOMPARE(states(form), shown);
    }

    void okWritesAllThreeInOrder()
    {
        // The stored 7 is not exactly "1", so the hide box starts unchecked and OK writes 0 for
        // it.
        settings.setValue(SettingKeys::HideSecondWavData, QStringLiteral("7"));
        // Cleared so only the writes made by OK are compared.
        settings.writes.clear();
        TextLookup texts(env.folder());
        Form4 form(settings, texts);
        form.show();
        // The click turns async from its default checked state to unchecked.
        box(form, "chkAnsynchronProgressing")->click();
        QTest::keyClick(&form, Qt::Key_Return); // OK is the default button
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The writes come in the order correct, hide, async, the reverse of the boxes' order on
        // the form. The values are 1, 0 and 0.
        QCOMPARE(settings.writes,
                 QStringList({"settings/chkCorrectSpeech=1", "settings/chkHideSecondWAVData=0",
                              "settings/chkAnsynchronProgressing=0"}));
        QVERIFY(!settings.asyncExport());
    }

    void otherWaysOutWriteNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void otherWaysOutWriteNothing()
    {
        QFETCH(QString, way);
        TextLookup texts(env.folder());
        Form4 form(settings, texts);
        form.show();
        // Two boxes are changed before leaving, yet no way out writes anything.
        box(form, "chkHideSecondWAVData")->click();
        box(form, "chkCorrectSpeech")->click();
        if (way == u"cancel")
            form.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        else if (way == u"esc")
            QTest::keyClick(&form, Qt::Key_Escape);
        else
            form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(settings.writes.isEmpty());
        // The next opening shows what is stored.
        Form4 again(settings, texts);
        // Still the defaults, because nothing was ever stored.
        QCOMPARE(states(again), QStringLiteral("101"));
    }

    // The subtitles of every export: asked here once, written only when changed.
    void subtitlesChosenOnce()
    {
        TextLookup texts(env.folder());
        texts.SetCurrentLanguage(QStringLiteral("english"));
        const auto combo = [](Form4 &form) {
            return form.findChild<QComboBox *>(QStringLiteral("cboSubtitles"));
        };
        Form4 form(settings, texts);
        // Four formats are offered; with nothing stored, "none" is current.
        QCOMPARE(combo(form)->count(), 4);
        QCOMPARE(combo(form)->currentText(), QStringLiteral("none"));
        form.Command1_Click();
        // Only the three box settings are written; the unchanged subtitle choice adds no write.
        QCOMPARE(settings.writes.size(), 3);

        Form4 choose(settings, texts);
        combo(choose)->setCurrentIndex(combo(choose)->findText(QStringLiteral("WebVTT")));
        settings.writes.clear();
        choose.Command1_Click();
        // A changed choice adds one more write, last, stored as vtt.
        QCOMPARE(settings.writes.last(), QStringLiteral("settings/ExportSubtitles=vtt"));
        QCOMPARE(settings.exportSubtitles(), std::optional(SubtitleFormat::Vtt));
        Form4 again(settings, texts);
        QCOMPARE(combo(again)->currentText(), QStringLiteral("WebVTT"));
        // A value edited by hand that names no format shows none.
        settings.setValue(SettingKeys::ExportSubtitles, QStringLiteral("ass"));
        Form4 odd(settings, texts);
        QCOMPARE(combo(odd)->currentIndex(), 0);
    }

    void menuEntryOpensItModally()
    {
        Form1Harness h(env, settings);
        h.load();
        settings.writes.clear();
        QString seen;
        // trigger blocks while the dialog runs modally. This zero timer fires inside that modal
        // loop, records the modal widget's object name and clicks OK to end it.
        QTimer::singleShot(0, [&seen] {
            QWidget *modal = QApplication::activeModalWidget();
            seen = modal ? modal->objectName() : QString();
            if (modal)
                modal->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        h.action("mnuProgramSettings")->trigger();
        QCOMPARE(seen, QStringLiteral("Form4"));
        // OK reached through the menu writes the three box settings as well.
        QCOMPARE(settings.writes.size(), 3);
    }
};

QTEST_MAIN(TestForm4)
#include "tst_form4.moc"
