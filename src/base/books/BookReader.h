#pragma once

#include "books/Book.h"
#include "books/ImportError.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class ImportProgress;
class ZipArchive;

struct ImportResult {
    Book book;
    ImportError error;

    static ImportResult failure(ImportFailure failure, const QString &detail = QString())
    {
        ImportResult result;
        result.error = ImportError::of(failure, detail);
        return result;
    }
    static ImportResult failure(const ImportError &error)
    {
        ImportResult result;
        result.error = error;
        return result;
    }
};

// Where a document comes from: a file, or bytes in memory (the fuzzers, the tests).
class BookSource
{
public:
    static BookSource file(const QString &path);
    static BookSource bytes(QByteArray bytes, const QString &name);

    const QString &name() const { return m_name; }
    // The whole document, within ImportLimits::kMaxWholeFile.
    std::optional<QByteArray> readAll(ImportError &error) const;
    std::unique_ptr<ZipArchive> openZip(ImportError &error) const;
    bool inMemory() const { return m_inMemory; }
    const QByteArray &memory() const { return m_bytes; }
    const QString &path() const { return m_name; }

private:
    QString m_name;
    QByteArray m_bytes;
    bool m_inMemory = false;
};

// Reads one format into a Book; the text as it is read aloud. Runs on any thread; looks at
// `progress` between its steps and stops with Cancelled when asked to.
class BookReader
{
public:
    virtual ~BookReader() = default;
    virtual ImportResult read(const BookSource &source, ImportProgress &progress) = 0;
};

std::unique_ptr<BookReader> ReaderFor(BookFormat format);
