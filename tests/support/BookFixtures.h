#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Documents made by the tests themselves: zip containers (EPUB, DOCX, ODT, zipped FB2) through
// libzip, and small PDFs written object by object with the standard Helvetica font.
namespace BookFixtures
{

using Parts = QList<std::pair<QString, QByteArray>>;

// A zip of `parts` in their order, each deflated but a part named "mimetype" (stored, as EPUB
// and ODT want it); the part named `encrypted` with the password "secret".
QByteArray Zip(const Parts &parts, const QString &encrypted = QString());

// An EPUB 3 book: its pages (name below OEBPS/, XHTML), spine in that order, a navigation
// document `nav` (XHTML, empty for none), an NCX `ncx` (empty for none) and the Dublin Core
// elements `metadata` of its package document.
QByteArray Epub(const Parts &pages, const QByteArray &nav, const QByteArray &metadata,
                const QByteArray &ncx = QByteArray(), const Parts &extra = {});
// An XHTML page with `body` inside <body>.
QByteArray Xhtml(const QByteArray &body, const QByteArray &head = QByteArray());

// A DOCX document: the inside of <w:body>, the inside of <w:styles>, the inside of
// <w:footnotes> and the inside of <cp:coreProperties>.
QByteArray Docx(const QByteArray &body, const QByteArray &styles = QByteArray(),
                const QByteArray &footnotes = QByteArray(), const QByteArray &core = QByteArray());
// An ODT document: the inside of <office:text> and the inside of <office:meta>.
QByteArray Odt(const QByteArray &text, const QByteArray &meta = QByteArray());

struct PdfText {
    double x;
    double y; // of the baseline, from the top of the page
    QByteArray text;
    double size = 11;
};
struct PdfPage {
    QList<PdfText> texts;
    bool picture = false; // a filled square, as a scanned page has only pictures
};
struct PdfOutline {
    QByteArray title;
    int page; // from 0
    double top;
    QList<PdfOutline> children;
};
// A PDF of US Letter pages (612 × 792 points). Text is in Helvetica, WinAnsi encoded, byte 0x1F
// being the "fi" ligature and 0xAD a soft hyphen. A non-empty `userPassword` encrypts it (RC4, 40
// bit).
QByteArray Pdf(const QList<PdfPage> &pages, const QList<PdfOutline> &outline = {},
               const QByteArray &title = QByteArray(),
               const QByteArray &userPassword = QByteArray());

// Writes `bytes` to `path`.
void Write(const QString &path, const QByteArray &bytes);

} // namespace BookFixtures
