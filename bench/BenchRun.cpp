#include "BenchRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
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

namespace
{

// Resident memory in KB of `root` and all its descendants now.
long treeResidentKb(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents; // pid, parent
    std::vector<long> resident;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        pid_t parent = 0;
        long kb = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:"))
                parent = pid_t(line.mid(5).trimmed().toLongLong());
            else if (line.startsWith("VmRSS:"))
                kb = line.mid(6).trimmed().split(' ').first().toLong();
        }
        parents.push_back({pid, parent});
        resident.push_back(kb);
    }
    std::vector<pid_t> tree{root};
    long total = 0;
    for (size_t i = 0; i < tree.size(); ++i) {
        for (size_t j = 0; j < parents.size(); ++j) {
            if (parents[j].first == tree[i])
                total += resident[j];
            if (parents[j].second == tree[i])
                tree.push_back(parents[j].first);
        }
    }
    return total;
}

} // namespace

Measured RunProgramTree(const QStringList &arguments)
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
    long most = 0;
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        most = std::max(most, treeResidentKb(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {double(clock.nsecsElapsed()) / 1e9, usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1, most};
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
    return {double(clock.nsecsElapsed()) / 1e9, usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
