/*
 * Turns a rule into a PCRE2 expression and a parsed spoken form, checks rules before use, and
 * applies them. patternOf escapes non-regex forms, bounds their word-character sides, and puts a
 * match limit before every pattern; expressionOf adds the case and Unicode options. splitSpoken
 * cuts a regular expression's spoken form into literal text and group references. CheckRule checks
 * those references against the pattern, and RulePattern::expand fills them from a match.
 * RulePattern::find collects the non-overlapping matches of a text as edits, and gives up when the
 * limit or the deadline is hit.
 */
#include "text/RulePattern.h"

namespace
{

// Replaced without regard to case, so "%CRLF" works too.
const QString kCrlfMark = QStringLiteral("%crlf");

// A letter, digit or underscore, as PCRE2's \w takes it with Unicode properties.
bool isWordCharacter(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c);
}

char32_t firstCodePoint(QStringView s)
{
    // Joins a surrogate pair, so a letter outside the Basic Multilingual Plane counts as a word
    // character. Callers must pass a non-empty string, as s[0] is read unconditionally.
    if (s.size() >= 2 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return s[0].unicode();
}

char32_t lastCodePoint(QStringView s)
{
    const qsizetype n = s.size();
    // The same as firstCodePoint, for the last character; `s` must not be empty.
    if (n >= 2 && s[n - 1].isLowSurrogate() && s[n - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[n - 2], s[n - 1]);
    return s[n - 1].unicode();
}

// The pattern PCRE2 gets: the rule's own, or its written form found as a whole word, behind
// the bound on one attempt.
QString patternOf(const PronunciationRule &rule)
{
    QString body;
    if (rule.kind == PronunciationRule::Kind::RegularExpression) {
        body = rule.written;
    } else {
        // The sides that begin or end in a word character must not touch another one.
        body = QRegularExpression::escape(rule.written);
        if (!rule.written.isEmpty() && isWordCharacter(firstCodePoint(rule.written)))
            body.prepend(QStringLiteral("(?<!\\w)"));
        if (!rule.written.isEmpty() && isWordCharacter(lastCodePoint(rule.written)))
            body.append(QStringLiteral("(?!\\w)"));
    }
    // The limit goes first because PCRE2 reads such settings only at the very start of a pattern.
    // It also shifts PCRE2's error offsets, which CheckRule subtracts back.
    return QStringLiteral("(*LIMIT_MATCH=%1)").arg(RulePattern::MatchLimit) + body;
}

QRegularExpression expressionOf(const PronunciationRule &rule)
{
    // Unicode properties make \w and case folding cover letters beyond ASCII, in line with
    // isWordCharacter.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!rule.matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(patternOf(rule), options);
}

// "$1", "${12}", "${name}" name a group, "$$" is a dollar; every other "$" is itself.
std::vector<SpokenPart> splitSpoken(QStringView spoken)
{
    std::vector<SpokenPart> parts;
    QString literal;
    auto flush = [&parts, &literal] {
        // Moves the collected text into a part of its own, with %crlf turned into a line break.
        // Parts for literal text have a group of -1 and a null name.
        if (!literal.isEmpty())
            parts.push_back({SpokenWithBreaks(literal), -1, {}});
        literal.clear();
    };
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        const QChar c = spoken[i];
        // A "$" at the very end stays as text.
        if (c != u'$' || i + 1 == spoken.size()) {
            literal += c;
            continue;
        }
        const QChar next = spoken[i + 1];
        if (next == u'$') {
            literal += u'$';
            ++i;
        } else if (next.isDigit() && next.unicode() < 0x80) {
            // Two digits at most, as "$10" is more often group 1 and a zero than group 10.
            int group = next.digitValue();
            i += 1;
            // At most two digits are read: "$123" becomes group 12 followed by the text "3".
            if (i + 1 < spoken.size() && spoken[i + 1].unicode() < 0x80 && spoken[i + 1].isDigit())
                group = group * 10 + spoken[++i].digitValue();
            flush();
            parts.push_back({{}, group, {}});
        } else if (next == u'{') {
            const qsizetype close = spoken.indexOf(u'}', i + 2);
            // A "${" without a closing brace keeps the "$" as text and goes on with the "{".
            if (close < 0) {
                literal += c;
                continue;
            }
            const QStringView inside = spoken.sliced(i + 2, close - i - 2);
            bool number = false;
            const int group = inside.toInt(&number);
            flush();
            // A non-negative number such as "${12}" is a group number. Anything else is a name, so
            // "${-1}" names the group "-1".
            if (number && group >= 0)
                parts.push_back({{}, group, {}});
            else
                parts.push_back({{}, -1, inside.toString()});
            i = close;
        } else {
            literal += c;
        }
    }
    flush();
    return parts;
}

} // namespace

QString SpokenWithBreaks(QStringView spoken)
{
    QString out = spoken.toString();
    // Any spelling of the mark's letter case is replaced.
    out.replace(kCrlfMark, QStringLiteral("\r\n"), Qt::CaseInsensitive);
    return out;
}

QString SpokenFormAlone(const PronunciationRule &rule)
{
    // Other kinds keep every "$" as written; only regular-expression rules drop their group
    // references here.
    if (rule.kind != PronunciationRule::Kind::RegularExpression)
        return SpokenWithBreaks(rule.spoken);
    QString out;
    for (const SpokenPart &part : splitSpoken(rule.spoken)) {
        if (part.group < 0 && part.name.isNull())
            out += part.text;
    }
    return out;
}

RuleCheck CheckRule(const PronunciationRule &rule)
{
    RuleCheck check;
    // Set before any early return, so every outcome carries it.
    check.removes = rule.spoken.isEmpty();
    // Problems are tested in this order, and only the first found is reported.
    if (!rule.language.isEmpty() && !IsLanguageTag(rule.language)) {
        check.problem = RuleCheck::InvalidLanguage;
        check.detail = rule.language;
        return check;
    }
    if (rule.written.isEmpty()) {
        check.problem = RuleCheck::NoWrittenForm;
        return check;
    }
    // An escaped written form is always a valid pattern, so other kinds need no more checks.
    if (rule.kind != PronunciationRule::Kind::RegularExpression)
        return check;
    // The bound on one attempt is ours; a pattern may not lift it.
    if (rule.written.contains(QStringLiteral("(*LIMIT_"))) {
        check.problem = RuleCheck::OwnLimit;
        return check;
    }
    const QRegularExpression expression = expressionOf(rule);
    if (!expression.isValid()) {
        check.problem = RuleCheck::InvalidPattern;
        check.detail = expression.errorString();
        // PCRE2's offset counts the prefix that patternOf added, so the length difference is
        // subtracted. For example, an error at offset 25 with a 20-character prefix reports
        // position 5. An error inside the prefix itself clamps to 0.
        check.position = std::max<qsizetype>(0, expression.patternErrorOffset() -
                                                    (patternOf(rule).size() - rule.written.size()));
        return check;
    }
    const QStringList names = expression.namedCaptureGroups();
    for (const SpokenPart &part : splitSpoken(rule.spoken)) {
        // A number beyond captureCount, or a name the pattern lacks, is unknown. Group 0, the
        // whole match, always passes.
        const bool missing = part.group >= 0 ? part.group > expression.captureCount()
                                             : !part.name.isNull() && !names.contains(part.name);
        if (missing) {
            check.problem = RuleCheck::UnknownGroup;
            check.detail = part.group >= 0 ? QString::number(part.group) : part.name;
            return check;
        }
    }
    return check;
}

QString RuleProblemText(const RuleCheck &check)
{
    // Gives the same problems as fixed English text, without TextLookup; None gives an empty
    // string.
    switch (check.problem) {
    case RuleCheck::None:
        break;
    case RuleCheck::NoWrittenForm:
        return QStringLiteral("no written form");
    case RuleCheck::InvalidPattern:
        return QStringLiteral("not a valid regular expression: %1 (at character %2)")
            .arg(check.detail)
            .arg(check.position + 1);
    case RuleCheck::UnknownGroup:
        return QStringLiteral("the spoken form names the group %1, which the pattern does not have")
            .arg(check.detail);
    case RuleCheck::OwnLimit:
        return QStringLiteral("the pattern sets limits of its own");
    case RuleCheck::InvalidLanguage:
        return QStringLiteral("'%1' is not a language tag").arg(check.detail);
    }
    return QString();
}

RulePattern::RulePattern(const PronunciationRule &rule) : m_expression(expressionOf(rule))
{
    // Other kinds get one literal part, so "$1" in their spoken form stays text.
    if (rule.kind == PronunciationRule::Kind::RegularExpression) {
        m_spoken = splitSpoken(rule.spoken);
    } else {
        m_spoken.push_back({SpokenWithBreaks(rule.spoken), -1, {}});
    }
    // Compiled here, on the thread that reads the list, rather than at the first match.
    m_expression.optimize();
}

QString RulePattern::expand(const QRegularExpressionMatch &match) const
{
    // Shortcut: a spoken form of a single literal part is returned without reading the match.
    if (m_spoken.size() == 1 && m_spoken.front().group < 0 && m_spoken.front().name.isNull())
        return m_spoken.front().text;
    QString out;
    for (const SpokenPart &part : m_spoken) {
        if (part.group >= 0)
            out += match.captured(part.group);
        else if (!part.name.isNull())
            out += match.captured(part.name);
        else
            out += part.text;
    }
    return out;
}

bool RulePattern::find(const QString &text, std::chrono::steady_clock::time_point deadline,
                       std::vector<CorrectedText::Edit> &edits,
                       std::vector<QString> &replacements) const
{
    // On a false return `edits` stays empty, while `replacements` may already hold expansions of
    // matches found so far.
    edits.clear();
    replacements.clear();
    std::vector<std::pair<qsizetype, qsizetype>> found;
    qsizetype offset = 0;
    // The "<=" lets a pattern that can match nothing be tried at the very end of the text as well.
    while (offset <= text.size()) {
        const QRegularExpressionMatch match =
            m_expression.match(text, offset, QRegularExpression::NormalMatch,
                               QRegularExpression::DontCheckSubjectStringMatchOption);
        // PCRE2 failed rather than found nothing: the bound on one attempt.
        if (!match.isValid())
            return false;
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (end > start) {
            found.emplace_back(start, end - start);
            replacements.push_back(expand(match));
            // The next search starts where this match ended, so matches never overlap.
            offset = end;
        } else {
            // A match of nothing changes nothing; the next attempt starts a character later.
            offset = end + 1;
            // Steps over the low half of a surrogate pair, so the next attempt does not start
            // inside a character.
            if (offset < text.size() && text[offset].isLowSurrogate() &&
                text[offset - 1].isHighSurrogate())
                ++offset;
        }
        // The deadline is checked only between attempts, so one attempt can run on until PCRE2's
        // match limit stops it.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
    // Edits are built only once every match is in, so a failed search never returns a partial list
    // of them.
    edits.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        edits.push_back({found[i].first, found[i].second, replacements[i]});
    return true;
}
