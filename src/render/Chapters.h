#pragma once

#include "books/Book.h"
#include "books/ChapterFiles.h"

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
// The books cut at their chapters, each into a file numbered from OUTPUT-001 with the
// chapter's title in its name ("OUTPUT-001 Title.ext"); a book without chapters into one.
std::vector<RenderTarget> ChapterTargets(const QString &output, const QList<Book> &books);
