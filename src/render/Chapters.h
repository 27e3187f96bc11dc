#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// The output files of one run and the texts each speaks, one after another.
struct RenderTarget {
    QString path;
    QStringList texts;
};

// The chapters of a split, or the line on which the pattern reached the matcher's limit: of
// that line it cannot be told whether it matches, and it is never taken for no match.
struct SplitResult {
    std::vector<RenderTarget> targets;
    qsizetype undecidedText = -1; // index into the texts, -1 when every line was decided
    qsizetype undecidedLine = 0;  // counted from 1
};

// All texts into `output`.
std::vector<RenderTarget> SingleTarget(const QString &output, const QStringList &texts);
// The texts cut where a line matches `pattern`, each stretch from one such line to the next
// into a file of its own, numbered from OUTPUT-001.ext; the stretch before the first match
// only when it holds more than blanks. Inputs follow one another as they are given.
SplitResult SplitTargets(const QString &output, const QStringList &texts,
                         const QRegularExpression &pattern);
// "book.mp3" and 2 give "book-002.mp3" (more digits past 999).
QString NumberedPath(const QString &output, int number);
