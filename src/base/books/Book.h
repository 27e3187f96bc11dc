#pragma once

#include "books/BookFormat.h"

#include <QList>
#include <QString>

// A chapter: its title and where it starts in the book's text.
struct Chapter {
    QString title;
    qsizetype position = 0; // of the first character of its first paragraph
    int level = 1;          // 1 a chapter, 2 a section of one

    bool operator==(const Chapter &) const = default;
};

// A document as it is read aloud: its text (paragraphs split by a blank line, lines of a list
// or a table by a single LF), its chapters in the order of the text, and what it says about
// itself.
struct Book {
    BookFormat format = BookFormat::Text;
    QString text;
    QList<Chapter> chapters;
    QString title;
    QString author;
    QString language; // a language tag as the book gives it ("en-GB", "de")
};
