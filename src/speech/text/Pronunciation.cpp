/*
 * Compiles pronunciation rules into a PronunciationList and applies them to text. make pairs every
 * rule, index for index, with a Compiled entry that holds its way of matching and its prepared
 * search and replacement or its RulePattern. Every constructor (read, fromFile, fromFolder,
 * fromRules, fromBytes) goes through make. correct() first picks the rules taking part for the
 * run's language and then applies them in order to a CorrectedText. It lowers the text only after
 * the last case-keeping rule and turns "%crlf" marks into CR LF after case-blind rules. toBytes
 * and fromBytes carry the rules and their lines through a QDataStream.
 */
#include "text/Pronunciation.h"

#include "program/ProgramFolder.h"
#include "text/PronunciationFiles.h"
#include "text/RulePattern.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace
{

// This marker may be written by rules, and correct() turns it into CR LF.
const QString kCrlfMark = QStringLiteral("%crlf");
const QString kCrlf = QStringLiteral("\r\n");

// Well-formed high and low pairs are stepped over. Any other surrogate, such as a high one at the
// very end, counts as lone.
bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

} // namespace

// A rule as the correction uses it.
struct PronunciationList::Compiled {
    enum class Way {
        Skip,      // cannot be applied
        CaseBlind, // plain, without regard to case: the records' way
        Exact,     // plain, matching case
        Pattern,   // whole word or regular expression
    };
    // A rule that fails CheckRule stays Skip, yet keeps its entry, so indices stay aligned with
    // m_rules and run.stopped.
    Way way = Way::Skip;
    QString search;      // CaseBlind: lower-cased; Exact: as written
    QString replacement; // CaseBlind: lower-cased; Exact: line breaks made
    std::unique_ptr<RulePattern> pattern;
    int line = 0; // in language.dat, 0 for none
};

PronunciationList::PronunciationList() = default;
PronunciationList::~PronunciationList() = default;

qsizetype MaxCorrectedLength(qsizetype textLength)
{
    // For example, a 10,000-character text may grow to 16,777,216 characters (1 << 24), and a
    // 5,000,000-character text to 20,000,000.
    return std::max<qsizetype>(qsizetype(1) << 24, 4 * textLength);
}

QString PronunciationListPath(const ProgramFolder &folder)
{
    return folder.resource(QString::fromUtf16(PronunciationFiles::RecordsFile));
}

std::shared_ptr<const PronunciationList> PronunciationList::fromRules(PronunciationRules rules,
                                                                      ErrorRecord *error)
{
    return make(std::move(rules), {}, error);
}

std::shared_ptr<const PronunciationList>
PronunciationList::make(PronunciationRules rules, std::vector<int> lines, ErrorRecord *error)
{
    // Plain new is used because the constructor is private, and std::make_shared cannot reach it.
    std::shared_ptr<PronunciationList> result(new PronunciationList);
    result->m_compiled.resize(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const PronunciationRule &rule = rules[i];
        Compiled &compiled = result->m_compiled[i];
        compiled.line = i < lines.size() ? lines[i] : 0;
        const bool caseBlind = rule.kind == PronunciationRule::Kind::Plain && !rule.matchCase;
        const RuleCheck check = CheckRule(rule);
        if (check.problem == RuleCheck::NoWrittenForm) {
            // A plain rule without a written form replaces nothing but still counts for the
            // lower case, as records always did.
            if (caseBlind)
                compiled.way = Compiled::Way::CaseBlind;
            continue;
        }
        // Only the first such rule is reported, and only when an error record is given and still
        // clear. describe() works here because m_compiled[i].line is already set, even though
        // m_rules is filled only after the loop.
        if (!check.applicable()) {
            if (error && !error->failed())
                error->set(ErrorNumber::BadFileFormat,
                           result->describe(i) + QStringLiteral(": ") + RuleProblemText(check));
            continue;
        }
        if (caseBlind) {
            compiled.way = Compiled::Way::CaseBlind;
            compiled.search = LowerCased(rule.written);
            compiled.replacement = LowerCased(rule.spoken);
        } else if (rule.kind == PronunciationRule::Kind::Plain) {
            compiled.way = Compiled::Way::Exact;
            compiled.search = rule.written;
            compiled.replacement = SpokenWithBreaks(rule.spoken);
        } else {
            compiled.way = Compiled::Way::Pattern;
            compiled.pattern = std::make_unique<RulePattern>(rule);
        }
    }
    result->m_rules = std::move(rules);
    return result;
}

std::shared_ptr<const PronunciationList>
PronunciationList::read(QByteArrayView list, const QString &listName, ErrorRecord &error)
{
    std::vector<int> lines;
    PronunciationRules rules = PronunciationFiles::ReadRecords(list, listName, error, &lines);
    // No error record goes to make, so rule problems are not reported from here; only a reading
    // failure reaches `error`.
    return make(std::move(rules), std::move(lines), nullptr);
}

std::shared_ptr<const PronunciationList> PronunciationList::fromFile(const QString &listPath,
                                                                     ErrorRecord &error)
{
    std::vector<int> lines;
    PronunciationRules rules = PronunciationFiles::ReadRecordsFile(listPath, error, &lines);
    return make(std::move(rules), std::move(lines), nullptr);
}

std::shared_ptr<const PronunciationList> PronunciationList::fromFolder(const QString &folder,
                                                                       ErrorRecord &error)
{
    std::vector<int> lines;
    PronunciationRules rules = PronunciationFiles::Read(folder, error, &lines);
    // Here make reports the first rule that cannot be applied, but only if reading has not already
    // failed.
    return make(std::move(rules), std::move(lines), &error);
}

QString PronunciationList::describe(std::size_t index) const
{
    const int line = m_compiled[index].line;
    if (line > 0)
        return QStringLiteral("Pronunciation rule %1 (%2, line %3)")
            .arg(index + 1)
            .arg(QString::fromUtf16(PronunciationFiles::RecordsFile))
            .arg(line);
    return QStringLiteral("Pronunciation rule %1").arg(index + 1);
}

QByteArray PronunciationList::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The layout is the rule count, then for each rule its written and spoken forms, kind,
    // matchCase, language and line. fromBytes reads them back in the same order.
    out << quint32(m_rules.size());
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const PronunciationRule &rule = m_rules[i];
        out << rule.written << rule.spoken << qint32(rule.kind) << rule.matchCase << rule.language
            << qint32(m_compiled[i].line);
    }
    return bytes;
}

std::shared_ptr<const PronunciationList> PronunciationList::fromBytes(const QByteArray &bytes)
{
    QDataStream in(bytes);
    quint32 count = 0;
    in >> count;
    PronunciationRules rules;
    std::vector<int> lines;
    // The loop also stops when the stream fails, so a huge count with short data ends early and is
    // then rejected by the status check below.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        PronunciationRule rule;
        qint32 kind = 0;
        qint32 line = 0;
        in >> rule.written >> rule.spoken >> kind >> rule.matchCase >> rule.language >> line;
        if (kind < qint32(PronunciationRule::Kind::Plain) ||
            kind > qint32(PronunciationRule::Kind::RegularExpression))
            return nullptr;
        rule.kind = PronunciationRule::Kind(kind);
        rules.push_back(std::move(rule));
        lines.push_back(line);
    }
    // Leftover bytes after the last rule also make the input invalid.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return nullptr;
    // A rule that cannot be applied was reported where the list was read.
    return make(std::move(rules), std::move(lines), nullptr);
}

CorrectedText PronunciationList::correct(const QString &text, ErrorRecord &error,
                                         qsizetype maxLength) const
{
    CorrectionRun run;
    return correct(text, run, error, maxLength);
}

CorrectedText PronunciationList::correct(const QString &text, CorrectionRun &run,
                                         ErrorRecord &error, qsizetype maxLength) const
{
    CorrectedText result(text);
    if (m_rules.empty())
        return result;
    if (maxLength < 0)
        maxLength = MaxCorrectedLength(text.size());
    // resize keeps the stops set by earlier pieces of the same run and adds clear entries for any
    // further rules.
    run.stopped.resize(m_rules.size(), false);

    // The rules that take part here, and the last one that is not case-blind: until it has
    // run, the text keeps its letter case and case-blind rules look at a lower-cased twin.
    std::vector<std::size_t> taking;
    std::ptrdiff_t lastCaseKeeping = -1;
    bool lowers = false;
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const Compiled &compiled = m_compiled[i];
        if (compiled.way == Compiled::Way::Skip || run.stopped[i] ||
            !m_rules[i].appliesTo(run.language))
            continue;
        taking.push_back(i);
        if (compiled.way == Compiled::Way::CaseBlind)
            lowers = true;
        else
            lastCaseKeeping = std::ptrdiff_t(i);
    }
    if (taking.empty())
        return result;

    auto tooLong = [this, &error](std::size_t i) {
        error.set(ErrorNumber::OutOfMemory,
                  describe(i) + QStringLiteral(": the corrected text grows too long"));
    };

    bool lowered = false;
    // mayHoldMark starts true because the document itself may contain the marker. firstMarkSearch
    // means the next marker pass covers the whole text rather than only the last inserts.
    bool mayHoldMark = true;
    bool firstMarkSearch = true;
    std::vector<CorrectedText::Edit> edits;
    std::vector<QString> replacements;
    for (std::size_t i : taking) {
        const Compiled &compiled = m_compiled[i];
        if (compiled.way == Compiled::Way::CaseBlind) {
            // Example with rules [case-blind 0, exact 1, case-blind 2]: rule 0 matches case-blind
            // on the cased text, so rule 1 still sees the original case. The text is lowered just
            // before rule 2.
            if (!lowered && std::ptrdiff_t(i) > lastCaseKeeping) {
                result.lowerCase();
                lowered = true;
            }
            // An empty search, from a rule without a written form, replaces nothing but can still
            // lower the text and run the marker pass.
            if (!compiled.search.isEmpty()) {
                const qsizetype count =
                    lowered ? result.replaceAll(compiled.search, compiled.replacement, maxLength)
                            : result.replaceAllCaseBlind(compiled.search, compiled.replacement,
                                                         maxLength);
                // A negative count means the text would pass maxLength. The error is set, and no
                // later rule runs.
                if (count < 0) {
                    tooLong(i);
                    break;
                }
                mayHoldMark = mayHoldMark || count > 0;
            }
            // Turning marks into line breaks never makes a new mark, so the text needs
            // another look only after a rule has changed it.
            if (mayHoldMark) {
                if (!firstMarkSearch)
                    result.replaceAllAroundLastInserts(kCrlfMark, kCrlf, maxLength, !lowered);
                else if (lowered)
                    result.replaceAll(kCrlfMark, kCrlf, maxLength);
                else
                    result.replaceAllCaseBlind(kCrlfMark, kCrlf, maxLength);
                firstMarkSearch = false;
                mayHoldMark = false;
            }
            continue;
        }
        qsizetype count = 0;
        if (compiled.way == Compiled::Way::Exact) {
            count = result.replaceAll(compiled.search, compiled.replacement, maxLength);
        } else {
            // PCRE2 must not see a lone surrogate: the document's, or one that a rule wrote.
            if (hasLoneSurrogate(result.text()))
                result.replaceLoneSurrogates();
            const auto deadline =
                std::chrono::steady_clock::now() + RulePattern::budgetFor(result.text().size());
            if (!compiled.pattern->find(result.text(), deadline, edits, replacements)) {
                // The stop is kept in run, so later pieces of the same speak skip this rule. None
                // of its edits are applied.
                run.stopped[i] = true;
                error.set(ErrorNumber::RuleTooSlow,
                          describe(i) +
                              QStringLiteral(" took too long on the text and was stopped"));
                continue;
            }
            count = result.replace(edits, maxLength);
        }
        if (count < 0) {
            tooLong(i);
            break;
        }
        // A rule of another kind may have written a mark: the next look goes over everything.
        if (count > 0) {
            mayHoldMark = true;
            firstMarkSearch = true;
        }
    }
    // lowerCase() is also called when every case-blind rule ran before the last case-keeping one,
    // or when the loop broke first. So any taking case-blind rule leads to exactly one lowerCase()
    // call.
    if (lowers && !lowered)
        result.lowerCase();
    return result;
}
