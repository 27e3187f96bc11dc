#pragma once

#include "books/Book.h"

#include <QList>
#include <QString>

// A stretch of a book's text that goes into a file of its own.
struct ChapterStretch {
    QString title; // empty for what comes before the first chapter
    qsizetype start;
    qsizetype end;
};

// The text of `text` cut at every chapter: from each chapter to the next, the text before the
// first chapter only when it holds more than blanks; chapters that hold nothing (a part's
// title right before its first chapter) go with the next. No chapters: the whole text.
QList<ChapterStretch> ChapterStretches(const QString &text, const QList<Chapter> &chapters);

// "book.mp3" and 2 give "book-002.mp3" (more digits past 999).
QString NumberedPath(const QString &output, int number);
// "book.mp3", 2 and "Chapter 2: A/B" give "book-002 Chapter 2_ A_B.mp3": the title with
// what file systems and shells trip over replaced by "_", at most 60 characters.
QString ChapterFileName(const QString &output, int number, const QString &title);
