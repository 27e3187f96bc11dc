#pragma once

#include "books/BookReader.h"

#include <algorithm>

// One reader per format; ReaderFor picks them.

class TextReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};

class MarkdownReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};

class HtmlReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};

class EpubReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};

// Pages are read on `threads` threads, each with a Poppler document of its own.
class PdfReader : public BookReader
{
public:
    explicit PdfReader(int threads = DefaultThreads()) : m_threads(std::max(threads, 1)) {}
    ImportResult read(const BookSource &source, ImportProgress &progress) override;

    // Two where there are two cores: a third and fourth document cost memory (each holds the
    // book's fonts) and gain little.
    static int DefaultThreads();

private:
    int m_threads;
};

class DocxReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};

class OdtReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};

// FictionBook, also zipped.
class Fb2Reader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};

// A zip that holds no document of a kind Parlora reads: says whether it is damaged.
class UnknownZipReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
};
