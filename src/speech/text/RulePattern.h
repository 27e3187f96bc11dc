#pragma once

#include "text/CorrectedText.h"
#include "text/PronunciationRule.h"

#include <chrono>
#include <QRegularExpression>
#include <QString>
#include <vector>

// Why a rule cannot be applied, or what is odd about one that can; one check for the editor
// and for the list as it is read.
struct RuleCheck {
    enum Problem {
        None,
        NoWrittenForm,   // replaces nothing
        InvalidPattern,  // detail: PCRE2's message, position: where in the pattern
        UnknownGroup,    // detail: the group the spoken form names
        OwnLimit,        // the pattern sets PCRE2 limits of its own
        InvalidLanguage, // not a language tag
    };
    Problem problem = None;
    QString detail;
    qsizetype position = -1;
    // A sound rule whose spoken form is empty: it removes what it finds.
    bool removes = false;

    bool applicable() const { return problem == None; }
};

RuleCheck CheckRule(const PronunciationRule &rule);
// What is wrong, in English, for error records.
QString RuleProblemText(const RuleCheck &check);

// A spoken form in parts: literal text (line breaks made), or the group (by number, or by
// name) whose match goes in its place.
struct SpokenPart {
    QString text;
    int group = -1;
    QString name;
};

// A whole-word or regular-expression rule made ready to search, bounded so that a pattern
// that backtracks without end (catastrophic backtracking) is stopped:
// - PCRE2 gives up after MatchLimit steps of one attempt, at one place of the text;
// - the search stops when it has run for longer than its time budget (TimeBudget for a
//   text of any length, and a millisecond more for every thousand characters), looked at
//   after each match.
class RulePattern
{
public:
    static constexpr int MatchLimit = 100000;
    static constexpr std::chrono::milliseconds TimeBudget{100};
    static std::chrono::steady_clock::duration budgetFor(qsizetype textLength)
    {
        return TimeBudget + std::chrono::microseconds(textLength);
    }

    // Only for rules that CheckRule finds applicable.
    explicit RulePattern(const PronunciationRule &rule);

    // Every non-empty match in `text` (left to right, without overlap) as an edit, its
    // replacement kept in `replacements`. False when the pattern ran into its bound: then no
    // edit is made at all. `text` must be valid UTF-16 (no lone surrogate), which PCRE2 then
    // need not check again at every match.
    bool find(const QString &text, std::chrono::steady_clock::time_point deadline,
              std::vector<CorrectedText::Edit> &edits, std::vector<QString> &replacements) const;

private:
    QString expand(const QRegularExpressionMatch &match) const;

    QRegularExpression m_expression;
    std::vector<SpokenPart> m_spoken;
};

// The spoken form of a rule as it is inserted: "%crlf" (in any case) a line break.
QString SpokenWithBreaks(QStringView spoken);
// The spoken form said on its own: line breaks made, a pattern's group references left out.
QString SpokenFormAlone(const PronunciationRule &rule);
