// PDF as it is read aloud: lines joined into paragraphs, words hyphenated at a line's end
// joined again, ligatures and soft hyphens undone, running heads and page numbers gone,
// columns in reading order, chapters from the outline.
#include "BookFixtures.h"
#include "books/BookImport.h"
#include "books/BookReaders.h"
#include "books/ImportProgress.h"

#include <QTest>

using namespace BookFixtures;

namespace
{

// Reads through the general import, with a .pdf file name and a fresh ImportProgress for each
// call.
ImportResult read(const QByteArray &bytes)
{
    ImportProgress progress;
    return ImportBook(bytes, QStringLiteral("paper.pdf"), progress);
}

// A page with the running head and page number that most pages of a book have.
PdfPage bookPage(int number, QList<PdfText> body)
{
    // The head contains the byte 0x97, which longDocumentInPageOrder expects to read as an em
    // dash.
    body.prepend({72, 40, "Sample Paper " + QByteArray("\x97") + " Draft"});
    // The page number sits at y 760, below every body line.
    body.append({300, 760, QByteArray::number(number)});
    return PdfPage{body};
}

} // namespace

class TestPdfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsAPersonReadsAloud();
    void chaptersFromTheOutline();
    void longDocumentInPageOrder_data();
    void longDocumentInPageOrder();
};

void TestPdfReader::readsAsAPersonReadsAloud()
{
    // The first page has no running head, only its number; x and y place each line, and a fourth
    // value is given only for the heading.
    const QList<PdfPage> pages = {
        PdfPage{{{72, 100, "A Sample Paper", 20},
                 {72, 116, "This is the first para-"},
                 {72, 130,
                  "graph, which goes on with a \x1F"
                  "ne word and a self-"},
                 {72, 144,
                  "Made compound, a co\xAD"
                  "op\xAD"
                  "er\xAD"
                  "a\xAD"
                  "tion too."},
                 {72, 172, "Second paragraph starts here and the"},
                 {72, 186, "text continues."},
                 {300, 760, "1"}}},
        bookPage(2, {{72, 160, "Left column one,"},
                     {72, 174, "left column two."},
                     {340, 160, "Right column one and"},
                     {340, 174, "right column continues on the"}}),
        bookPage(3, {{72, 160, "next page without a break."},
                     {72, 188, "\x95"},
                     {90, 188, "an item"},
                     {72, 202, "\x95 another item"},
                     {72, 230, "Closing words."}}),
        bookPage(4, {{72, 160, "The end."}}),
    };
    // The book's title comes from the title passed to Pdf, not from the first line of text.
    const ImportResult result = read(Pdf(pages, {}, "The Title"));
    QVERIFY2(!result.error.failed(), qPrintable(EnglishMessage("paper", result.error)));
    // Traced: "para-" and "graph" join to "paragraph", but "self-" and "Made" keep the hyphen;
    // \x1F reads as "fi"; the soft hyphens (\xAD) vanish from "cooperation"; the gap from y 144 to
    // 172 starts a new paragraph; the left column comes before the right one, which runs on into
    // page 3 with no break; both bullet forms become lines of their own without the bullet;
    // running heads and page numbers are gone.
    QCOMPARE(result.book.text,
             QStringLiteral("A Sample Paper\n\n"
                            "This is the first paragraph, which goes on with a fine word and a "
                            "self-Made compound, a cooperation too.\n\n"
                            "Second paragraph starts here and the text continues.\n\n"
                            "Left column one, left column two.\n\n"
                            "Right column one and right column continues on the next page "
                            "without a break.\n\n"
                            "an item\nanother item\n\n"
                            "Closing words.\n\n"
                            "The end."));
    QCOMPARE(result.book.title, QStringLiteral("The Title"));
}

void TestPdfReader::chaptersFromTheOutline()
{
    const QList<PdfPage> pages = {
        PdfPage{{{72, 100, "Contents"}, {72, 300, "One", 14}, {72, 330, "Text of one."}}},
        PdfPage{{{72, 100, "Two", 14},
                 {72, 130, "Text of two."},
                 {72, 400, "Two point one", 12},
                 {72, 430, "Deeper text."}}},
    };
    // Each entry is title, page index, y and children; "Too deep" is a third level and "Contents"
    // has no entry, so neither becomes a chapter.
    const QList<PdfOutline> outline = {
        {"One", 0, 290, {}},
        {"Two", 1, 92, {{"Two point one", 1, 395, {{"Too deep", 1, 420, {}}}}}},
    };
    const ImportResult result = read(Pdf(pages, outline));
    QVERIFY(!result.error.failed());
    QStringList chapters;
    for (const Chapter &chapter : result.book.chapters)
        chapters << QStringLiteral("%1 %2@%3")
                        .arg(chapter.level)
                        .arg(chapter.title, result.book.text.mid(chapter.position, 13));
    // Each chapter prints as level, title and the 13 characters at its position, which shows that
    // the position lands on the heading itself even though the outline's y (290, 92) lies a little
    // above it.
    QCOMPARE(chapters, (QStringList{"1 One@One\n\nText of ", "1 Two@Two\n\nText of ",
                                    "2 Two point one@Two point one"}));
}

void TestPdfReader::longDocumentInPageOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two threads") << 2;
    QTest::newRow("four threads") << 4;
}

void TestPdfReader::longDocumentInPageOrder()
{
    // Enough pages to be read on several threads: the text still comes in page order. The
    // running head stays on the first page, where a title stands.
    QFETCH(int, threads);
    QList<PdfPage> pages;
    // The head's byte 0x97 is expected as U+2014; page numbers are not expected anywhere.
    QString expected = QStringLiteral("Sample Paper \u2014 Draft");
    for (int i = 1; i <= 40; ++i) {
        const QByteArray sentence = "Page " + QByteArray::number(i) + " says its piece.";
        pages.append(bookPage(i, {{72, 160, sentence}}));
        expected += QStringLiteral("\n\n") + QString::fromLatin1(sentence);
    }
    ImportProgress progress;
    // PdfReader is used directly, without ImportBook, so that the row's thread count can be set.
    const ImportResult result = PdfReader(threads).read(
        BookSource::bytes(Pdf(pages), QStringLiteral("long.pdf")), progress);
    QVERIFY(!result.error.failed());
    QCOMPARE(result.book.text, expected);
}

QTEST_MAIN(TestPdfReader)
#include "tst_pdfreader.moc"
