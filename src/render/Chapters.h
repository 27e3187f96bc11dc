#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// A text read for the run, and what it is called: its file's name without the extension.
struct RenderInput {
    QString name;
    QString text;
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
// "book.mp3" and 2 give "book-002.mp3" (more digits past 999).
QString NumberedPath(const QString &output, int number);
