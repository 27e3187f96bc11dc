// Feeds arbitrary bytes as a zip container to every reader that opens one (EPUB, DOCX, ODT,
// zipped FictionBook) and to the import that tells the format itself. Whatever the bytes, a
// reader ends with a book or a cause, its chapters inside its text and in order.
#include "books/BookImport.h"
#include "books/ImportProgress.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void check(const ImportResult &result)
{
    if (result.error.failed()) {
        if (!result.book.text.isEmpty())
            std::abort();
        return;
    }
    qsizetype last = 0;
    for (const Chapter &chapter : result.book.chapters) {
        if (chapter.position < last || chapter.position > result.book.text.size())
            std::abort();
        last = chapter.position;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt's HTML reader (EPUB pages that are no XML) needs the GUI classes, never a screen.
    qputenv("QT_QPA_PLATFORM", "minimal");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const BookSource source = BookSource::bytes(bytes, QStringLiteral("fuzz"));
    for (const BookFormat format :
         {BookFormat::Epub, BookFormat::Docx, BookFormat::Odt, BookFormat::Fb2}) {
        ImportProgress progress;
        check(ReaderFor(format)->read(source, progress));
    }
    if (DetectBookFormat(bytes, QStringLiteral("fuzz")) != BookFormat::Pdf) {
        ImportProgress progress;
        check(ImportBook(bytes, QStringLiteral("fuzz"), progress));
    }
    return 0;
}
