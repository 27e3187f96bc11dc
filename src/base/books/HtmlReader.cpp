/*
 * Reads an HTML or XHTML page into a Book. Bytes that look like XHTML go first through the XML
 * walker, which also yields title, author and language. If that walk fails only because the XML is
 * malformed, or the bytes never looked like XHTML, the page is decoded and parsed by QTextDocument
 * instead. A rich-text walker then turns that result into text, and regular expressions find
 * language and author in the source. In either case the builder's text and headings become the
 * book's text and chapters.
 */
#include "books/BookReaders.h"

#include "books/ImportProgress.h"
#include "books/RichTextWalker.h"
#include "books/TextBuilder.h"
#include "books/XhtmlWalker.h"
#include "books/XmlReader.h"
#include "document/DocumentFile.h"
#include "platform/CodePage.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

namespace
{

// The page's text in the encoding its byte-order mark or its <meta charset> names; else
// UTF-8 when valid, else Windows-1252 (what browsers take for "ISO-8859-1" too).
QString decodeHtml(const QByteArray &bytes)
{
    const auto named = QStringConverter::encodingForHtml(bytes);
    if (!named || *named == QStringConverter::Utf8 || *named == QStringConverter::System)
        return DocumentFile::decode(bytes);
    if (*named == QStringConverter::Latin1)
        return CodePage::decode(bytes);
    // Any other named encoding is decoded by Qt directly.
    return QStringDecoder(*named).decode(bytes);
}

QString firstMatch(const QString &text, const QString &pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    // Only the first 65536 characters are searched. The result is capture group 1, simplified, and
    // empty when nothing matches.
    return expression.match(QStringView(text).left(1 << 16)).captured(1).simplified();
}

bool looksLikeXhtml(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min<qsizetype>(4096, bytes.size()));
    // Looks only at the first 4096 bytes: an XML declaration after leading whitespace, or the
    // XHTML namespace anywhere in them.
    return head.trimmed().startsWith("<?xml") || head.indexOf("http://www.w3.org/1999/xhtml") >= 0;
}

} // namespace

ImportResult HtmlReader::read(const BookSource &source, ImportProgress &progress)
{
    ImportError error;
    const std::optional<QByteArray> bytes = source.readAll(error);
    if (!bytes)
        return ImportResult::failure(error);
    progress.advance(0, 1);
    ImportResult result;
    Book &book = result.book;
    book.format = BookFormat::Html;
    TextBuilder builder;
    bool read = false;
    if (looksLikeXhtml(*bytes)) {
        XmlReader reader(*bytes);
        PageInfo info;
        error = WalkXhtml(reader, builder, QString(), &info);
        // Malformed XML falls through to the tolerant HTML parser below; any other error ends the
        // import.
        if (error.failed() && !reader.malformed())
            return ImportResult::failure(error);
        read = !error.failed();
        book.title = info.title;
        book.author = info.author;
        book.language = info.language;
    }
    if (!read) {
        // Discards whatever the failed XHTML walk had already written.
        builder = TextBuilder();
        const QString html = decodeHtml(*bytes);
        QTextDocument document;
        PrepareForReading(document);
        document.setHtml(html);
        // Checked after setHtml, the long parse; the walk below does not check it.
        if (progress.cancelled())
            return ImportResult::failure(ImportFailure::Cancelled);
        WalkRichText(document, builder);
        book.title = document.metaInformation(QTextDocument::DocumentTitle).simplified();
        // For example, <html lang="de-AT"> gives "de-AT".
        book.language =
            firstMatch(html, QStringLiteral(R"(<html\b[^>]*\blang\s*=\s*["']?([A-Za-z0-9-]+))"));
        book.author = firstMatch(
            html,
            QStringLiteral(R"(<meta\s+name\s*=\s*["']?author["']?\s+content\s*=\s*["']([^"']*))"));
    }
    progress.advance(1, 1);
    book.text = builder.take();
    book.chapters = ChaptersOfHeadings(builder.headings());
    if (book.text.trimmed().isEmpty())
        return ImportResult::failure(ImportFailure::NoText);
    return result;
}
