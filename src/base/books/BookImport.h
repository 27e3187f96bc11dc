#pragma once

#include "books/BookReader.h"

class ImportProgress;

// Opens any document Parlora reads, told by its content, as a Book: plain text as it is,
// every other format as its text read aloud, with chapters, title, author and language.
ImportResult ImportBook(const QString &path, ImportProgress &progress);
// The same for a document held in memory; `name` tells Markdown from other text.
ImportResult ImportBook(const QByteArray &bytes, const QString &name, ImportProgress &progress);
