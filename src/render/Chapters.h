#pragma once

#include "books/Book.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// A text read for the run, what it is called (its title, else its file's name without the
// extension) and a book's own chapters.
struct RenderInput {
    QString name;
    QString text;
    QList<Chapter> chapters;
};

// A chapter: its name and the texts it speaks, one after another.
struct RenderChapter {
    QString title;
    QStringList texts;
};

// An output file of a run and its chapters; `track` of `trackTotal` when a book is split into
// numbered files.
struct RenderTarget {
    QString path;
    std::vector<RenderChapter> chapters;
    int track = 0;
    int trackTotal = 0;
};

// The chapters of a split, or the line on which the pattern reached the matcher's limit: of
// that line it cannot be told whether it matches, and it is never taken for no match.
struct ChapterSplit {
    std::vector<RenderChapter> chapters;
    qsizetype undecidedInput = -1; // index into the inputs, -1 when every line was decided
    qsizetype undecidedLine = 0;   // counted from 1
};

// All inputs into `output`, each a chapter named by its input.
std::vector<RenderTarget> SingleTarget(const QString &output,
                                       const std::vector<RenderInput> &inputs);
// The texts cut where a line matches `pattern`, each stretch from one such line to the next a
// chapter named by that line (a Markdown heading's '#' left out); the stretch before the first
// match only when it holds more than blanks, named by its input. Inputs follow one another as
// they are given.
ChapterSplit SplitChapters(const std::vector<RenderInput> &inputs,
                           const QRegularExpression &pattern);
// Each chapter into a file of its own, numbered from OUTPUT-001.ext.
std::vector<RenderTarget> NumberedTargets(const QString &output,
                                          std::vector<RenderChapter> chapters);
// All chapters into `output`, one after another.
std::vector<RenderTarget> MarkedTarget(const QString &output, std::vector<RenderChapter> chapters);
// The books' own chapters, one after another: each from its start to the next chapter's; the
// text before a book's first chapter (when it holds more than blanks) and a text without
// chapters named by its input.
std::vector<RenderChapter> OwnChapters(const std::vector<RenderInput> &inputs);
// The same chapters each into a file numbered from OUTPUT-001 with the chapter's title in its
// name ("OUTPUT-001 Title.ext"; the text before the first chapter without one).
std::vector<RenderTarget> ChapterTargets(const QString &output,
                                         const std::vector<RenderInput> &inputs);
