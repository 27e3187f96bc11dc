// The program settings dialog: its texts, the stored states it shows, OK writing all three in
// order, and every other way out writing nothing.
#include "dialogs/ProgramSettingsDialog.h"
#include "i18n/TextLookup.h"
#include "MainWindowHarness.h"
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
    // One entry per call to write, in call order, shaped "section/key=value"; tests clear it after
    // their own setup so that only the dialog's writes are compared.
    QStringList writes;
    // Records the write first and then passes it on, so the stored value can still be read back
    // afterwards, for example by asyncExport().
    void write(const QString &section, const QString &key, const QString &value) override
    {
        // For example, section "settings", key "chkCorrectSpeech" and value "1" are recorded as
        // "settings/chkCorrectSpeech=1".
        writes << section + u'/' + key + u'=' + value;
        MemorySettings::write(section, key, value);
    }
};

} // namespace

// One environment and one settings store serve every test function, so init must empty the store
// before each one.
class TestProgramSettingsDialog : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    RecordingSettings settings;

    // Finds a check box by object name. A missing name gives null, and callers use the result
    // directly.
    static QCheckBox *box(ProgramSettingsDialog &dialog, const char *name)
    {
        return dialog.findChild<QCheckBox *>(QLatin1String(name));
    }
    // Reads the three boxes in a fixed order (async, hide, correct) as '1' or '0'. For example,
    // async and correct ticked with hide clear gives "101".
    static QString states(ProgramSettingsDialog &dialog)
    {
        QString s;
        for (const char *name :
             {"chkAnsynchronProgressing", "chkHideSecondWAVData", "chkCorrectSpeech"})
            s += box(dialog, name)->isChecked() ? u'1' : u'0';
        return s;
    }

private Q_SLOTS:
    // Runs before each test function, so stored values and recorded writes from one test or data
    // row never reach the next.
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
    // Runs once per language row. Each label and button must carry exactly the text its key has in
    // that language.
    void textsComeFromTheLanguageFile()
    {
        QFETCH(QString, language);
        TextLookup texts(env.folder());
        texts.SetCurrentLanguage(language);
        ProgramSettingsDialog dialog(settings, texts);
        // Stops the run if a key has no text, so that two empty strings can never pass as equal.
        const auto text = [&](const char *key) {
            const QString value = texts.GetLanguageString(QLatin1String(key));
            if (value.isEmpty())
                qFatal("no text for %s", key);
            return value;
        };
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 text("Form4_description"));
        QCOMPARE(box(dialog, "chkAnsynchronProgressing")->text(),
                 text("Form4_chkAnsynchronProgressing"));
        QCOMPARE(box(dialog, "chkHideSecondWAVData")->text(), text("Form4_chkHideSecondWAVData"));
        QCOMPARE(box(dialog, "chkCorrectSpeech")->text(), text("Form4_chkCorrectSpeech"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->text(),
                 text("command1"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->text(),
                 text("command2"));
        QCOMPARE(dialog.windowTitle().trimmed(), QString());
        QVERIFY(dialog.windowIcon().isNull());
        // Building the dialog and reading its texts stores nothing.
        QVERIFY(settings.writes.isEmpty());
    }

    // Async, hide, correct; only "1" checks a box.
    void storedValuesShown_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shown");
        // With no keys stored, the defaults are async on, hide off and correct on.
        QTest::newRow("nothing stored: the defaults") << QStringList() << "101";
        QTest::newRow("all 1") << QStringList{"1", "1", "1"} << "111";
        QTest::newRow("all 0") << QStringList{"0", "0", "0"} << "000";
        // Only the exact value "1" ticks a box, so "2", "-1" and "yes" all show unticked.
        QTest::newRow("edited by hand") << QStringList{"2", "-1", "yes"} << "000";
        // Values are not trimmed: " 1" and "1 " stay unticked, and an empty value does not fall
        // back to the default.
        QTest::newRow("empty and spaced") << QStringList{"", " 1", "1 "} << "000";
    }
    void storedValuesShown()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        // The row with an empty list leaves all three keys absent, so the defaults apply.
        if (!stored.isEmpty()) {
            settings.setValue(SettingKeys::AsyncExport, stored[0]);
            settings.setValue(SettingKeys::HideSecondWavData, stored[1]);
            settings.setValue(SettingKeys::CorrectSpeech, stored[2]);
        }
        TextLookup texts(env.folder());
        ProgramSettingsDialog dialog(settings, texts);
        QCOMPARE(states(dialog), shown);
    }

    void okWritesAllThreeInOrder()
    {
        // "7" is not "1", so the hide box opens unticked and OK writes it back as "0".
        settings.setValue(SettingKeys::HideSecondWavData, QStringLiteral("7"));
        settings.writes.clear();
        TextLookup texts(env.folder());
        ProgramSettingsDialog dialog(settings, texts);
        dialog.show();
        // Async starts ticked by default, so this click clears it and OK writes "0" for it.
        box(dialog, "chkAnsynchronProgressing")->click();
        QTest::keyClick(&dialog, Qt::Key_Return); // OK is the default button
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The writes come in the reverse of the order in which the boxes are read by states().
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
        ProgramSettingsDialog dialog(settings, texts);
        dialog.show();
        box(dialog, "chkHideSecondWAVData")->click();
        box(dialog, "chkCorrectSpeech")->click();
        // Each row leaves the dialog a different way after two boxes have been toggled, so any
        // write would show up in writes.
        if (way == u"cancel")
            dialog.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
        else if (way == u"esc")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        QVERIFY(settings.writes.isEmpty());
        // The next opening shows what is stored.
        ProgramSettingsDialog again(settings, texts);
        // Nothing was stored before and nothing was written, so a new dialog shows the defaults
        // again.
        QCOMPARE(states(again), QStringLiteral("101"));
    }

    // The subtitles of every export: asked here once, written only when changed.
    void subtitlesChosenOnce()
    {
        TextLookup texts(env.folder());
        texts.SetCurrentLanguage(QStringLiteral("english"));
        const auto combo = [](ProgramSettingsDialog &dialog) {
            return dialog.findChild<QComboBox *>(QStringLiteral("cboSubtitles"));
        };
        ProgramSettingsDialog shown(settings, texts);
        QCOMPARE(combo(shown)->count(), 4);
        QCOMPARE(combo(shown)->currentText(), QStringLiteral("none"));
        // store() is called without showing the dialog. The three writes are the check boxes only,
        // because the subtitle choice was left at none.
        shown.store();
        QCOMPARE(settings.writes.size(), 3);

        ProgramSettingsDialog choose(settings, texts);
        combo(choose)->setCurrentIndex(combo(choose)->findText(QStringLiteral("WebVTT")));
        // Cleared so that the last recorded write is the one for the new subtitle choice.
        settings.writes.clear();
        choose.store();
        QCOMPARE(settings.writes.last(), QStringLiteral("settings/ExportSubtitles=vtt"));
        QCOMPARE(settings.exportSubtitles(), std::optional(SubtitleFormat::Vtt));
        ProgramSettingsDialog again(settings, texts);
        QCOMPARE(combo(again)->currentText(), QStringLiteral("WebVTT"));
        // A value edited by hand that names no format shows none.
        settings.setValue(SettingKeys::ExportSubtitles, QStringLiteral("ass"));
        ProgramSettingsDialog odd(settings, texts);
        QCOMPARE(combo(odd)->currentIndex(), 0);
    }

    void menuEntryOpensItModally()
    {
        MainWindowHarness h(env, settings);
        h.load();
        // Loading the window may write settings; cleared so that only the dialog's three writes
        // are counted.
        settings.writes.clear();
        QString seen;
        // trigger() blocks while the dialog runs modally, so this zero-delay timer fires inside
        // the dialog's own event loop.
        QTimer::singleShot(0, [&seen] {
            QWidget *modal = QApplication::activeModalWidget();
            seen = modal ? modal->objectName() : QString();
            if (modal)
                modal->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        h.action("mnuProgramSettings")->trigger();
        QCOMPARE(seen, QStringLiteral("Form4"));
        QCOMPARE(settings.writes.size(), 3);
    }
};

QTEST_MAIN(TestProgramSettingsDialog)
#include "tst_programsettingsdialog.moc"
