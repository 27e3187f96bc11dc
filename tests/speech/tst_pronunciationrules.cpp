/*
 * Checks pronunciation rules of three kinds: plain, whole word and regular expression. Each kind
 * has a match-case flag and an optional language, and the tests follow a PronunciationList built
 * from such rules as it corrects a text. Rules run in order, each on the output of the ones
 * before, and the CorrectedText maps offsets back to the source. Other cases cover CheckRule's
 * report on one rule and the skipping of rules that cannot work or run too long. They also cover
 * the two files of a list folder: language.dat, holding the records an older reader sees, and
 * language.rules.json, holding the other rules with their places among those records.
 */
#include "Corrections.h"
#include "PronunciationRuleText.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "text/ListReader.h"
#include "text/Pronunciation.h"
#include "text/PronunciationFiles.h"
#include "text/RulePattern.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace
{

using Kind = PronunciationRule::Kind;
using Range = CorrectedText::Range;

// A plain, case-blind rule without a language, the kind a language.dat record is. When such rules
// are present, the whole output is lower-cased after every rule has run, as the kinds rows show.
PronunciationRule plain(const QString &written, const QString &spoken)
{
    return {written, spoken, Kind::Plain, false, {}};
}

PronunciationRule word(const QString &written, const QString &spoken, bool matchCase = false)
{
    return {written, spoken, Kind::WholeWord, matchCase, {}};
}

PronunciationRule regex(const QString &written, const QString &spoken, bool matchCase = false)
{
    return {written, spoken, Kind::RegularExpression, matchCase, {}};
}

// A plain rule with match case: it is found only as written, inside words as well, and it does not
// lower-case the output.
PronunciationRule exact(const QString &written, const QString &spoken)
{
    return {written, spoken, Kind::Plain, true, {}};
}

// Takes the rule by value and returns the changed copy, so the caller's rule is left as it was.
PronunciationRule forLanguage(PronunciationRule rule, const QString &language)
{
    rule.language = language;
    return rule;
}

// Each call builds a new list and a fresh CorrectionRun for the language, so a rule stopped in one
// call is not skipped in another.
CorrectedText corrected(const PronunciationRules &rules, const QString &text,
                        const QString &language, ErrorRecord &error)
{
    CorrectionRun run{language, {}};
    return PronunciationList::fromRules(rules)->correct(text, run, error);
}

// The records of language.dat as the reader of every Parlora sees them.
QList<QStringList> oldReaderRecords(const QByteArray &bytes)
{
    ListReader reader(bytes, QStringLiteral("language.dat"));
    QList<QStringList> records;
    ListField fields[2];
    while (!reader.atEnd() && reader.readRecord(fields, 2))
        records.append({fields[0].text, fields[1].text});
    // When reading fails, a last pseudo-record of "failed" and the error description is added, so
    // two files compare equal only if they also fail alike.
    if (reader.failed())
        records.append({QStringLiteral("failed"), reader.error().Description});
    return records;
}

} // namespace

// addColumn and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(PronunciationRules)
Q_DECLARE_METATYPE(RuleCheck::Problem)

class TestPronunciationRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data();
    void kinds();
    void positions_data();
    void positions();
    void checks_data();
    void checks();
    void badRulesAreSkipped();
    void runawayIsStoppedOnce();
    void timeBudget();
    void files_data();
    void files();
    void olderReaderKeepsRecords();
    void handEditedFiles_data();
    void handEditedFiles();
    void listOfAFolder();
    void userListComesFirst();
    void fingerprint();

private:
    TestEnvironment m_env;
};

void TestPronunciationRules::kinds_data()
{
    QTest::addColumn<PronunciationRules>("rules");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Team and TEAM match without regard to case, while teamwork and Softwareteam do not. With no
    // plain record, the rest keeps its case.
    QTest::newRow("whole word: not inside longer words, case kept elsewhere")
        << PronunciationRules{word("team", "Tiem")} << ""
        << "Team, teamwork, Softwareteam TEAM."
        << "Tiem, teamwork, Softwareteam Tiem.";
    // ä and ß count as letters, and _ and digits as word characters, so only the free-standing ab
    // and the one before a full stop change.
    QTest::newRow("whole word: letters beyond ASCII are part of the word")
        << PronunciationRules{word("ab", "x")} << "" << u"\u00e4ab ab ab\u00df ab_ 1ab ab."_qs
        << u"\u00e4ab x ab\u00df ab_ 1ab x."_qs;
    // A boundary is checked only at an end of the form that is a word character. z.B.x matches
    // because the form ends in a full stop; az.B. does not because the form starts with z.
    QTest::newRow("whole word: a form ending in a mark only checks its word side")
        << PronunciationRules{word("z.B.", "zum Beispiel")} << ""
        << "z.B.x, az.B. z.B."
        << "zum Beispielx, az.B. zum Beispiel";
    QTest::newRow("whole word, match case") << PronunciationRules{word("US", "U S", true)} << ""
                                            << "US us Us US."
                                            << "U S us Us U S.";
    QTest::newRow("plain, match case: inside words, spoken as written")
        << PronunciationRules{exact("GmbH", "Gesellschaft")} << ""
        << "XGmbH gmbh"
        << "XGesellschaft gmbh";
    // \b keeps 3kmh from matching, and $1 brings back the digits of the match.
    QTest::newRow("regular expression with groups")
        << PronunciationRules{regex("(\\d+) ?km\\b", "$1 Kilometer")} << ""
        << "5 km und 10km, 3kmh"
        << "5 Kilometer und 10 Kilometer, 3kmh";
    // ${n} names a group, $0 is the whole match and $$ is a single dollar sign.
    QTest::newRow("named group, group 0 and a dollar")
        << PronunciationRules{regex("(?<n>\\d+)\\$", "${n} Dollar ($0, $$)")} << ""
        << "für 12$"
        << "für 12 Dollar (12$, $)";
    // ö+ takes all of ÖöÖ because case is ignored, while X with match case leaves the x alone.
    QTest::newRow("regular expression ignores case unless told")
        << PronunciationRules{regex("ö+", "oe"), regex("X", "y", true)} << ""
        << "ÖöÖ x X"
        << "oe x y";
    // Empty matches of x* change nothing, so only xx is replaced.
    QTest::newRow("a match of nothing changes nothing")
        << PronunciationRules{regex("x*", "-")} << ""
        << "abxxc"
        << "ab-c";
    QTest::newRow("%crlf in a spoken form of any kind")
        << PronunciationRules{word("a", "1%CRLF2"), regex("b", "3%crlf")} << ""
        << "a b"
        << "1\r\n2 3\r\n";
    // The removed word leaves the blanks on both sides of it.
    QTest::newRow("empty spoken form removes") << PronunciationRules{word("äh", "")} << ""
                                               << "Also äh gut"
                                               << "Also  gut";
    QTest::newRow("language: the rule of the voice's language")
        << PronunciationRules{forLanguage(word("Chef", "Schef"), "de"),
                              forLanguage(word("Chef", "shef"), "en")}
        << "de"
        << "Der Chef"
        << "Der Schef";
    // A rule for en applies to a voice tagged en-gb-x-rp but not to eo, and with no voice language
    // only the rule without a language applies.
    QTest::newRow("language: a main tag takes its regions")
        << PronunciationRules{forLanguage(word("colour", "kolor"), "en")} << "en-gb-x-rp"
        << "colour"
        << "kolor";
    QTest::newRow("language: not another language that starts alike")
        << PronunciationRules{forLanguage(word("la", "x"), "en")} << "eo"
        << "la"
        << "la";
    QTest::newRow("language: no voice language, no rule of one language")
        << PronunciationRules{forLanguage(word("la", "x"), "fr"), word("le", "y")} << ""
        << "la le"
        << "la y";
    // The regular expression makes Komma, which the later whole-word rule turns into comma.
    QTest::newRow("rules chain in their order")
        << PronunciationRules{regex("(\\d)\\.(\\d)", "$1 Komma $2"), word("Komma", "comma")} << ""
        << "1.5"
        << "1 comma 5";
    // With a plain record present, even the match-case rule's output N A S A is lower-cased at the
    // end.
    QTest::newRow("a plain record lower-cases, after every rule")
        << PronunciationRules{plain("zzz", "y"), word("NASA", "N A S A", true)} << ""
        << "NASA Nasa"
        << "n a s a nasa";
    // Kim becomes Kimm, TEAM finds Team regardless of case, and then the match-case Kimm becomes
    // K. The plain record lower-cases all of it.
    QTest::newRow("a plain record finds its form without regard to case")
        << PronunciationRules{word("Kim", "Kimm", true), plain("TEAM", "Tiem"), exact("Kimm", "K")}
        << ""
        << "Kim im Team"
        << "k im tiem";
    // Where a record ran, a %CRLF already in the text becomes a break; with no record, as two rows
    // below, it stays as written.
    QTest::newRow("%crlf in the text becomes a break where a record ran")
        << PronunciationRules{word("x", "y"), plain("zzz", "q")} << ""
        << "x %CRLF"
        << "y \r\n";
    // q gives %cr and the regular expression turns w into lf. The marker formed across two kinds
    // still becomes a break.
    QTest::newRow("%crlf that another kind made is found by a later record")
        << PronunciationRules{plain("q", "%cr"), regex("w", "lf"), plain("zzz", "y")} << ""
        << "qw"
        << "\r\n";
    QTest::newRow("no record: the case stays") << PronunciationRules{word("x", "y")} << ""
                                               << "Das X %crlf"
                                               << "Das y %crlf";
    // The pattern's dot matches the lone surrogate between a and b.
    QTest::newRow("lone surrogate") << PronunciationRules{regex("a.b", "c")} << ""
                                    << u"a\xd800"
                                       u"b"_qs
                                    << "c";
}

void TestPronunciationRules::kinds()
{
    QFETCH(PronunciationRules, rules);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    ErrorRecord error;
    // Each row must correct without error and report the length of the uncorrected text as its
    // source length.
    const CorrectedText result = corrected(rules, text, language, error);
    QCOMPARE(result.text(), expected);
    QCOMPARE(error.Number, 0);
    QCOMPARE(result.sourceLength(), text.size());
}

void TestPronunciationRules::positions_data()
{
    QTest::addColumn<PronunciationRules>("rules");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<Range>("source");

    const PronunciationRules km{regex("(\\d+)km", "$1 Kilometer")};
    // a 15km b becomes a 15 Kilometer b. Offset 5 is the K inside the replacement, which maps to
    // 15km: start 2, length 4.
    QTest::newRow("regex: inside the replacement") << km << "a 15km b" << 5 << Range{2, 4};
    // Offset 15 is the b after the replacement, at 7 in the source.
    QTest::newRow("regex: after it") << km << "a 15km b" << 15 << Range{7, 1};
    // 1km 2km becomes 1 Kilometer 2 Kilometer. Offset 13 is the blank inside the second
    // replacement and maps to 2km at 4.
    QTest::newRow("regex: second match") << km << "1km 2km" << 13 << Range{4, 3};
    // x zum Beispiel y becomes x zB y; offset 5, the y, maps to 15.
    QTest::newRow("whole word, shrunk") << PronunciationRules{word("zum Beispiel", "zB")}
                                        << "x zum Beispiel y" << 5 << Range{15, 1};
    // also äh gut becomes also, two blanks, gut. Offset 5 is the second blank, which maps to the
    // blank after the removed word, at 7.
    QTest::newRow("removed word: the next character")
        << PronunciationRules{word("äh", "")} << "also äh gut" << 5 << Range{7, 1};
    // ab becomes xyz, then zc becomes Q, and the whole is lower-cased to xyqd. The q at 2 maps to
    // abc, which covers both sources.
    QTest::newRow("regex over a record's insert")
        << PronunciationRules{plain("ab", "xyz"), regex("zc", "Q")} << "abcd" << 2 << Range{0, 3};
    // a becomes XY, then yb becomes q regardless of case, giving xqc. The q at 1 maps to ab.
    QTest::newRow("record over a regex insert")
        << PronunciationRules{regex("a", "XY"), plain("yb", "q")} << "abc" << 1 << Range{0, 2};
}

void TestPronunciationRules::positions()
{
    QFETCH(PronunciationRules, rules);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(Range, source);

    ErrorRecord error;
    const CorrectedText result = corrected(rules, text, QString(), error);
    QCOMPARE(result.toSourceRange(offset), source);
    // Every position maps into the source, in order.
    qsizetype previous = 0;
    // Besides the row's own offset, every offset up to the end must map inside the source, and no
    // start may come before the previous one.
    for (qsizetype i = 0; i <= result.text().size(); ++i) {
        const Range r = result.toSourceRange(i);
        QVERIFY(r.start >= previous);
        QVERIFY(r.start + r.length <= text.size());
        previous = r.start;
    }
}

// Each row gives a rule and CheckRule's report on it: the problem, a detail naming the group or
// tag at fault, the position in the pattern or -1, and whether the rule removes its written form.
void TestPronunciationRules::checks_data()
{
    QTest::addColumn<PronunciationRule>("rule");
    QTest::addColumn<RuleCheck::Problem>("problem");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("removes");

    QTest::newRow("sound") << regex("(a)(b)", "$2$1") << RuleCheck::None << "" << -1 << false;
    QTest::newRow("empty spoken form is allowed but marked")
        << word("äh", "") << RuleCheck::None << "" << -1 << true;
    QTest::newRow("no written form")
        << plain("", "x") << RuleCheck::NoWrittenForm << "" << -1 << false;
    // The position is 4, the end of the four-character pattern ab(c, and the detail is the
    // regular-expression engine's message.
    QTest::newRow("unclosed group, at its place") << regex("ab(c", "x") << RuleCheck::InvalidPattern
                                                  << "missing closing parenthesis" << 4 << false;
    QTest::newRow("group that is not there")
        << regex("(a)", "$2") << RuleCheck::UnknownGroup << "2" << -1 << false;
    QTest::newRow("name that is not there")
        << regex("(?<x>a)", "${y}") << RuleCheck::UnknownGroup << "y" << -1 << false;
    // A pattern that sets its own match limit is refused as OwnLimit.
    QTest::newRow("a limit of its own")
        << regex("(*LIMIT_MATCH=99999999)a", "x") << RuleCheck::OwnLimit << "" << -1 << false;
    // As a whole word the form is taken literally, so the parenthesis is no fault.
    QTest::newRow("a written form that is no pattern is fine as a whole word")
        << word("ab(c", "x") << RuleCheck::None << "" << -1 << false;
    QTest::newRow("language tag with region")
        << forLanguage(plain("a", "b"), "en-GB") << RuleCheck::None << "" << -1 << false;
    // de_DE is refused while en-GB is accepted, and the detail is the tag as given.
    QTest::newRow("not a language tag") << forLanguage(plain("a", "b"), "de_DE")
                                        << RuleCheck::InvalidLanguage << "de_DE" << -1 << false;
}

void TestPronunciationRules::checks()
{
    QFETCH(PronunciationRule, rule);
    QFETCH(RuleCheck::Problem, problem);
    QFETCH(QString, detail);
    QFETCH(int, position);
    QFETCH(bool, removes);

    const RuleCheck check = CheckRule(rule);
    QCOMPARE(check.problem, problem);
    QCOMPARE(check.detail, detail);
    QCOMPARE(check.position, position);
    QCOMPARE(check.removes, removes);
}

void TestPronunciationRules::badRulesAreSkipped()
{
    ErrorRecord error;
    // Building from rules with an error record reports the invalid regular expression by its
    // 1-based row, rule 2, and drops only that rule. Correcting afterwards reports nothing and
    // leaves the text's (x untouched.
    auto list =
        PronunciationList::fromRules({word("a", "b"), regex("(x", "y"), word("c", "d")}, &error);
    QCOMPARE(error.Number, ErrorNumber::BadFileFormat);
    QVERIFY2(error.Description.contains(QStringLiteral("rule 2")), qPrintable(error.Description));

    ErrorRecord applying;
    QCOMPARE(list->correct(QStringLiteral("a (x c"), applying).text(), QStringLiteral("b (x d"));
    QCOMPARE(applying.Number, 0);
}

void TestPronunciationRules::runawayIsStoppedOnce()
{
    // Nested repetition that fails at the end backtracks without end.
    const PronunciationRules rules{word("gut", "fein"), regex("(\\w+\\s?)+$", "x"),
                                   word("Tag", "Tach")};
    auto list = PronunciationList::fromRules(rules);
    // The text ends in a full stop, so the anchored pattern can never match. Backtracking over the
    // forty aaaa words goes on until the rule is stopped.
    const QString text = QStringLiteral("gut Tag ") + QStringLiteral("aaaa ").repeated(40) + u'.';

    CorrectionRun run;
    ErrorRecord error;
    CorrectedText result = list->correct(text, run, error);
    QCOMPARE(error.Number, ErrorNumber::RuleTooSlow);
    // The error names the stopped rule by its 1-based row.
    QVERIFY2(error.Description.startsWith(QStringLiteral("Pronunciation rule 2 ")),
             qPrintable(error.Description));
    // The rules around it still apply.
    QVERIFY(result.text().startsWith(QStringLiteral("fein Tach aaaa")));
    // The run records which rule was stopped, by its index.
    QCOMPARE(run.stopped, (std::vector<bool>{false, true, false}));

    // The next piece of the same speak does without it, and says nothing more.
    ErrorRecord later;
    // With the same run, the next call skips rule 2 and reports no error, so the slowness is
    // reported once per run.
    QCOMPARE(list->correct(QStringLiteral("gut"), run, later).text(), QStringLiteral("fein"));
    QCOMPARE(later.Number, 0);
}

void TestPronunciationRules::timeBudget()
{
    // find takes a deadline. With an hour to spare it finds all three a's and returns true; with a
    // deadline already past it returns false, and the vector that held three edits comes back
    // empty.
    RulePattern pattern(regex("a", "b"));
    std::vector<CorrectedText::Edit> edits;
    std::vector<QString> replacements;
    QVERIFY(pattern.find(QStringLiteral("aaa"),
                         std::chrono::steady_clock::now() + std::chrono::hours(1), edits,
                         replacements));
    QCOMPARE(edits.size(), 3u);
    // A search past its time stops at the next look and makes no edit.
    QVERIFY(!pattern.find(QStringLiteral("aaa"),
                          std::chrono::steady_clock::now() - std::chrono::seconds(1), edits,
                          replacements));
    QVERIFY(edits.empty());
}

// Each row gives rules and how many of them language.dat must hold as records an older reader can
// see.
void TestPronunciationRules::files_data()
{
    QTest::addColumn<PronunciationRules>("rules");
    QTest::addColumn<int>("records");

    // Both rules are plain and case-blind, so both become records, the comma inside a,b included.
    QTest::newRow("records only") << PronunciationRules{plain("Team", "Tiem"), plain("a,b", "c d")}
                                  << 2;
    // The old reader must find only four of these seven plain rules in language.dat, yet all seven
    // must read back.
    QTest::newRow("fields language.dat writes unquoted or not at all")
        << PronunciationRules{plain("007", "+5"),   plain("say \"hi\"", "x"),
                              plain(" etage", ""),  plain("a\"b,c", "d"),
                              plain("\"q", "r"),    plain(u"\u0436"_qs, "zh"),
                              plain(QString(), "x")}
        << 4;
    // Only team and meeting are plain, case-blind and without a language, so only they are
    // records. The other rules must still read back in their places between them.
    QTest::newRow("every kind, in its place among the records")
        << PronunciationRules{word("Dr.", "Doktor"),
                              plain("team", "tiem"),
                              regex("(\\d+)€", "$1 Euro", true),
                              exact("US", "U S"),
                              plain("meeting", "mieting"),
                              forLanguage(plain("chef", "schef"), "de"),
                              forLanguage(word("Chef", "shef", true), "en-us")}
        << 2;
}

void TestPronunciationRules::files()
{
    QFETCH(PronunciationRules, rules);
    QFETCH(int, records);

    QTemporaryDir dir;
    QString why;
    // Write creates the list folder below the temporary directory, and reading it back must return
    // the rules in order with no error.
    QVERIFY2(PronunciationFiles::Write(dir.path() + "/list", rules, why), qPrintable(why));
    ErrorRecord error;
    QCOMPARE(PronunciationFiles::Read(dir.path() + "/list", error), rules);
    QCOMPARE(error.Number, 0);
    // language.dat holds the records it can, in the old form.
    const QByteArray dat = FileContents(dir.path() + "/list/language.dat");
    QCOMPARE(oldReaderRecords(dat).size(), records);
    // Every line feed in language.dat is part of a CRLF.
    QCOMPARE(dat.count("\r\n"), dat.count('\n'));
    // Exactly two files, hidden ones included, remain in the folder after writing.
    QVERIFY(QDir(dir.path() + "/list").entryList(QDir::Files | QDir::Hidden).size() == 2);
}

void TestPronunciationRules::olderReaderKeepsRecords()
{
    // The shipped list with a rule of every kind between its records: a Parlora that knows
    // only language.dat finds exactly the shipped records.
    const QByteArray shipped =
        FileContents(QStringLiteral(PARLORA_SOURCE_DIR "/resources/language.dat"));
    ErrorRecord error;
    PronunciationRules rules = PronunciationFiles::ReadRecords(shipped, "language.dat", error);
    QCOMPARE(error.Number, 0);
    // Rules of other kinds go before, among and after the shipped records.
    rules.insert(rules.begin() + 3, word("Chef", "Schef"));
    rules.insert(rules.begin(), regex("(\\d+) ?km", "$1 Kilometer"));
    rules.push_back(forLanguage(plain("x", "y"), "de"));

    QTemporaryDir dir;
    QString why;
    QVERIFY2(PronunciationFiles::Write(dir.path(), rules, why), qPrintable(why));
    // In the file written with the extra rules, the old reader must see the same records, or fail
    // the same way.
    QCOMPARE(oldReaderRecords(FileContents(dir.path() + "/language.dat")),
             oldReaderRecords(shipped));
    // And the shipped text speaks as before through the old entry point.
    ErrorRecord oldError;
    const QString text = QStringLiteral("Das Meeting mit dem Cousin im Restaurant");
    // fromFile on the written file and read on the shipped bytes must correct the text alike.
    QCOMPARE(
        PronunciationList::fromFile(dir.path() + "/language.dat", oldError)
            ->correct(text, oldError)
            .text(),
        PronunciationList::read(shipped, "language.dat", oldError)->correct(text, oldError).text());
}

// Each row writes both files by hand. In the JSON, after gives the number of records a rule
// follows.
void TestPronunciationRules::handEditedFiles_data()
{
    QTest::addColumn<QByteArray>("dat");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<PronunciationRules>("expected");
    QTest::addColumn<int>("error");

    const QByteArray twoRecords = "a,b\r\nc,d\r\n";
    // after 0 puts the regular expression before both records; after 9, more than the two records,
    // puts the word rule last.
    QTest::newRow("rules after more records than there are go last")
        << twoRecords
        << QByteArray(R"({"rules":[{"after":9,"written":"x","spoken":"y","kind":"word"},
                                   {"after":0,"written":"p","spoken":"q","kind":"regex"}]})")
        << PronunciationRules{regex("p", "q"), plain("a", "b"), plain("c", "d"), word("x", "y")}
        << 0;
    // The unknown kind is left out with BadFileFormat, while the next rule still lands after the
    // first record, keeping its language.
    QTest::newRow("unknown kind: left out, the rest kept")
        << twoRecords
        << QByteArray(R"({"rules":[{"after":1,"written":"x","spoken":"y","kind":"soundex"},
                                   {"after":1,"written":"p","spoken":"q","kind":"word","language":"de"}]})")
        << PronunciationRules{plain("a", "b"), forLanguage(word("p", "q"), "de"), plain("c", "d")}
        << ErrorNumber::BadFileFormat;
    // A rules file that is not complete JSON yields the records alone, with BadFileFormat.
    QTest::newRow("rules file that is no JSON: the records hold")
        << twoRecords << QByteArray("{\"rules\": [")
        << PronunciationRules{plain("a", "b"), plain("c", "d")} << ErrorNumber::BadFileFormat;
    // The second record opens a quote it never closes. The first record is kept, the rule after it
    // still comes, and the error is BadFileFormat.
    QTest::newRow("broken records: the rules still come")
        << QByteArray("a,b\r\n\"c,d\r\n")
        << QByteArray(R"({"rules":[{"after":1,"written":"x","spoken":"y","kind":"word"}]})")
        << PronunciationRules{plain("a", "b"), word("x", "y")} << ErrorNumber::BadFileFormat;
}

void TestPronunciationRules::handEditedFiles()
{
    QFETCH(QByteArray, dat);
    QFETCH(QByteArray, json);
    QFETCH(PronunciationRules, expected);
    QFETCH(int, error);

    QTemporaryDir dir;
    WriteFile(dir.path() + "/language.dat", dat);
    WriteFile(dir.path() + "/language.rules.json", json);
    ErrorRecord record;
    QCOMPARE(PronunciationFiles::Read(dir.path(), record), expected);
    QCOMPARE(record.Number, error);
}

void TestPronunciationRules::listOfAFolder()
{
    QTemporaryDir dir;
    ErrorRecord missing;
    // An empty folder gives an empty list and FileNotFound.
    QVERIFY(PronunciationList::fromFolder(dir.path(), missing)->isEmpty());
    QCOMPARE(missing.Number, ErrorNumber::FileNotFound);

    QString why;
    // Write accepts a rule that cannot compile. Reading the folder names it as rule 3 and applies
    // the rest, and the plain record lower-cases the output.
    QVERIFY(PronunciationFiles::Write(
        dir.path(), {plain("Team", "tiem"), regex("(\\d+)km", "$1 kilometer"), regex("(", "x")},
        why));
    ErrorRecord error;
    auto list = PronunciationList::fromFolder(dir.path(), error);
    // The rule that cannot work is named by its row; the others apply.
    QCOMPARE(error.Number, ErrorNumber::BadFileFormat);
    QVERIFY2(error.Description.contains(QStringLiteral("rule 3")), qPrintable(error.Description));
    ErrorRecord applying;
    QCOMPARE(list->correct(QStringLiteral("Team 5km"), applying).text(),
             QStringLiteral("tiem 5 kilometer"));
}

void TestPronunciationRules::userListComesFirst()
{
    // The place resolves to the shipped folder until the user's folder holds a list, and writing
    // there switches it over.
    const PronunciationListPlace place = PronunciationListPlace::of(m_env.folder());
    QCOMPARE(place.shippedFolder(), m_env.resourcesFolder());
    QCOMPARE(place.userFolder(), m_env.userListFolder());
    QCOMPARE(place.folder(), m_env.resourcesFolder());
    QVERIFY(!place.isUsersOwn());

    QString why;
    QVERIFY(PronunciationFiles::Write(place.userFolder(), {word("a", "b")}, why));
    QVERIFY(place.isUsersOwn());
    QCOMPARE(place.folder(), m_env.userListFolder());
    // Without its language.dat, the user's folder is no list.
    QVERIFY(QFile::remove(place.userFolder() + "/language.dat"));
    QCOMPARE(place.folder(), m_env.resourcesFolder());
}

void TestPronunciationRules::fingerprint()
{
    QTemporaryDir dir;
    // A folder's fingerprint changes when a list is written into it, stays the same while nothing
    // changes, and changes again when only the rules file is rewritten.
    const QByteArray none = PronunciationFiles::Fingerprint(dir.path());
    QString why;
    QVERIFY(PronunciationFiles::Write(dir.path(), {plain("a", "b")}, why));
    const QByteArray written = PronunciationFiles::Fingerprint(dir.path());
    QVERIFY(written != none);
    QCOMPARE(PronunciationFiles::Fingerprint(dir.path()), written);
    WriteFile(dir.path() + "/language.rules.json", "{\"rules\": []}");
    QVERIFY(PronunciationFiles::Fingerprint(dir.path()) != written);
}

QTEST_GUILESS_MAIN(TestPronunciationRules)
#include "tst_pronunciationrules.moc"
