#pragma once

#include "books/BookReader.h"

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

class PdfReader : public BookReader
{
public:
    ImportResult read(const BookSource &source, ImportProgress &progress) override;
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
