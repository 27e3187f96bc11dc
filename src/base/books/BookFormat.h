#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class ZipArchive;

// The kinds of document Parlora opens. Text is an editable text file; every other one is
// imported: read into a new text, never written back. Unknown is a container of no kind
// Parlora reads (a zip of something else, or one too damaged to tell).
enum class BookFormat { Text, Markdown, Html, Epub, Pdf, Docx, Odt, Fb2, Unknown };

struct BookFormatInfo {
    BookFormat format;
    const char *languageKey; // of its entry in the open dialog
    QStringList patterns;    // of its entry in the open dialog
    QStringList mimeTypes;   // the desktop entry offers Parlora for these
};

// Every format that opens, plain text first.
const QList<BookFormatInfo> &BookFormats();
const BookFormatInfo &InfoOf(BookFormat format);

// What the first bytes of a file (a few KB) say it is: a zip container (to be looked into),
// a PDF, FictionBook or HTML; Text for anything else.
enum class Sniffed { Zip, Pdf, Fb2, Html, Text };
Sniffed SniffFormat(QByteArrayView head);

// The format of a zip container by what it holds.
BookFormat FormatOfZip(ZipArchive &zip);

// The format of the file at `path`, told by its content; the name only tells Markdown from
// other text. Text also for a file that cannot be read: the text reader says why.
BookFormat DetectBookFormat(const QString &path);
// The same for a file held in memory.
BookFormat DetectBookFormat(const QByteArray &bytes, const QString &name);
