// The language chooser: what it lists, what OK, Cancel and the close box do.
#include "dialogs/LanguageDialog.h"
#include "i18n/TextLookup.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Qt runs init() before every slot, so these members live across all tests and each test starts
// from an emptied settings store with German as both the stored and the current language.
class TestLanguageDialog : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    // Members are built in the order they are declared, so env already exists when its folder() is
    // handed to the text lookup here.
    TextLookup texts{env.folder()};
    ScriptedPrompts prompts;
    // Counts calls of the callback the dialog receives; tests expect 1 after a real switch and 0
    // when nothing changes.
    int applied = 0;

    // The dialog is shown so that later isVisible() checks tell whether a button or key actually
    // closed it.
    std::unique_ptr<LanguageDialog> open()
    {
        auto dialog =
            std::make_unique<LanguageDialog>(settings, texts, prompts, [this] { ++applied; });
        dialog->show();
        return dialog;
    }
    // Controls are found by object name; findChild returns null if the name is absent, and callers
    // use the result without checking.
    static QListWidget *list(LanguageDialog &dialog)
    {
        return dialog.findChild<QListWidget *>(QStringLiteral("List1"));
    }
    static QPushButton *button(LanguageDialog &dialog, const char *name)
    {
        return dialog.findChild<QPushButton *>(QLatin1String(name));
    }
    // Returns -1 when no entry matches the text exactly, including letter case.
    static int row(LanguageDialog &dialog, const QString &text)
    {
        const auto found = list(dialog)->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? -1 : list(dialog)->row(found.first());
    }
    // Writes a CRLF ini file into the resources folder with a mark and a display name under
    // [information] and the given texts under [language]; strangeLanguageFiles shows that a file
    // without IsLanguageFile=true is not listed.
    void addLanguageFile(const QString &file, const QByteArray &name, const QByteArray &texts)
    {
        env.writeFile(QStringLiteral("resources/") + file,
                      "[information]\r\nIsLanguageFile=true\r\nLanguageName=" + name +
                          "\r\n[language]\r\n" + texts);
    }

private Q_SLOTS:
    // Both the stored setting and the lookup are reset, because a passing switch test changes
    // both.
    void init()
    {
        settings.deleteAll();
        settings.setLanguage(QStringLiteral("deutsch"));
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        applied = 0;
        // Every scripted answer must have been used by the previous test; takeAsked then clears
        // the record so each test sees only its own prompts.
        QVERIFY(prompts.pending() == 0);
        prompts.takeAsked();
    }

    // The expected strings are German because init() made German current.
    void textsAndPlaces()
    {
        auto dialog = open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Sprache wählen"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 texts.GetLanguageString(QStringLiteral("choselanguage")));
        QCOMPARE(button(*dialog, "Command1")->text(), QStringLiteral("OK"));
        QCOMPARE(button(*dialog, "Command2")->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(dialog->size(), QSize(242, 165));
        QVERIFY(button(*dialog, "Command1")->isDefault());
        // The shipped languages, none selected.
        QCOMPARE(list(*dialog)->count(), 2);
        QVERIFY(row(*dialog, QStringLiteral("deutsch")) >= 0);
        QVERIFY(row(*dialog, QStringLiteral("english")) >= 0);
        QVERIFY(list(*dialog)->selectedItems().isEmpty());
    }

    // The answer is queued before the click because the confirmation is asked while the click is
    // handled.
    void okSwitchesTheLanguage()
    {
        auto dialog = open();
        list(*dialog)->setCurrentRow(row(*dialog, QStringLiteral("english")));
        prompts.answerMessage(Prompts::Ok);
        QTest::mouseClick(button(*dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(settings.language(), QStringLiteral("english"));
        QCOMPARE(texts.CurrentLanguage(), QStringLiteral("english"));
        QCOMPARE(applied, 1);
        // Confirmed in the new language, after the switch.
        const auto asked = prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().icon, Prompts::Information);
        QCOMPARE(asked.first().title, QStringLiteral("Parlora"));
        QCOMPARE(asked.first().text, QStringLiteral("The language has been changed."));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // Return in the list acts like the default OK button.
    void enterConfirmsTheSelectedEntry()
    {
        auto dialog = open();
        list(*dialog)->setFocus();
        list(*dialog)->setCurrentRow(row(*dialog, QStringLiteral("english")));
        prompts.answerMessage(Prompts::Ok);
        QTest::keyClick(list(*dialog), Qt::Key_Return);
        QCOMPARE(settings.language(), QStringLiteral("english"));
        QCOMPARE(applied, 1);
        QCOMPARE(prompts.takeAsked().size(), 1);
    }

    // OK with nothing chosen keeps the language and closes, as Cancel and the close box do.
    void nothingChanges_data()
    {
        // In the "ok" row nothing is selected; the other two rows select English first, so closing
        // must drop a real choice.
        QTest::addColumn<QString>("how");
        QTest::newRow("OK without a selection") << "ok";
        QTest::newRow("Cancel after a selection") << "cancel";
        QTest::newRow("close box after a selection") << "close";
    }
    void nothingChanges()
    {
        QFETCH(QString, how);
        auto dialog = open();
        if (how != u"ok")
            list(*dialog)->setCurrentRow(row(*dialog, QStringLiteral("english")));
        if (how == u"ok")
            QTest::mouseClick(button(*dialog, "Command1"), Qt::LeftButton);
        else if (how == u"cancel")
            QTest::mouseClick(button(*dialog, "Command2"), Qt::LeftButton);
        else
            dialog->close();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(settings.language(), QStringLiteral("deutsch"));
        QCOMPARE(texts.CurrentLanguage(), QStringLiteral("deutsch"));
        QCOMPARE(applied, 0);
        QVERIFY(prompts.takeAsked().isEmpty());
    }

    // Unlike a plain QDialog, where Escape rejects, the dialog stays open.
    void escapeDoesNothing()
    {
        auto dialog = open();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
    }

    // A name in other letter case selects the file of that name; a name of no file selects
    // the file it came from, so the texts never go blank.
    void chosenNameFindsItsFile_data()
    {
        // In the first row the name "Italiano" differs from the file italiano.ini only in case, so
        // the language stored is "italiano"; in the second, with no file of that name, the stem of
        // it.ini, "it", is stored.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("language");
        QTest::newRow("letter case") << "italiano.ini" << QByteArray("Italiano") << "italiano";
        QTest::newRow("no such file") << "it.ini" << QByteArray("Italiano") << "it";
    }
    void chosenNameFindsItsFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, name);
        QFETCH(QString, language);
        // The file carries the confirmation text, so "Cambiato." in the prompt proves the texts
        // were loaded from the chosen file.
        addLanguageFile(file, name, "notification_languagechange=Cambiato.\r\n");
        auto dialog = open();
        list(*dialog)->setCurrentRow(row(*dialog, QString::fromLatin1(name)));
        prompts.answerMessage(Prompts::Ok);
        QTest::mouseClick(button(*dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(settings.language(), language);
        QCOMPARE(prompts.takeAsked().first().text, QStringLiteral("Cambiato."));
        // The environment outlives the test, so the added file is removed to keep other tests'
        // list counts right.
        QFile::remove(env.resourcesFolder() + u'/' + file);
    }

    void strangeLanguageFiles()
    {
        // A 100000-character name is listed cut to 255 characters, and the control characters 0x01
        // and 0x7F each show as U+FFFD.
        addLanguageFile(QStringLiteral("long.ini"), QByteArray(100000, 'L'), "");
        addLanguageFile(QStringLiteral("lines.ini"), "one\x01two\x7f", "");
        env.writeFile(QStringLiteral("resources/nomark.ini"), "[information]\r\nLanguageName=x");
        auto dialog = open();
        // Two shipped languages plus long.ini and lines.ini make four; nomark.ini lacks the mark
        // and is left out.
        QCOMPARE(list(*dialog)->count(), 4);
        QVERIFY(row(*dialog, QString(255, u'L')) >= 0);
        QVERIFY(row(*dialog, QStringLiteral("one\uFFFDtwo\uFFFD")) >= 0);
        // The long one is still chosen by its file.
        list(*dialog)->setCurrentRow(row(*dialog, QString(255, u'L')));
        prompts.answerMessage(Prompts::Ok);
        QTest::mouseClick(button(*dialog, "Command1"), Qt::LeftButton);
        // The stored language is the file stem "long", not the shortened display name.
        QCOMPARE(settings.language(), QStringLiteral("long"));
        prompts.takeAsked();
        for (const char *file : {"long.ini", "lines.ini", "nomark.ini"})
            QFile::remove(env.resourcesFolder() + u'/' + QLatin1String(file));
    }

    // A separate environment whose resources folder is deleted gives an empty list; OK then closes
    // without touching the shared settings or calling the callback.
    void folderWithoutLanguageFiles()
    {
        TestEnvironment bare;
        QDir(bare.resourcesFolder()).removeRecursively();
        TextLookup bareTexts(bare.folder());
        bareTexts.SetCurrentLanguage(QStringLiteral("deutsch"));
        LanguageDialog dialog(settings, bareTexts, prompts, [this] { ++applied; });
        dialog.show();
        QCOMPARE(list(dialog)->count(), 0);
        QTest::mouseClick(button(dialog, "Command1"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(settings.language(), QStringLiteral("deutsch"));
        QCOMPARE(applied, 0);
    }
};

QTEST_MAIN(TestLanguageDialog)
#include "tst_languagedialog.moc"
