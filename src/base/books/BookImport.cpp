/*
 * Imports a document into a Book. The path overload first checks that it names a regular file,
 * then detects the format from the content and hands the source to the reader ReaderFor returns.
 * The in-memory overload skips the file check.
 */
#include "books/BookImport.h"

#include "books/ImportProgress.h"
#include "platform/RegularFile.h"

namespace
{

ImportResult readAs(BookFormat format, const BookSource &source, ImportProgress &progress)
{
    ImportResult result = ReaderFor(format)->read(source, progress);
    // The format is set only on success; a failed result keeps whatever book the reader returned.
    if (!result.error.failed())
        result.book.format = format;
    return result;
}

} // namespace

ImportResult ImportBook(const QString &path, ImportProgress &progress)
{
    // A named pipe or a device may never end, or wait for ever for its writer: only regular
    // files are read.
    const RegularFile::Kind kind = RegularFile::KindOf(path);
    // Missing files and folders get fixed reasons; other kinds that are not regular files take
    // RegularFile's own wording.
    if (kind == RegularFile::Kind::Missing)
        return ImportResult::failure(ImportFailure::Unreadable, QStringLiteral("no such file"));
    if (kind == RegularFile::Kind::Directory)
        return ImportResult::failure(ImportFailure::Unreadable, QStringLiteral("a folder"));
    if (kind != RegularFile::Kind::Regular)
        return ImportResult::failure(ImportFailure::Unreadable, RegularFile::Refusal(kind));
    return readAs(DetectBookFormat(path), BookSource::file(path), progress);
}

ImportResult ImportBook(const QByteArray &bytes, const QString &name, ImportProgress &progress)
{
    return readAs(DetectBookFormat(bytes, name), BookSource::bytes(bytes, name), progress);
}
