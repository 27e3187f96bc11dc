// The pronunciation editor as a user meets it: the rules as a table, filtered as you type,
// edited in place, listened to and tried on the selection; OK writes the user's own list and
// asks first where it must, Cancel and Esc change nothing. Reached from the main window.
#include "MainWindowHarness.h"
#include "PronunciationRuleText.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WhenModal.h"

#include "dialogs/PronunciationDialog.h"
#include "i18n/TextLookup.h"
#include "text/PronunciationFiles.h"
#include "text/PronunciationRulesModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace
{

using Kind = PronunciationRule::Kind;

} // namespace

// The scripted prompts give each question its answer in turn. cleanup() then fails any test that
// leaves an answer unused. m_heard collects whatever the dialog hands to its speak callback.
class TestPronunciationDialog : public QObject
{
    Q_OBJECT
    TestEnvironment m_env;
    // Declared after m_env, so the environment's folder already exists when the text lookup is
    // built from it.
    TextLookup m_texts{m_env.folder()};
    ScriptedPrompts m_prompts;
    QStringList m_heard;

    PronunciationListPlace place() const { return PronunciationListPlace::of(m_env.folder()); }
    QString userList() const { return m_env.userListFolder() + QStringLiteral("/language.dat"); }

    // Builds the dialog on the test's services and shows it at once, so that mouse and key events
    // reach it. The speak callback only records the text and returns an empty error record. The
    // caller owns the dialog, and it closes when the pointer goes out of scope.
    std::unique_ptr<PronunciationDialog> open(const QString &selection = {},
                                              const QString &language = QStringLiteral("de"))
    {
        auto dialog = std::make_unique<PronunciationDialog>(PronunciationDialogServices{
            m_texts, m_prompts, place(), true, selection, language, [this](const QString &text) {
                m_heard << text;
                return ErrorRecord{};
            }});
        dialog->show();
        return dialog;
    }
    // Stops the run with the widget's name instead of dereferencing null when an object name is
    // not found.
    template <typename T> static T *child(QWidget &dialog, const char *name)
    {
        T *found = dialog.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    // The editor open in a cell of `table`, once there is one.
    static QWidget *cellEditor(QTableView *table)
    {
        QWidget *focus = QApplication::focusWidget();
        // A focused widget counts only if its parent is the table's viewport. Focus in the filter
        // field, for example, gives null. The QTRY_ checks poll this until the editor appears or
        // disappears.
        return focus && focus->parentWidget() == table->viewport() ? focus : nullptr;
    }
    static void click(QWidget &dialog, const char *button)
    {
        QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
    }
    // The user's own list as written, or nothing when there is none.
    PronunciationRules written() const
    {
        ErrorRecord error;
        // Checks for the file before reading, so a list that was never written compares equal to
        // empty rules. The read error is not examined.
        return QFile::exists(userList()) ? PronunciationFiles::Read(m_env.userListFolder(), error)
                                         : PronunciationRules{};
    }
    void writeOwnList(const PronunciationRules &rules) const
    {
        QString why;
        // On failure the message carries the reason given by Write.
        QVERIFY2(PronunciationFiles::Write(m_env.userListFolder(), rules, why), qPrintable(why));
    }

private Q_SLOTS:
    // English is set so that titles and headers compare against English words. Both list files are
    // removed so that each test starts from the shipped list, and leftover recorded questions are
    // dropped.
    void init()
    {
        m_texts.SetCurrentLanguage(QStringLiteral("english"));
        QFile::remove(userList());
        QFile::remove(m_env.userListFolder() + QStringLiteral("/language.rules.json"));
        m_heard.clear();
        m_prompts.takeAsked();
    }
    // Every scripted answer must have been used by a question.
    void cleanup() { QCOMPARE(m_prompts.pending(), 0); }

    void showsTheListAndFiltersAsYouType()
    {
        writeOwnList({Rule("Team", "Tiem"), Rule("Meeting", "Mieting"),
                      Rule("(\\d+) ?km", "$1 Kilometer", Kind::RegularExpression)});
        auto dialog = open();
        QVERIFY(dialog->windowTitle().startsWith(QStringLiteral("Pronunciation list")));
        QVERIFY(child<QLabel>(*dialog, "lblWhere")->text().contains(m_env.userListFolder()));
        auto *table = child<QTableView>(*dialog, "tblRules");
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Written"));

        auto *filter = child<QLineEdit>(*dialog, "txtFilter");
        filter->setFocus();
        // "mie" matches only the second rule, through its spoken form "Mieting", which shows the
        // filter ignores case and searches the spoken column too.
        QTest::keyClicks(filter, QStringLiteral("mie"));
        QCOMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("Meeting"));
        // The rule keeps its row number in the whole list.
        QCOMPARE(table->model()->headerData(0, Qt::Vertical).toInt(), 2);
        QCOMPARE(dialog->currentRule(), 1);
        // The filter text is now "miex", which no rule contains.
        QTest::keyClicks(filter, QStringLiteral("x"));
        QCOMPARE(table->model()->rowCount(), 0);
        filter->clear();
        // None of the three rules' written or spoken texts contains "regular", so the match comes
        // from the third rule's kind.
        QTest::keyClicks(filter, QStringLiteral("regular"));
        QCOMPARE(table->model()->rowCount(), 1); // the kind's name counts
    }

    void editsInPlaceAndSaves()
    {
        auto dialog = open();
        // No list of the user's own exists after init, so these are the shipped rules. They become
        // the basis of the expected result.
        const PronunciationRules shipped = dialog->model().rules();
        QVERIFY(child<QLabel>(*dialog, "lblWhere")->text().contains(m_env.userListFolder()));
        // Key clicks go to the focus widget, so the dialog must be the active window before
        // typing.
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

        // Add opens the new rule's written form for typing; Tab goes on to the spoken form.
        dialog->setCurrentRule(1);
        // With rule 1 current, Add inserts the new rule after it as rule 2.
        click(*dialog, "cmdAdd");
        QCOMPARE(dialog->currentRule(), 2);
        auto *table = child<QTableView>(*dialog, "tblRules");
        QTRY_VERIFY(cellEditor(table));
        QTest::keyClicks(cellEditor(table), QStringLiteral("Chef"));
        QTest::keyClick(cellEditor(table), Qt::Key_Tab);
        QTRY_COMPARE(table->currentIndex().column(), int(PronunciationRulesModel::Spoken));
        QTRY_VERIFY(cellEditor(table));
        QTest::keyClicks(cellEditor(table), QStringLiteral("Schef"));
        QTest::keyClick(cellEditor(table), Qt::Key_Return);
        QTRY_VERIFY(!cellEditor(table)); // the editor takes its text once control returns
        // The kind from its list.
        table->setCurrentIndex(table->model()->index(2, PronunciationRulesModel::Kind));
        QTest::keyClick(table, Qt::Key_F2);
        auto *kind = qobject_cast<QComboBox *>(cellEditor(table));
        QVERIFY(kind);
        QCOMPARE(kind->count(), 3);
        // The combo box rows follow the enum order, so the enum value serves as the index.
        kind->setCurrentIndex(int(Kind::WholeWord));
        // Tab goes on through match case, a check box the blank ticks, to the language.
        QTest::keyClick(kind, Qt::Key_Tab);
        QTRY_COMPARE(table->currentIndex().column(), int(PronunciationRulesModel::MatchCase));
        QTRY_VERIFY(qobject_cast<QCheckBox *>(cellEditor(table)));
        QTest::keyClick(cellEditor(table), Qt::Key_Space);
        QTest::keyClick(cellEditor(table), Qt::Key_Tab);
        QTRY_COMPARE(table->currentIndex().column(), int(PronunciationRulesModel::Language));
        QTRY_VERIFY(qobject_cast<QLineEdit *>(cellEditor(table)));
        // Escape leaves the language cell unchanged, while the tick given to match case one step
        // earlier stays.
        QTest::keyClick(cellEditor(table), Qt::Key_Escape);
        QTRY_VERIFY(!cellEditor(table));
        QVERIFY(dialog->model().rules()[2].matchCase);
        // A blank on the cell itself ticks it off again.
        table->setCurrentIndex(table->model()->index(2, PronunciationRulesModel::MatchCase));
        // Space on a check-box cell toggles it without opening an editor.
        QTest::keyClick(table, Qt::Key_Space);
        QVERIFY(!dialog->model().rules()[2].matchCase);
        // Typing on a cell starts editing it.
        table->setCurrentIndex(table->model()->index(2, PronunciationRulesModel::Language));
        // The typed D opens the editor and becomes its first letter; with "e" added, the language
        // reads "de".
        QTest::keyClick(table, Qt::Key_D);
        QTRY_VERIFY(cellEditor(table));
        QTest::keyClicks(cellEditor(table), QStringLiteral("e"));
        QTest::keyClick(cellEditor(table), Qt::Key_Return);
        QTRY_VERIFY(!cellEditor(table)); // the editor takes its text once control returns
        QCOMPARE(dialog->model().rules()[2], Rule("Chef", "Schef", Kind::WholeWord, "de"));

        // Up takes it first; Remove takes out the one that was first.
        dialog->moveUp();
        // Two steps up take the new rule from index 2 to index 0, so the rule that was first in
        // the shipped list is now at index 1.
        dialog->moveUp();
        QCOMPARE(dialog->currentRule(), 0);
        dialog->setCurrentRule(1);
        click(*dialog, "cmdRemove");

        // The expected list is the shipped one without its first rule and with the new rule at the
        // front.
        PronunciationRules expected = shipped;
        expected.erase(expected.begin());
        expected.insert(expected.begin(), Rule("Chef", "Schef", Kind::WholeWord, "de"));
        QCOMPARE(dialog->model().rules(), expected);
        // Edits live only in the model until OK saves them.
        QCOMPARE(written(), PronunciationRules{}); // nothing before OK
        click(*dialog, "Command1");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(written(), expected);
        // language.dat keeps the records for an older Parlora.
        QCOMPARE(FileContents(userList()).count("\r\n"), qsizetype(expected.size() - 1));
    }

    void cancelAndEscapeChangeNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAndEscapeChangeNothing()
    {
        QFETCH(bool, escape);
        auto dialog = open();
        // The model is changed directly, so that OK would have something to write.
        dialog->model().addRule(0);
        dialog->model().setData(dialog->model().index(0, 0), "x");
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        if (escape) {
            // Escape is sent from the filter field to show that it closes the dialog from there
            // too.
            child<QLineEdit>(*dialog, "txtFilter")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            click(*dialog, "Command2");
        }
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // A rejected dialog leaves no list of the user's own behind.
        QVERIFY(!QFile::exists(userList()));
    }

    void unchangedListIsNotWritten()
    {
        auto dialog = open();
        click(*dialog, "Command1");
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The shipped list stays the one in use, so that its updates arrive.
        QVERIFY(!QFile::exists(userList()));
    }

    void asksBeforeReplacingAListChangedMeanwhile()
    {
        writeOwnList({Rule("a", "b")});
        auto dialog = open();
        // The dialog's copy now says "a" is spoken "c".
        dialog->model().setData(dialog->model().index(0, PronunciationRulesModel::Spoken), "c");
        // Meanwhile another window, or a text editor, changes the list.
        WriteFile(userList(), "a,d\r\n");

        // With No, save() writes nothing and keeps the dialog open; the file keeps the outside
        // change byte for byte.
        m_prompts.answerMessage(Prompts::No);
        dialog->save();
        QVERIFY(dialog->isVisible());
        QCOMPARE(FileContents(userList()), QByteArray("a,d\r\n"));
        const auto asked = m_prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        // The question text comes from the language file, not from the test.
        QCOMPARE(asked.front().text, m_texts.GetLanguageString("pron_askChanged"));

        // With Yes, the dialog's list replaces the outside change, so the file holds a,c and a,d
        // is gone.
        m_prompts.answerMessage(Prompts::Yes);
        dialog->save();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(written(), PronunciationRules{Rule("a", "c")});
    }

    void asksBeforeSavingRulesThatCannotApply()
    {
        writeOwnList({Rule("a", "b"), Rule("x", "y")});
        auto dialog = open();
        dialog->model().setData(dialog->model().index(1, PronunciationRulesModel::Kind),
                                int(Kind::RegularExpression));
        // "x(" has an unbalanced parenthesis, so it cannot compile as a regular expression.
        dialog->model().setData(dialog->model().index(1, PronunciationRulesModel::Written), "x(");
        dialog->setCurrentRule(0);
        // With no problem selected, the label shows the current rule's position, counted from 1.
        QCOMPARE(child<QLabel>(*dialog, "lblProblem")->text(), QStringLiteral("Rule 1 of 2."));

        m_prompts.answerMessage(Prompts::No);
        dialog->save();
        QVERIFY(dialog->isVisible());
        const QString asked = m_prompts.takeAsked().front().text;
        // The question names the faulty rows, counted from 1.
        QVERIFY2(asked.contains(QStringLiteral("(rows 2)")), qPrintable(asked));
        // The rule to mend is shown, with what is wrong.
        QCOMPARE(dialog->currentRule(), 1);
        QVERIFY2(child<QLabel>(*dialog, "lblProblem")->text().contains(QStringLiteral("Rule 2:")),
                 qPrintable(child<QLabel>(*dialog, "lblProblem")->text()));
        // Refusing keeps the file as it was before the edit.
        QCOMPARE(written(), (PronunciationRules{Rule("a", "b"), Rule("x", "y")}));

        m_prompts.answerMessage(Prompts::Yes);
        dialog->save();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Yes saves the rule as typed, even though it cannot apply.
        QCOMPARE(written()[1], Rule("x(", "y", Kind::RegularExpression));
    }

    void aListReadInPartIsOnlyReplacedOnRequest()
    {
        // The second line opens a quote that is never closed, so reading stops there and only
        // "a,b" is taken.
        WriteFile(userList(), "a,b\r\n\"c,d\r\ne,f\r\n");
        auto dialog = open();
        // The label names the line where reading stopped.
        QVERIFY(child<QLabel>(*dialog, "lblWhere")->text().contains(QStringLiteral("line 2")));
        QCOMPARE(dialog->model().rules().size(), 1u);
        dialog->model().addRule(1);
        dialog->model().setData(dialog->model().index(1, 0), "g");
        // Answering No keeps the partly read file exactly as it was, so the lines the dialog never
        // loaded are not lost.
        m_prompts.answerMessage(Prompts::No);
        dialog->save();
        QVERIFY(dialog->isVisible());
        QCOMPARE(FileContents(userList()), QByteArray("a,b\r\n\"c,d\r\ne,f\r\n"));
        // Closed here because the dialog is still open after the refused save.
        dialog->reject();
    }

    void aFailedSaveKeepsTheDialogOpen()
    {
        // The user's data folder cannot be made: a plain file stands in its way.
        const QString folder = m_env.userListFolder();
        QDir(folder).removeRecursively();
        // A plain file at the folder's path makes creating the folder fail when saving.
        WriteFile(folder, "in the way");
        auto dialog = open();
        dialog->model().addRule(0);
        dialog->model().setData(dialog->model().index(0, 0), "x");
        // The scripted Ok answers the error message that the failed save shows.
        m_prompts.answerMessage(Prompts::Ok);
        dialog->save();
        QVERIFY(dialog->isVisible());
        const auto asked = m_prompts.takeAsked();
        // Removed before the checks, so that later tests get their folder back even if a check
        // fails.
        QFile::remove(folder);
        QVERIFY2(asked.size() == 1, qPrintable(asked.front().text));
        // The failure is reported with the critical icon, as the only question asked.
        QCOMPARE(asked.front().icon, Prompts::Critical);
        dialog->reject();
    }

    void listensToTheSpokenForm()
    {
        // "%crlf" turns into a line break when heard. "$1" has no match to fill when the spoken
        // form is heard on its own, which leaves " Euro". The third rule has an empty spoken form.
        writeOwnList({Rule("km", "Kilo%crlfmeter"),
                      Rule("(\\d+)€", "$1 Euro", Kind::RegularExpression), Rule("äh", "")});
        auto dialog = open();
        dialog->setCurrentRule(0);
        click(*dialog, "cmdListen");
        dialog->setCurrentRule(1);
        click(*dialog, "cmdListen");
        dialog->setCurrentRule(2); // nothing to say
        click(*dialog, "cmdListen");
        // Two texts, not three: the rule with nothing to say makes no call.
        QCOMPARE(m_heard, (QStringList{"Kilo\r\nmeter", " Euro"}));
    }

    void triesTheRulesOnTheSelection()
    {
        writeOwnList({Rule("Chef", "Schef", Kind::WholeWord, "de"),
                      Rule("Chef", "shef", Kind::WholeWord, "en")});
        // The selection's CRLF appears as a plain line break in the result. "Chefkoch" stays
        // unchanged because the rule is whole-word. The "en" rule does not apply to "de".
        auto dialog = open(QStringLiteral("Der Chef kocht.\r\nChefkoch"), QStringLiteral("de"));
        // The rules as they stand in the table, saved or not.
        dialog->model().setData(dialog->model().index(0, PronunciationRulesModel::Spoken),
                                "Schäff");
        // The tried text uses the edited "Schäff", which was never saved.
        click(*dialog, "cmdTry");
        QCOMPARE(child<QPlainTextEdit>(*dialog, "txtTried")->toPlainText(),
                 QStringLiteral("Der Schäff kocht.\nChefkoch"));

        // "en-gb" selects the rule whose language is "en".
        auto english = open(QStringLiteral("The Chef"), QStringLiteral("en-gb"));
        click(*english, "cmdTry");
        QCOMPARE(child<QPlainTextEdit>(*english, "txtTried")->toPlainText(),
                 QStringLiteral("The shef"));

        // Without a selection, the result field shows the language file's notice instead.
        auto none = open();
        click(*none, "cmdTry");
        QCOMPARE(child<QPlainTextEdit>(*none, "txtTried")->toPlainText(),
                 m_texts.GetLanguageString("pron_noSelection"));
    }

    // Tools → Pronunciation list, or Ctrl+L, with the selection and the voice of the window.
    void openedFromTheMainWindow()
    {
        // A plain store, because this test counts no writes.
        MemorySettings settings;
        MainWindowHarness h(m_env, settings);
        auto &window = h.load();
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(h.action("mnuPronunciation")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        // The menu text comes from the window's language lookup.
        QCOMPARE(h.action("mnuPronunciation")->text(), h.text("mnuPronunciation"));
        // Written before the dialog opens, so the dialog reads it from the file.
        writeOwnList({Rule("Chef", "Schef", Kind::WholeWord, "de")});
        auto *doc = h.child<QPlainTextEdit>("Doc");
        doc->setPlainText(QStringLiteral("Der Chef"));
        doc->selectAll();
        // The number of Speak calls so far on the second voice, used to show that Listen adds none
        // there.
        const qsizetype rendered = h.voice2.callsNamed(QStringLiteral("Speak")).size();
        QString tried;
        // The handler runs while the dialog is modal, and reject() ends its loop so the shortcut
        // call below can return.
        WhenModal<PronunciationDialog>([&tried](PronunciationDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>("cmdTry"), Qt::LeftButton);
            tried = dialog.findChild<QPlainTextEdit *>("txtTried")->toPlainText();
            QTest::mouseClick(dialog.findChild<QPushButton *>("cmdListen"), Qt::LeftButton);
            dialog.reject();
        });
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_L));
        // The first voice of the list is a German one.
        QCOMPARE(tried, QStringLiteral("Der Schef"));
        // Listen said the spoken form on the sound device alone, without the list.
        QCOMPARE(h.voice.spokenTexts().last(), QStringLiteral("Schef"));
        // The second voice received no further Speak call.
        QCOMPARE(h.voice2.callsNamed(QStringLiteral("Speak")).size(), rendered);
    }
};

QTEST_MAIN(TestPronunciationDialog)
#include "tst_pronunciationdialog.moc"
