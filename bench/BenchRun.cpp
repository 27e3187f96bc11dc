#include "BenchRun.h"

#include <QElapsedTimer>

#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

QString ProseText(qsizetype bytes, const QString &sentenceEnd)
{
    static const char *const words[] = {
        "the",   "speech", "engine", "reads",  "every",   "line",    "of",    "this",
        "long",  "text",   "aloud",  "while",  "people",  "listen",  "and",   "follow",
        "each",  "word",   "on",     "their",  "screens", "morning", "river", "mountain",
        "quiet", "bright", "garden", "window", "reason",  "number",  "seven", "music"};
    std::mt19937 random(4711);
    QString text;
    while (text.size() < bytes) {
        QString sentence;
        for (int i = 0, n = 6 + int(random() % 12); i < n; ++i)
            sentence += (i ? QStringLiteral(" ") : QString()) +
                        QLatin1String(words[random() % std::size(words)]);
        sentence[0] = sentence[0].toUpper();
        text += sentence + sentenceEnd;
    }
    text.truncate(bytes);
    return text;
}

int BenchOption(const QStringList &arguments, const char *name, int fallback)
{
    const qsizetype at = arguments.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

Measured RunProgram(const QStringList &arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return {double(clock.nsecsElapsed()) / 1e9, usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}
