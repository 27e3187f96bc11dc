// The pronunciation list as the editor works on it without a window: the table of rules with
// each row checked, the list opened for editing and saved as the user's own, a change made
// meanwhile, and the rules tried on a text as the engine applies them.
#include "PronunciationRuleText.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "i18n/TextLookup.h"
#include "text/PronunciationFiles.h"
#include "text/PronunciationListEditing.h"
#include "text/PronunciationRulesModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QtTest>

namespace
{

using Kind = PronunciationRule::Kind;

} // namespace

// Tests the rule table model, the editing session that loads and saves the list, and the trial of
// rules on a text, all without a window.
class TestPronunciationEditing : public QObject
{
    Q_OBJECT
    TestEnvironment m_env;
    // Declared after m_env; members are initialized in declaration order, so the lookup is built
    // on the environment's folder after that environment exists.
    TextLookup m_texts{m_env.folder()};

    // A new place is built on each call, so it resolves the shipped or the user folder from what
    // is on disk at that moment. savesTheUsersOwnList relies on this to read back what it saved.
    PronunciationListPlace place() const { return PronunciationListPlace::of(m_env.folder()); }

private Q_SLOTS:
    // Qt Test calls init before each test function. Removing both files of the user's list makes
    // every test start on the shipped list, and the English texts make strings such as "at
    // character 7" and "removes" fixed.
    void init()
    {
        m_texts.SetCurrentLanguage(QStringLiteral("english"));
        QFile::remove(m_env.userListFolder() + QStringLiteral("/language.dat"));
        QFile::remove(m_env.userListFolder() + QStringLiteral("/language.rules.json"));
    }

    void rowsAreCheckedAsTheyChange()
    {
        PronunciationRulesModel model(m_texts);
        // The tester checks the model's invariants and signals on every change and fails the test
        // through QtTest when one breaks.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRules(
            {Rule("Team", "Tiem"), Rule("(\\d+)km", "$1 Kilometer", Kind::RegularExpression)});
        QVERIFY(model.problemText(1).isEmpty());

        // An unclosed group is found as it is typed, and named with its place.
        QVERIFY(model.setData(model.index(1, PronunciationRulesModel::Written), "(\\d+km"));
        QCOMPARE(model.check(1).problem, RuleCheck::InvalidPattern);
        QVERIFY2(model.problemText(1).contains(QStringLiteral("at character 7")),
                 qPrintable(model.problemText(1)));
        QCOMPARE(model.rowsNotApplied(), std::vector<int>{1});
        QVERIFY(model.data(model.index(1, 0), Qt::BackgroundRole).isValid());
        QCOMPARE(model.data(model.index(1, 3), Qt::ToolTipRole).toString(), model.problemText(1));

        // As a plain rule the same form is fine.
        QVERIFY(model.setData(model.index(1, PronunciationRulesModel::Kind), int(Kind::Plain)));
        QCOMPARE(model.check(1).problem, RuleCheck::None);
        QCOMPARE(model.data(model.index(1, PronunciationRulesModel::Kind)).toString(),
                 QStringLiteral("Plain"));

        // An empty spoken form is allowed, and marked.
        QVERIFY(model.setData(model.index(0, PronunciationRulesModel::Spoken), QString()));
        QVERIFY(model.check(0).applicable());
        QVERIFY(model.problemText(0).contains(QStringLiteral("removes")));
        QVERIFY(model.rowsNotApplied().empty());

        // Match case is set through CheckStateRole and the language through the edit role. The
        // rule read back shows the language stored trimmed, as de.
        QVERIFY(model.setData(model.index(0, PronunciationRulesModel::MatchCase), Qt::Checked,
                              Qt::CheckStateRole));
        QVERIFY(model.setData(model.index(0, PronunciationRulesModel::Language), " de "));
        QCOMPARE(model.rules()[0], (PronunciationRule{"Team", "", Kind::Plain, true, "de"}));
        QVERIFY(!model.setData(model.index(0, PronunciationRulesModel::Kind), 7));
    }

    // The display text shows each blank at either end of a form as U+2423 and leaves inner blanks
    // as they are. A form made only of blanks shows all of them that way, and the edit role
    // returns the text as stored.
    void blanksAtTheEndsAreSeen()
    {
        PronunciationRulesModel model(m_texts);
        model.setRules({Rule(" genre ", " schahnre"), Rule("a b", "  ")});
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("\u2423genre\u2423"));
        QCOMPARE(model.index(0, 0).data(Qt::EditRole).toString(), QStringLiteral(" genre "));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("\u2423schahnre"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("a b"));
        QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("\u2423\u2423"));
    }

    // Every cell has accessible text, even in a rule whose forms are empty. An empty language
    // reads "(every voice)", and vertical header section 1 reads 2, so rows are numbered from 1.
    void everyCellHasAName()
    {
        PronunciationRulesModel model(m_texts);
        model.setRules({Rule({}, {}), Rule("a", "b", Kind::WholeWord, "en")});
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                QVERIFY(!model.data(model.index(row, column), Qt::AccessibleTextRole)
                             .toString()
                             .isEmpty());
        }
        QCOMPARE(
            model.data(model.index(0, PronunciationRulesModel::Language), Qt::AccessibleTextRole),
            QVariant(QStringLiteral("(every voice)")));
        QCOMPARE(model.headerData(1, Qt::Vertical), QVariant(2));
    }

    void addRemoveAndMove()
    {
        PronunciationRulesModel model(m_texts);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Starting from a, b, (: moving row 2 up gives a, (, b and returns its new row, 1. The
        // next move gives (, a, b. Moving the first row up or the last row down leaves it in place
        // and returns its row. After row 0 moves down the order is a, (, b.
        model.setRules({Rule("a", "1"), Rule("b", "2"), Rule("(", "3", Kind::RegularExpression)});
        QCOMPARE(model.moveRule(2, -1), 1);
        QCOMPARE(model.moveRule(1, -1), 0);
        QCOMPARE(model.moveRule(0, -1), 0); // already first
        QCOMPARE(model.moveRule(0, +1), 1);
        QCOMPARE(model.moveRule(2, +1), 2); // already last
        QCOMPARE(model.rules()[1].written, QStringLiteral("("));
        // The checks move with their rules.
        QCOMPARE(model.rowsNotApplied(), std::vector<int>{1});
        // addRule(1) inserts an empty rule and shifts the invalid ( to row 2; the blank rules
        // added here are not listed in rowsNotApplied. A negative row appends at the end and
        // returns 4.
        QCOMPARE(model.addRule(1), 1);
        QCOMPARE(model.rules()[1], PronunciationRule{});
        QCOMPARE(model.rowsNotApplied(), std::vector<int>{2});
        QCOMPARE(model.addRule(-5), 4);
        // Removing row 2, the (, empties rowsNotApplied. A row past the end is refused with false,
        // leaving four rows.
        QVERIFY(model.removeRule(2));
        QVERIFY(!model.removeRule(9));
        QCOMPARE(model.rowsNotApplied(), std::vector<int>{});
        QCOMPARE(model.rowCount(), 4);
    }

    void savesTheUsersOwnList()
    {
        // With no user list present, the session edits the shipped folder.
        PronunciationListEditing editing(place());
        QVERIFY(!editing.isUsersOwn());
        QCOMPARE(editing.folder(), m_env.resourcesFolder());
        QVERIFY(editing.readWhole());
        QVERIFY(editing.rules().size() >= 50); // the shipped list
        const QByteArray shipped = FileContents(m_env.resourcesFolder() + "/language.dat");

        PronunciationRules rules = editing.rules();
        rules.insert(rules.begin(), Rule("Chef", "Schef", Kind::WholeWord, "de"));
        QString why;
        // save writes the rules to the user's folder and gives its reason in why when it fails.
        QVERIFY2(editing.save(rules, why), qPrintable(why));
        QVERIFY(editing.isUsersOwn());
        QCOMPARE(editing.folder(), m_env.userListFolder());
        QCOMPARE(editing.rules(), rules);
        // The session's own save does not count as a change made meanwhile, and the user's list
        // becomes the one it edits.
        QVERIFY(!editing.changedMeanwhile());
        // The shipped list stays as it came.
        QCOMPARE(FileContents(m_env.resourcesFolder() + "/language.dat"), shipped);
        ErrorRecord error;
        // place() now resolves to the user's folder, so reading it returns the saved rules.
        QCOMPARE(PronunciationFiles::Read(place().folder(), error), rules);
    }

    void noticesAChangeMadeMeanwhile()
    {
        PronunciationListEditing editing(place());
        QVERIFY(!editing.changedMeanwhile());
        // Another window saves the user's own list: another list takes the shipped one's place.
        QString why;
        // Once a user list exists, the place resolves to a different folder than the one the
        // session opened, and changedMeanwhile reports that.
        QVERIFY(PronunciationFiles::Write(m_env.userListFolder(), {Rule("x", "y")}, why));
        QVERIFY(editing.changedMeanwhile());

        PronunciationListEditing own(place());
        QVERIFY(own.isUsersOwn());
        QVERIFY(!own.changedMeanwhile());
        // A hand edit of either file.
        WriteFile(m_env.userListFolder() + "/language.dat", "x,z\r\n");
        QVERIFY(own.changedMeanwhile());
    }

    void aFailedSaveChangesNothing()
    {
        // The user's data folder is a plain file: nothing can be made below it.
        const QString blocked = m_env.userListFolder() + QStringLiteral("-blocked");
        WriteFile(blocked, "a file");
        // The user folder given lies below a plain file, so the save cannot create it. save
        // returns false with a reason, and the session stays on the shipped folder.
        PronunciationListEditing editing(
            PronunciationListPlace(m_env.resourcesFolder(), blocked + QStringLiteral("/Parlora")));
        QString why;
        QVERIFY(!editing.save({Rule("a", "b")}, why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!editing.isUsersOwn());
        QCOMPARE(editing.folder(), m_env.resourcesFolder());
    }

    void triesAsTheEngineSpeaks()
    {
        const PronunciationRules rules{Rule("Chef", "Schef", Kind::WholeWord, "de"),
                                       Rule("(\\d+) ?km", "$1 Kilometer", Kind::RegularExpression)};
        ErrorRecord error;
        // Try applies rules as the engine does for a voice language. The de rule changes Chef only
        // for de, while the rule without a language applies for en-us too.
        QCOMPARE(PronunciationListEditing::Try(rules, "Der Chef fuhr 5 km.", "de", error),
                 QStringLiteral("Der Schef fuhr 5 Kilometer."));
        QCOMPARE(PronunciationListEditing::Try(rules, "The Chef drove 5 km.", "en-us", error),
                 QStringLiteral("The Chef drove 5 Kilometer."));
        QCOMPARE(error.Number, 0);

        // A long text is corrected in the engine's pieces: a pattern does not reach across
        // them, and every piece is corrected.
        QString text;
        // Forty sentences give 39 places where a full stop, blanks and a word meet. Corrected as
        // one piece, the pattern would match all 39, so fewer X's show that the pieces are
        // corrected apart, while all 40 Chef still become Schef.
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("Ein Satz über den Chef mit zehn Wörtern und mehr als das. ");
        const QString tried =
            PronunciationListEditing::Try({Rule("Chef", "Schef", Kind::WholeWord),
                                           Rule("\\.\\s+\\w", "X", Kind::RegularExpression)},
                                          text, "de", error);
        QCOMPARE(tried.count(QStringLiteral("Schef")), 40);
        QVERIFY2(tried.count(u'X') < 39, qPrintable(QString::number(tried.count(u'X'))));
    }
};

QTEST_GUILESS_MAIN(TestPronunciationEditing)
#include "tst_pronunciationediting.moc"
