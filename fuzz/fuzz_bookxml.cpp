// Feeds arbitrary bytes as the XML (or HTML, or Markdown) of a document: FictionBook, a web
// page, Markdown, and, wrapped into a container of their own, an EPUB page, a DOCX body and
// an ODT content. Nothing may crash, hang or expand without bound; chapters stay inside the
// text and in order.
#include "books/BookImport.h"
#include "books/ImportProgress.h"

#include <QGuiApplication>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace
{

void check(const ImportResult &result)
{
    qsizetype last = 0;
    for (const Chapter &chapter : result.book.chapters) {
        if (chapter.position < last || chapter.position > result.book.text.size())
            std::abort();
        last = chapter.position;
    }
}

// A stored (not deflated) zip of `parts`.
QByteArray zipOf(const QList<std::pair<const char *, QByteArray>> &parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &[name, content] : parts) {
        const zip_int64_t index = zip_file_add(
            archive, name,
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0), 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    QByteArray bytes;
    zip_source_open(buffer);
    char piece[1 << 14];
    for (zip_int64_t got; (got = zip_source_read(buffer, piece, sizeof piece)) > 0;)
        bytes.append(piece, got);
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

ImportResult readAs(BookFormat format, const QByteArray &bytes)
{
    ImportProgress progress;
    return ReaderFor(format)->read(BookSource::bytes(bytes, QStringLiteral("fuzz")), progress);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "minimal");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    check(readAs(BookFormat::Fb2, xml));
    check(readAs(BookFormat::Html, xml));
    check(readAs(BookFormat::Markdown, xml));
    const QByteArray opf =
        "<package><manifest><item id=\"p\" href=\"p.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"n\" href=\"p.xhtml\" properties=\"nav\"/></manifest><spine><itemref "
        "idref=\"p\"/></spine></package>";
    check(readAs(BookFormat::Epub,
                 zipOf({{"mimetype", "application/epub+zip"},
                        {"META-INF/container.xml",
                         "<container><rootfile full-path=\"content.opf\"/></container>"},
                        {"content.opf", opf},
                        {"p.xhtml", xml}})));
    check(readAs(BookFormat::Docx, zipOf({{"word/document.xml", xml}, {"word/styles.xml", xml}})));
    check(readAs(BookFormat::Odt, zipOf({{"content.xml", xml}, {"meta.xml", xml}})));
    return 0;
}
