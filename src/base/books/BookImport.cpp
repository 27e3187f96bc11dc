#include "books/BookImport.h"

#include "books/ImportProgress.h"

#include <QFileInfo>

namespace
{

ImportResult readAs(BookFormat format, const BookSource &source, ImportProgress &progress)
{
    ImportResult result = ReaderFor(format)->read(source, progress);
    if (!result.error.failed())
        result.book.format = format;
    return result;
}

} // namespace

ImportResult ImportBook(const QString &path, ImportProgress &progress)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ImportResult::failure(ImportFailure::Unreadable, QStringLiteral("no such file"));
    if (info.isDir())
        return ImportResult::failure(ImportFailure::Unreadable, QStringLiteral("a folder"));
    return readAs(DetectBookFormat(path), BookSource::file(path), progress);
}

ImportResult ImportBook(const QByteArray &bytes, const QString &name, ImportProgress &progress)
{
    return readAs(DetectBookFormat(bytes, name), BookSource::bytes(bytes, name), progress);
}
