/*
 * Tells a document's format from its first bytes, and for a zip container from the entries it
 * holds. SniffFormat checks for zip and PDF signatures, then decodes the head as text, skips any
 * prolog and matches the first markup. formatOf turns that result into a BookFormat and uses the
 * name only to tell Markdown from plain text. Both DetectBookFormat overloads sniff first and open
 * the container only for a zip, which FormatOfZip then looks into.
 */
#include "books/BookFormat.h"

#include "books/ZipArchive.h"
#include "document/DocumentFile.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace
{

// 8 KiB: how much of a file is read and sniffed.
constexpr qsizetype kHead = 8192;

QByteArrayView leftOf(QByteArrayView bytes, qsizetype size)
{
    // A shorter buffer is taken whole: 300 bytes with size 1024 gives all 300.
    return bytes.first(std::min(size, bytes.size()));
}

bool isMarkdownName(const QString &name)
{
    // The suffix follows the last dot, so "notes.MD" gives "md"; a name without a dot gives an
    // empty suffix and is not Markdown.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == u"md" || suffix == u"markdown" || suffix == u"mkd" || suffix == u"mdown";
}

// The start of `text` past blanks, comments and processing instructions.
QStringView pastProlog(QStringView text)
{
    // Loops because prologs repeat: "<?xml …?><!-- c --><html>" is cut in two rounds to "<html>".
    // An instruction or comment that never closes gives an empty view, which matches no tag later
    // and so ends as Text.
    for (;;) {
        text = text.trimmed();
        if (text.startsWith(u"<?")) {
            const qsizetype end = text.indexOf(u"?>");
            if (end < 0)
                return QStringView();
            text = text.sliced(end + 2);
        } else if (text.startsWith(u"<!--")) {
            const qsizetype end = text.indexOf(u"-->");
            if (end < 0)
                return QStringView();
            text = text.sliced(end + 3);
        } else {
            return text;
        }
    }
}

BookFormat formatOf(Sniffed sniffed, const QString &name)
{
    switch (sniffed) {
    case Sniffed::Pdf:
        return BookFormat::Pdf;
    case Sniffed::Fb2:
        return BookFormat::Fb2;
    case Sniffed::Html:
        return BookFormat::Html;
    case Sniffed::Zip:
        // Both DetectBookFormat overloads look into zips themselves and call this only for other
        // results.
        return BookFormat::Unknown;
    case Sniffed::Text:
        break;
    }
    // A text head is Markdown only by its name: plain content in "a.md" gives Markdown, in "a.txt"
    // Text.
    return isMarkdownName(name) ? BookFormat::Markdown : BookFormat::Text;
}

} // namespace

const QList<BookFormatInfo> &BookFormats()
{
    // Built once on first use and shared afterwards; callers see the entries in this order.
    static const QList<BookFormatInfo> formats = {
        {BookFormat::Text, "textfiles", {QStringLiteral("*.txt")}, {QStringLiteral("text/plain")}},
        {BookFormat::Epub,
         "epubfiles",
         {QStringLiteral("*.epub")},
         {QStringLiteral("application/epub+zip")}},
        {BookFormat::Pdf,
         "pdffiles",
         {QStringLiteral("*.pdf")},
         {QStringLiteral("application/pdf")}},
        {BookFormat::Html,
         "htmlfiles",
         {QStringLiteral("*.html"), QStringLiteral("*.htm"), QStringLiteral("*.xhtml")},
         {QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml")}},
        {BookFormat::Docx,
         "docxfiles",
         {QStringLiteral("*.docx")},
         {QStringLiteral(
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document")}},
        {BookFormat::Odt,
         "odtfiles",
         {QStringLiteral("*.odt")},
         {QStringLiteral("application/vnd.oasis.opendocument.text")}},
        {BookFormat::Fb2,
         "fb2files",
         {QStringLiteral("*.fb2"), QStringLiteral("*.fb2.zip")},
         {QStringLiteral("application/x-fictionbook+xml"),
          QStringLiteral("application/x-zip-compressed-fb2")}},
        {BookFormat::Markdown,
         "markdownfiles",
         {QStringLiteral("*.md"), QStringLiteral("*.markdown")},
         {QStringLiteral("text/markdown"), QStringLiteral("text/x-markdown")}},
    };
    return formats;
}

const BookFormatInfo &InfoOf(BookFormat format)
{
    for (const BookFormatInfo &info : BookFormats()) {
        if (info.format == format)
            return info;
    }
    // A format without an entry, such as Unknown, falls back to the first entry, plain text.
    return BookFormats().front();
}

Sniffed SniffFormat(QByteArrayView head)
{
    // A local file header or the end-of-directory record; the latter is how an empty zip begins.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return Sniffed::Zip;
    // The PDF marker may sit anywhere in the first 1024 bytes, not only at the start.
    if (leftOf(head, 1024).indexOf("%PDF-") >= 0)
        return Sniffed::Pdf;
    const QString text = DocumentFile::decode(leftOf(head, kHead));
    QStringView start = pastProlog(text);
    if (start.startsWith(u"<!DOCTYPE", Qt::CaseInsensitive)) {
        // "<!DOCTYPE" has nine characters, so "<!DOCTYPE html>" leaves "html>". The html match
        // ignores case; the FictionBook match does not.
        const QStringView type = start.sliced(9).trimmed();
        if (type.startsWith(u"html", Qt::CaseInsensitive))
            return Sniffed::Html;
        if (type.startsWith(u"FictionBook"))
            return Sniffed::Fb2;
        // Past the declaration, and its internal subset in [ ] when it has one.
        const qsizetype bracket = start.indexOf(u'[');
        const qsizetype close = start.indexOf(u'>');
        // For "<!DOCTYPE x [<!ENTITY a 'b'>]><FictionBook", the bracket comes before the first
        // '>', so end points at the '>' of "]>" and the rest starts at "<FictionBook". If "]>" or
        // '>' is missing, end is at most 0 and start becomes empty.
        const qsizetype end =
            bracket >= 0 && bracket < close ? start.indexOf(u"]>", bracket) + 1 : close;
        start = end <= 0 ? QStringView() : pastProlog(start.sliced(end + 1));
    }
    if (start.startsWith(u"<FictionBook"))
        return Sniffed::Fb2;
    for (const QStringView tag : {u"<html", u"<head", u"<body", u"<title", u"<p>", u"<div", u"<h1",
                                  u"<h2", u"<table", u"<script", u"<style", u"<meta"}) {
        // A tag counts only when a blank or '>' follows it, or when it ends with '>' itself:
        // "<head " matches, while "<header" and "<h10" do not. A tag at the very end of the head,
        // with nothing after it, does not count either.
        if (start.startsWith(tag, Qt::CaseInsensitive) && start.size() > tag.size() &&
            (start[tag.size()].isSpace() || start[tag.size()] == u'>' || tag.endsWith(u'>')))
            return Sniffed::Html;
    }
    return Sniffed::Text;
}

BookFormat FormatOfZip(ZipArchive &zip)
{
    const QString mimetype = QStringLiteral("mimetype");
    // When the mimetype entry cannot be opened, the checks below decide. The ODT match is on a
    // prefix, so longer types that begin with it count as well.
    if (zip.contains(mimetype)) {
        ImportError error;
        if (const auto device = zip.open(mimetype, error)) {
            const QByteArray type = device->read(128).trimmed();
            if (type == "application/epub+zip")
                return BookFormat::Epub;
            if (type.startsWith("application/vnd.oasis.opendocument.text"))
                return BookFormat::Odt;
        }
    }
    // This entry alone counts as EPUB, even without a mimetype entry.
    if (zip.contains(QStringLiteral("META-INF/container.xml")))
        return BookFormat::Epub;
    bool word = false;
    for (const QString &name : zip.names()) {
        if (name.startsWith(QStringLiteral("word/")))
            word = true;
    }
    // Docx needs both a word/ entry and the content types part.
    if (word && zip.contains(QStringLiteral("[Content_Types].xml")))
        return BookFormat::Docx;
    for (const QString &name : zip.names()) {
        // The first entry ending in .fb2, in any case, as inside a .fb2.zip.
        if (name.endsWith(QStringLiteral(".fb2"), Qt::CaseInsensitive))
            return BookFormat::Fb2;
    }
    return BookFormat::Unknown;
}

BookFormat DetectBookFormat(const QString &path)
{
    // What is no regular file goes the road of text files, which refuses it with its reason.
    QFile file;
    if (!RegularFile::OpenForReading(file, path, nullptr))
        return BookFormat::Text;
    // Only the head is read; the file is closed before the path is opened again as an archive.
    const Sniffed sniffed = SniffFormat(file.read(kHead));
    file.close();
    if (sniffed != Sniffed::Zip)
        return formatOf(sniffed, path);
    ImportError error;
    const std::unique_ptr<ZipArchive> zip = ZipArchive::openFile(path, error);
    // A zip signature that does not open as an archive gives Unknown, not Text.
    return zip ? FormatOfZip(*zip) : BookFormat::Unknown;
}

BookFormat DetectBookFormat(const QByteArray &bytes, const QString &name)
{
    const Sniffed sniffed = SniffFormat(leftOf(bytes, kHead));
    if (sniffed != Sniffed::Zip)
        return formatOf(sniffed, name);
    ImportError error;
    const std::unique_ptr<ZipArchive> zip = ZipArchive::openBytes(bytes, error);
    return zip ? FormatOfZip(*zip) : BookFormat::Unknown;
}
