#pragma once

#include <QString>
#include <QStringList>

// What the benchmarks that set a program beside its peers share.

// Plain English prose of `bytes` characters, the same for every run: sentences of six to
// seventeen words, each ended by `sentenceEnd`.
QString ProseText(qsizetype bytes, const QString &sentenceEnd = QStringLiteral(". "));

// The whole number after the option `name` in `arguments`, else `fallback`.
int BenchOption(const QStringList &arguments, const char *name, int fallback);

struct Measured {
    double seconds = -1;
    long peakKb = -1;
    int status = -1;
    // The most memory of it and all its processes at once: resident (pages a forked process
    // shares with its parent counted in each) and proportional (shared pages split among the
    // processes that share them).
    long treePeakKb = -1;
    long treePeakPssKb = -1;
    double cpuSeconds = -1; // user and system, of it and the processes it waited for
};

// Runs a program and waits for it: wall time, peak resident memory (of the largest process it
// waited for), exit status, processor time.
Measured RunProgram(const QStringList &arguments);
// The same, with the memory of the whole tree of processes it starts, looked at every 20 ms.
Measured RunProgramTree(const QStringList &arguments);
