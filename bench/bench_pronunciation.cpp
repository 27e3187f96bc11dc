// Pronunciation correction over a 1 MB text, beside GNU sed doing the same replacements on the
// same text in the same run: a list of 1,000 records (case-blind substitutions, sed's s///gI),
// and a list of 1,000 rules of which 100 are whole words (\bword\b) and 100 regular
// expressions with a group (sed -E), the others records. The rules run over the whole text at
// once and a piece at a time, as the speech engine applies them.
#include "engine/TextPieces.h"
#include "text/Pronunciation.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <random>
#include <set>
#include <vector>

namespace
{

// Each of the 1,000 entries takes the search word vocabulary[i * 5], so the searched words are
// vocabulary entries 0, 5, 10, … 4995.
constexpr int kRecords = 1000;
constexpr int kVocabulary = 5000;
// 1 << 20 = 1,048,576 characters; the text is cut to exactly this length below.
constexpr qsizetype kTextSize = 1 << 20;
// Every timing, ours and sed's, is the fastest of this many rounds.
constexpr int kRounds = 3;

// Made-up words, so that the substitutions mean the same to sed and to us: lower-case
// letters only, no pattern characters, nothing for case rules to differ on.
std::vector<QString> makeWords(std::mt19937 &random, int count)
{
    // Words are 2 to 4 of these 28 syllables joined together; different syllable sequences can
    // spell the same word.
    static const char *const syllables[] = {
        "ka", "te", "ro", "mi", "su",  "ne", "la",   "po", "ri",  "da",  "ve", "go", "bi",  "lu",
        "fe", "sa", "ti", "no", "mer", "ul", "schi", "an", "ber", "ein", "ge", "zu", "ach", "or"};
    std::uniform_int_distribution<int> syllable(0, std::size(syllables) - 1);
    std::uniform_int_distribution<int> length(2, 4);
    std::set<QString> seen;
    std::vector<QString> words;
    while (int(words.size()) < count) {
        QString word;
        for (int n = length(random); n > 0; --n)
            word += QLatin1String(syllables[syllable(random)]);
        // insert reports false for a word already drawn, so duplicates are dropped and the loop
        // keeps drawing until `count` distinct words exist.
        if (seen.insert(word).second)
            words.push_back(word);
    }
    return words;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure, as does a file that will not open.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One list under test, the sed script meant to give the same output, and any extra sed options (-E
// for the rules row).
struct Row {
    const char *name;
    std::shared_ptr<const PronunciationList> list;
    QByteArray script;
    QStringList sedOptions;
};

struct Sed {
    QString program;
    QString input;
    QString scriptFile;
    QString output;
};

// The best of kRounds: sed's time, and its output.
double runSed(const Sed &sed, const Row &row, QByteArray &output)
{
    if (!writeFile(sed.scriptFile, row.script))
        return -1;
    // Starts huge so the first round always sets it.
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The C locale makes sed work byte by byte whatever the user's locale is.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(sed.output);
        QElapsedTimer timer;
        timer.start();
        process.start(sed.program, row.sedOptions + QStringList{QStringLiteral("-f"),
                                                                sed.scriptFile, sed.input});
        process.waitForFinished(-1);
        // The time includes starting the process, so sed's figure carries its start-up cost.
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        // A failure in any round returns -1 at once; the caller takes a negative time as failure.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return -1;
    }
    // Each round writes the same output file, so this reads the last round's output.
    QFile out(sed.output);
    out.open(QIODevice::ReadOnly);
    output = out.readAll();
    return best;
}

// The text a piece at a time, as the engine cuts and corrects it.
QString correctInPieces(const PronunciationList &list, const QString &text, ErrorRecord &error)
{
    QString out;
    // One CorrectionRun serves the whole text and goes to every piece's correction in order.
    CorrectionRun run;
    // The loop only moves forward if TextPieces::next returns an end beyond start.
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = TextPieces::next(text, start).end;
        out += list.correct(text.sliced(start, end - start), run, error).text();
        start = end;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A fixed seed gives the same text, words and lists on every run.
    std::mt19937 random(20261213);

    const std::vector<QString> vocabulary = makeWords(random, kVocabulary);
    std::uniform_int_distribution<int> pick(0, kVocabulary - 1);
    QString text;
    text.reserve(kTextSize + 64);
    int wordsOnLine = 0;
    // Every 12th word ends a line, so sed, which works line by line, sees lines of about a dozen
    // words.
    while (text.size() < kTextSize) {
        text += vocabulary[pick(random)];
        text += ++wordsOnLine % 12 == 0 ? u'\n' : u' ';
    }
    // Cutting to kTextSize - 1 and adding a newline makes the text exactly kTextSize characters
    // ending in a line break; the last word may be cut short.
    text.truncate(kTextSize - 1);
    text += u'\n';

    const std::vector<QString> replacements = makeWords(random, kRecords);
    QByteArray list;
    QByteArray script;
    PronunciationRules rules;
    QByteArray extendedScript;
    for (int i = 0; i < kRecords; ++i) {
        const QByteArray search = vocabulary[i * (kVocabulary / kRecords)].toLatin1();
        const QByteArray replacement = replacements[i].toLatin1();
        list += search + ',' + replacement + "\r\n";
        // gI replaces every match, ignoring case, as a plain record does.
        script += "s/" + search + '/' + replacement + "/gI\n";
        // Every tenth a whole word, every tenth a pattern; nothing here differs between PCRE2's
        // leftmost-first and POSIX's leftmost-longest choice.
        PronunciationRule rule{QString::fromLatin1(search),
                               QString::fromLatin1(replacement),
                               PronunciationRule::Kind::Plain,
                               false,
                               {}};
        // i = 3, 13, … 993 gives 100 whole-word rules; i = 7, 17, … 997 gives 100 pattern rules;
        // the other 800 stay plain.
        if (i % 10 == 3) {
            rule.kind = PronunciationRule::Kind::WholeWord;
            extendedScript += "s/\\b" + search + "\\b/" + replacement + "/g\n";
        } else if (i % 10 == 7) {
            rule.kind = PronunciationRule::Kind::RegularExpression;
            // The group takes the rest of the word. With the search word "kate" and the text
            // "katero", the result is the replacement, then "-", then "ro"; sed's \1 below does
            // the same.
            rule.written = QStringLiteral("\\b%1([a-z]*)").arg(QString::fromLatin1(search));
            rule.spoken = QString::fromLatin1(replacement) + QStringLiteral("-$1");
            // The parentheses form a group only because this row runs sed with -E.
            extendedScript += "s/\\b" + search + "([a-z]*)/" + replacement + "-\\1/g\n";
        } else {
            extendedScript += "s/" + search + '/' + replacement + "/gI\n";
        }
        rules.push_back(std::move(rule));
    }

    // findExecutable returns an empty path when sed is missing; this is checked below.
    Sed sed{QStandardPaths::findExecutable(QStringLiteral("sed")), {}, {}, {}};
    QTemporaryDir dir;
    sed.input = dir.filePath(QStringLiteral("text.txt"));
    sed.scriptFile = dir.filePath(QStringLiteral("list.sed"));
    sed.output = dir.filePath(QStringLiteral("out.txt"));
    // The made-up words are plain ASCII, so toLatin1 loses nothing.
    if (sed.program.isEmpty() || !dir.isValid() || !writeFile(sed.input, text.toLatin1())) {
        std::fprintf(stderr, "cannot set up sed\n");
        return 1;
    }

    ErrorRecord error;
    // Both lists are built before the check, so a failure in either stops the run.
    const Row rows[] = {
        {"1,000 records",
         PronunciationList::read(list, QStringLiteral("language.dat"), error),
         script,
         {}},
        {"1,000 rules: 100 whole words, 100 patterns",
         PronunciationList::fromRules(rules, &error),
         extendedScript,
         {QStringLiteral("-E")}},
    };
    if (error.failed()) {
        std::fprintf(stderr, "list error: %s\n", qPrintable(error.Description));
        return 1;
    }

    bool allSame = true;
    CorrectedText corrected;
    std::printf("pronunciation correction over %lld characters (best of %d)\n",
                static_cast<long long>(text.size()), kRounds);
    for (const Row &row : rows) {
        double wholeMs = 1e300;
        double piecesMs = 1e300;
        QString pieces;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            // After the loop, corrected holds the last row's whole-text result, which the position
            // look-ups below use.
            corrected = row.list->correct(text, error);
            wholeMs = std::min(wholeMs, timer.nsecsElapsed() / 1e6);
            timer.restart();
            pieces = correctInPieces(*row.list, text, error);
            piecesMs = std::min(piecesMs, timer.nsecsElapsed() / 1e6);
        }
        QByteArray sedOutput;
        const double sedMs = runSed(sed, row, sedOutput);
        if (sedMs < 0 || error.failed()) {
            std::fprintf(stderr, "%s: %s\n", row.name,
                         error.failed() ? qPrintable(error.Description) : "sed failed");
            return 1;
        }
        // A row counts as equal only when both our outputs match sed's bytes exactly.
        const bool same =
            corrected.text().toLatin1() == sedOutput && pieces.toLatin1() == sedOutput;
        allSame = allSame && same;
        std::printf("  %s\n", row.name);
        std::printf("    ours, whole text:    %9.1f ms  (%.3f x sed)\n", wholeMs, wholeMs / sedMs);
        std::printf("    ours, piece by piece:%9.1f ms  (%.3f x sed)\n", piecesMs,
                    piecesMs / sedMs);
        std::printf("    GNU sed %-12s %9.1f ms\n",
                    row.sedOptions.isEmpty() ? "(s///gI):" : "-E:", sedMs);
        std::printf("    outputs equal:       %s (%lld characters)\n", same ? "yes" : "NO",
                    static_cast<long long>(corrected.text().size()));
    }

    // What the word marking costs: one look-up per spoken word.
    QElapsedTimer timer;
    timer.start();
    // 100,000 look-ups at evenly spaced positions; with about 1,048,576 characters, integer
    // division gives a step of 10.
    const qsizetype lookups = 100000;
    qsizetype sink = 0;
    for (qsizetype i = 0; i < lookups; ++i)
        sink += corrected.toSource(i * (corrected.text().size() / lookups));
    const double lookupUs = timer.nsecsElapsed() / 1e3 / lookups;
    std::printf("  position look-up: %.2f us each (checksum %lld)\n", lookupUs,
                static_cast<long long>(sink));
    // Timings are printed either way; the exit code is 1 only when some row's outputs differed
    // from sed's.
    return allSame ? 0 : 1;
}
