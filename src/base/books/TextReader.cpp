/*
 * Two readers. TextReader fills the book's text from memory or from a file, reporting progress
 * around the read. UnknownZipReader only checks that the source opens as a zip archive, then
 * refuses it.
 */
#include "books/BookReaders.h"

#include "books/ImportProgress.h"
#include "books/ZipArchive.h"
#include "document/DocumentFile.h"

ImportResult TextReader::read(const BookSource &source, ImportProgress &progress)
{
    ImportResult result;
    progress.advance(0, 1);
    if (source.inMemory()) {
        result.book.text = DocumentFile::decode(source.memory());
    } else {
        DocumentFile::ReadResult read = DocumentFile::read(source.path());
        // A failed read returns its error as Unreadable, with no text.
        if (read.status != DocumentFile::ReadStatus::Ok)
            return ImportResult::failure(ImportFailure::Unreadable, read.error);
        result.book.text = std::move(read.text);
    }
    progress.advance(1, 1);
    return result;
}

ImportResult UnknownZipReader::read(const BookSource &source, ImportProgress &)
{
    ImportError error;
    if (!source.openZip(error))
        return ImportResult::failure(error);
    // Even an archive that opens is reported as NotADocument.
    return ImportResult::failure(ImportFailure::NotADocument);
}
