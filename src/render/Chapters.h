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

// All texts into `output`.
std::vector<RenderTarget> SingleTarget(const QString &output, const QStringList &texts);
// The texts cut where a line matches `pattern`, each stretch from one such line to the next
// into a file of its own, numbered from OUTPUT-001.ext; the stretch before the first match
// only when it holds more than blanks. Inputs follow one another as they are given.
std::vector<RenderTarget> SplitTargets(const QString &output, const QStringList &texts,
                                       const QRegularExpression &pattern);
// "book.mp3" and 2 give "book-002.mp3" (more digits past 999).
QString NumberedPath(const QString &output, int number);
