/*
 * Helpers the benchmarks share: a repeatable prose text, a reader of one integer option, and two
 * runners that fork and exec a program and report what it cost. RunProgram blocks in wait4 and
 * takes wall time, peak resident memory and processor time from the child's rusage. RunProgramTree
 * polls with WNOHANG instead, and between polls it sums the resident and proportional memory of
 * the child and every descendant found through /proc, keeping the highest sums. Both report a
 * status of -1 when the child did not exit normally.
 */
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
    // The fixed seed makes every call with the same arguments return the same text, so a text
    // written to a file by one process matches one built again by another.
    std::mt19937 random(4711);
    QString text;
    while (text.size() < bytes) {
        QString sentence;
        // n runs from 6 to 17 words; only the first word gets no leading space.
        for (int i = 0, n = 6 + int(random() % 12); i < n; ++i)
            sentence += (i ? QStringLiteral(" ") : QString()) +
                        QLatin1String(words[random() % std::size(words)]);
        sentence[0] = sentence[0].toUpper();
        text += sentence + sentenceEnd;
    }
    // The last sentence overshoots, so the text is cut to exactly `bytes` characters, which may
    // end in the middle of a word.
    text.truncate(bytes);
    return text;
}

int BenchOption(const QStringList &arguments, const char *name, int fallback)
{
    const qsizetype at = arguments.indexOf(QLatin1String(name));
    // For {"bench", "--runs", "5"} and "--runs", at is 1 and the result is 5; an option given last
    // gets `fallback`, and a value that is not a number gives 0.
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

namespace
{

long fieldKb(const QByteArray &text, const char *name)
{
    const qsizetype at = text.indexOf(name);
    if (at < 0)
        return 0;
    const qsizetype from = at + qsizetype(qstrlen(name));
    const qsizetype end = text.indexOf('\n', from);
    // Takes the first word after the label on its line: "PPid:\t1234\n" gives 1234 and "Rss:
    // 5120 kB" gives 5120. A missing label gives 0.
    return text.mid(from, end < 0 ? -1 : end - from).simplified().split(' ').first().toLong();
}

QByteArray readProc(pid_t pid, const char *file)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    // An empty array when the process has gone or the file cannot be read, which fieldKb turns
    // into 0.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Resident and proportional memory in KB of `root` and all its descendants now.
std::pair<long, long> treeMemoryKb(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents; // pid, parent
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        // Only numeric entries are processes; names such as "self" fail the conversion and are
        // skipped.
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (number)
            parents.push_back({pid, pid_t(fieldKb(readProc(pid, "status"), "PPid:"))});
    }
    std::vector<pid_t> tree{root};
    // An index rather than iterators, since push_back inside the loop grows the vector being
    // walked: each child found is itself searched later, breadth-first.
    for (size_t i = 0; i < tree.size(); ++i) {
        for (const auto &[pid, parent] : parents) {
            if (parent == tree[i])
                tree.push_back(pid);
        }
    }
    long rss = 0, pss = 0;
    for (const pid_t pid : tree) {
        // A process that ended since the scan adds 0 to both sums.
        const QByteArray rollup = readProc(pid, "smaps_rollup");
        rss += fieldKb(rollup, "Rss:");
        pss += fieldKb(rollup, "Pss:");
    }
    return {rss, pss};
}

// Starts `arguments` (a program found on PATH and its arguments) as a child of this process.
pid_t startProgram(const QStringList &arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    // execvp needs a null-terminated array; the pointers stay valid because `bytes` outlives the
    // call.
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        // Only reached when exec fails; _exit leaves without running the exit handlers copied from
        // the parent, and 127 becomes the reported status.
        _exit(127);
    }
    return child;
}

} // namespace

Measured RunProgramTree(const QStringList &arguments)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t child = startProgram(arguments);
    int status = 0;
    rusage usage{};
    long mostRss = 0, mostPss = 0;
    // wait4 returns 0 while the child runs, so memory is sampled every 20 ms until it ends; a peak
    // shorter than that can go unseen.
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        const auto [rss, pss] = treeMemoryKb(child);
        mostRss = std::max(mostRss, rss);
        mostPss = std::max(mostPss, pss);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // cpuSeconds keeps its default of -1 here.
    return {double(clock.nsecsElapsed()) / 1e9, usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1, mostRss, mostPss};
}

Measured RunProgram(const QStringList &arguments)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t child = startProgram(arguments);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    Measured measured;
    measured.seconds = double(clock.nsecsElapsed()) / 1e9;
    measured.peakKb = usage.ru_maxrss;
    measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // User plus system time from the rusage of the waited child.
    measured.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return measured;
}
