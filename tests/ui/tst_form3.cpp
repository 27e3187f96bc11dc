// The language chooser: what it lists, what OK, Cancel and the close box do.
#include "dialogs/Form3.h"
#include "i18n/TextLookup.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// Each test opens a fresh Form3 and drives it with clicks or keys. ScriptedPrompts supplies the
// answer to each confirmation message and records what was asked.
class TestForm3 : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    TextLookup texts{env.folder()};
    ScriptedPrompts prompts;
    // Counts calls of the apply callback given to each Form3. init resets it to 0, and a test
    // expects 1 after a switch and 0 otherwise.
    int applied = 0;

    // Builds and shows a chooser whose apply callback increments applied. The unique_ptr destroys
    // the form when the test ends.
    std::unique_ptr<Form3> open()
    {
        auto form = std::make_unique<Form3>(settings, texts, prompts, [this] { ++applied; });
        form->show();
        return form;
    }
    static QListWidget *list(Form3 &form)
    {
        return form.findChild<QListWidget *>(QStringLiteral("List1"));
    }
    static QPushButton *button(Form3 &form, const char *name)
    {
        return form.findChild<QPushButton *>(QLatin1String(name));
    }
    static int row(Form3 &form, const QString &text)
    {
        const auto found = list(form)->findItems(text, Qt::MatchExactly);
        // Exact text match; a missing entry gives -1, and setCurrentRow(-1) leaves no current row.
        return found.isEmpty() ? -1 : list(form)->row(found.first());
    }
    // Writes an INI into the resources folder with the IsLanguageFile=true marker, the given
    // LanguageName and the given [language] entries, all with CRLF line ends.
    void addLanguageFile(const QString &file, const QByteArray &name, const QByteArray &texts)
    {
        env.writeFile(QStringLiteral("resources/") + file,
                      "[information]\r\nIsLanguageFile=true\r\nLanguageName=" + name +
                          "\r\n[language]\r\n" + texts);
    }

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        settings.setLanguage(QStringLiteral("deutsch"));
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        applied = 0;
        // A prompt answer queued but never used fails here, at the start of the next test.
        // takeAsked then clears the record of earlier prompts.
        QVERIFY(prompts.pending() == 0);
        prompts.takeAsked();
    }

    void textsAndPlaces()
    {
        auto form = open();
        // The title is German because init selects deutsch.
        QCOMPARE(form->windowTitle(), QStringLiteral("Sprache wählen"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 texts.GetLanguageString(QStringLiteral("choselanguage")));
        QCOMPARE(button(*form, "Command1")->text(), QStringLiteral("OK"));
        QCOMPARE(button(*form, "Command2")->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(form->size(), QSize(242, 165));
        // Command1 is the default button, which is why Return in the list acts as OK.
        QVERIFY(button(*form, "Command1")->isDefault());
        // The shipped languages, none selected.
        QCOMPARE(list(*form)->count(), 2);
        // The two language files shipped in the test environment.
        QVERIFY(row(*form, QStringLiteral("deutsch")) >= 0);
        QVERIFY(row(*form, QStringLiteral("english")) >= 0);
        QVERIFY(list(*form)->selectedItems().isEmpty());
    }

    void okSwitchesTheLanguage()
    {
        auto form = open();
        list(*form)->setCurrentRow(row(*form, QStringLiteral("english")));
        // The answer is queued before the click because the confirmation opens inside the click
        // handler.
        prompts.answerMessage(Prompts::Ok);
        QTest::mouseClick(button(*form, "Command1"), Qt::LeftButton);
        QCOMPARE(settings.language(), QStringLiteral("english"));
        QCOMPARE(texts.CurrentLanguage(), QStringLiteral("english"));
        QCOMPARE(applied, 1);
        // Confirmed in the new language, after the switch.
        const auto asked = prompts.takeAsked();
        // Exactly one message, and its text is already English. This shows texts switched before
        // the confirmation was built.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().icon, Prompts::Information);
        QCOMPARE(asked.first().title, QStringLiteral("Parlora"));
        QCOMPARE(asked.first().text, QStringLiteral("The language has been changed."));
        QVERIFY(!form->isVisible());
        // The chooser closes with Accepted after a switch.
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }

    void enterConfirmsTheSelectedEntry()
    {
        auto form = open();
        list(*form)->setFocus();
        list(*form)->setCurrentRow(row(*form, QStringLiteral("english")));
        prompts.answerMessage(Prompts::Ok);
        // Return on the focused list triggers the default OK button.
        QTest::keyClick(list(*form), Qt::Key_Return);
        QCOMPARE(settings.language(), QStringLiteral("english"));
        QCOMPARE(applied, 1);
        QCOMPARE(prompts.takeAsked().size(), 1);
    }

    // OK with nothing chosen keeps the language and closes, as Cancel and the close box do.
    void nothingChanges_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK without a selection") << "ok";
        QTest::newRow("Cancel after a selection") << "cancel";
        QTest::newRow("close box after a selection") << "close";
    }
    void nothingChanges()
    {
        QFETCH(QString, how);
        auto form = open();
        // The ok row keeps the selection empty on purpose; the other rows pick english first, so
        // they show that a selection alone changes nothing.
        if (how != u"ok")
            list(*form)->setCurrentRow(row(*form, QStringLiteral("english")));
        if (how == u"ok")
            QTest::mouseClick(button(*form, "Command1"), Qt::LeftButton);
        else if (how == u"cancel")
            QTest::mouseClick(button(*form, "Command2"), Qt::LeftButton);
        else
            form->close();
        QVERIFY(!form->isVisible());
        QCOMPARE(settings.language(), QStringLiteral("deutsch"));
        QCOMPARE(texts.CurrentLanguage(), QStringLiteral("deutsch"));
        QCOMPARE(applied, 0);
        // No prompt is asked, so no answer needs queuing.
        QVERIFY(prompts.takeAsked().isEmpty());
    }

    // Escape, which would reject a plain QDialog, leaves the chooser open.
    void escapeDoesNothing()
    {
        auto form = open();
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(form->isVisible());
    }

    // A name in other letter case selects the file of that name; a name of no file selects
    // the file it came from, so the texts never go blank.
    void chosenNameFindsItsFile_data()
    {
        // file is the INI to write, name its LanguageName, and language the value expected in the
        // settings after OK.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("language");
        // Italiano differs from the file name only in letter case, so the settings get the file's
        // lower-case name.
        QTest::newRow("letter case") << "italiano.ini" << QByteArray("Italiano") << "italiano";
        // No file is called Italiano, so the language becomes the base name of the file the entry
        // came from.
        QTest::newRow("no such file") << "it.ini" << QByteArray("Italiano") << "it";
    }
    void chosenNameFindsItsFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, name);
        QFETCH(QString, language);
        // The file brings its own confirmation text, so the message proves the new file was read.
        addLanguageFile(file, name, "notification_languagechange=Cambiato.\r\n");
        auto form = open();
        list(*form)->setCurrentRow(row(*form, QString::fromLatin1(name)));
        prompts.answerMessage(Prompts::Ok);
        QTest::mouseClick(button(*form, "Command1"), Qt::LeftButton);
        QCOMPARE(settings.language(), language);
        QCOMPARE(prompts.takeAsked().first().text, QStringLiteral("Cambiato."));
        // Removed so that the following tests list only the shipped languages.
        QFile::remove(env.resourcesFolder() + u'/' + file);
    }

    void strangeLanguageFiles()
    {
        // A 100000-character name. The list shows it cut to 255 characters.
        addLanguageFile(QStringLiteral("long.ini"), QByteArray(100000, 'L'), "");
        // Control characters in the name are shown as U+FFFD replacement characters.
        addLanguageFile(QStringLiteral("lines.ini"), "one\x01two\x7f", "");
        // This file lacks the IsLanguageFile marker and is not listed, so the count is the two
        // shipped files plus long and lines.
        env.writeFile(QStringLiteral("resources/nomark.ini"), "[information]\r\nLanguageName=x");
        auto form = open();
        QCOMPARE(list(*form)->count(), 4);
        QVERIFY(row(*form, QString(255, u'L')) >= 0);
        QVERIFY(row(*form, QStringLiteral("one\uFFFDtwo\uFFFD")) >= 0);
        // The long one is still chosen by its file.
        list(*form)->setCurrentRow(row(*form, QString(255, u'L')));
        prompts.answerMessage(Prompts::Ok);
        QTest::mouseClick(button(*form, "Command1"), Qt::LeftButton);
        // Picking the shortened name maps back to the file's base name, not to the displayed text.
        QCOMPARE(settings.language(), QStringLiteral("long"));
        prompts.takeAsked();
        for (const char *file : {"long.ini", "lines.ini", "nomark.ini"})
            QFile::remove(env.resourcesFolder() + u'/' + QLatin1String(file));
    }

    void folderWithoutLanguageFiles()
    {
        TestEnvironment bare;
        // The whole resources folder is removed. The list is empty, and OK then closes without
        // writing a language or calling apply.
        QDir(bare.resourcesFolder()).removeRecursively();
        TextLookup bareTexts(bare.folder());
        bareTexts.SetCurrentLanguage(QStringLiteral("deutsch"));
        Form3 form(settings, bareTexts, prompts, [this] { ++applied; });
        form.show();
        QCOMPARE(list(form)->count(), 0);
        QTest::mouseClick(button(form, "Command1"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(settings.language(), QStringLiteral("deutsch"));
        QCOMPARE(applied, 0);
    }
};

QTEST_MAIN(TestForm3)
#include "tst_form3.moc"
