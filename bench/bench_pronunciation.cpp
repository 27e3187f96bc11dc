// Pronunciation correction with a 1,000-record list over a 1 MB text, beside GNU sed applying
// the same 1,000 case-blind substitutions to the same text.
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

constexpr int kRecords = 1000;
constexpr int kVocabulary = 5000;
constexpr qsizetype kTextSize = 1 << 20;
constexpr int kRounds = 3;

// Made-up words, so that the substitutions mean the same to sed and to us: lower-case
// letters only, no pattern characters, nothing for case rules to differ on.
std::vector<QString> makeWords(std::mt19937 &random, int count)
{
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
        if (seen.insert(word).second)
            words.push_back(word);
    }
    return words;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::mt19937 random(20261213);

    const std::vector<QString> vocabulary = makeWords(random, kVocabulary);
    std::uniform_int_distribution<int> pick(0, kVocabulary - 1);
    QString text;
    text.reserve(kTextSize + 64);
    int wordsOnLine = 0;
    while (text.size() < kTextSize) {
        text += vocabulary[pick(random)];
        text += ++wordsOnLine % 12 == 0 ? u'\n' : u' ';
    }
    text.truncate(kTextSize - 1);
    text += u'\n';

    const std::vector<QString> replacements = makeWords(random, kRecords);
    QByteArray list;
    QByteArray script;
    for (int i = 0; i < kRecords; ++i) {
        const QByteArray search = vocabulary[i * (kVocabulary / kRecords)].toLatin1();
        const QByteArray replacement = replacements[i].toLatin1();
        list += search + ',' + replacement + "\r\n";
        script += "s/" + search + '/' + replacement + "/gI\n";
    }

    const QString sed = QStandardPaths::findExecutable(QStringLiteral("sed"));
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("text.txt"));
    const QString scriptFile = dir.filePath(QStringLiteral("list.sed"));
    const QString output = dir.filePath(QStringLiteral("out.txt"));
    if (sed.isEmpty() || !dir.isValid() || !writeFile(input, text.toLatin1()) ||
        !writeFile(scriptFile, script)) {
        std::fprintf(stderr, "cannot set up sed\n");
        return 1;
    }

    double oursMs = 1e300;
    double sedMs = 1e300;
    CorrectedText corrected;
    QByteArray sedOutput;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        ErrorRecord error;
        corrected = PronunciationList::read(list, QStringLiteral("language.dat"), error)
                        ->correct(text, error);
        oursMs = std::min(oursMs, timer.nsecsElapsed() / 1e6);
        if (error.Number != 0) {
            std::fprintf(stderr, "list error: %s\n", qPrintable(error.Description));
            return 1;
        }

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(output);
        timer.restart();
        process.start(sed, {QStringLiteral("-f"), scriptFile, input});
        process.waitForFinished(-1);
        sedMs = std::min(sedMs, timer.nsecsElapsed() / 1e6);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "sed failed\n");
            return 1;
        }
        QFile out(output);
        out.open(QIODevice::ReadOnly);
        sedOutput = out.readAll();
    }

    // What the word marking costs: one look-up per spoken word.
    QElapsedTimer timer;
    timer.start();
    const qsizetype lookups = 100000;
    qsizetype sink = 0;
    for (qsizetype i = 0; i < lookups; ++i)
        sink += corrected.toSource(i * (corrected.text().size() / lookups));
    const double lookupUs = timer.nsecsElapsed() / 1e3 / lookups;

    const bool same = corrected.text().toLatin1() == sedOutput;
    std::printf("pronunciation correction, %d records over %lld characters (best of %d)\n",
                kRecords, static_cast<long long>(text.size()), kRounds);
    std::printf("  ours:           %9.1f ms\n", oursMs);
    std::printf("  GNU sed (LC_ALL=C, s///gI): %9.1f ms\n", sedMs);
    std::printf("  ratio ours/sed: %9.3f\n", oursMs / sedMs);
    std::printf("  outputs equal:  %s (%lld characters)\n", same ? "yes" : "NO",
                static_cast<long long>(corrected.text().size()));
    std::printf("  position look-up: %.2f us each (checksum %lld)\n", lookupUs,
                static_cast<long long>(sink));
    return same ? 0 : 1;
}
