// Broken and hostile documents: each is refused with its own cause, and nothing reads beyond
// the limits (zip bombs, entities, nesting) or outside the document.
#include "BookFixtures.h"
#include "books/BookImport.h"
#include "books/ImportLimits.h"
#include "books/ImportProgress.h"
#include "books/ZipArchive.h"

#include <QTemporaryDir>
#include <QTest>

using namespace BookFixtures;

// Registers ImportFailure with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(ImportFailure)

namespace
{

// Nested entity declarations: lol1 holds 8 references to lol and lol2 holds 7 to lol1, so &lol2;
// would expand to 56 copies of "lol". Declarations like these are refused before any expansion.
const QByteArray kLaughs = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                           "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                           "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">]>";

// An EPUB whose only page is a.xhtml holding body, with no navigation document and no metadata.
QByteArray page(const QByteArray &body)
{
    return Epub({{QStringLiteral("a.xhtml"), Xhtml(body)}}, {}, {});
}

QByteArray nested(int depth)
{
    // nested(2) gives "<div><div>deep</div></div>".
    return QByteArray("<div>").repeated(depth) + "deep" + QByteArray("</div>").repeated(depth);
}

} // namespace

class TestBookHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWithItsCause_data();
    void refusedWithItsCause();
    void unpackingStopsAtTheLimitOnAllParts();
    void repeatedCellsStayWithinTheirLimit();
    void messageNamesFileAndCause();
    void cancelledImportStops();
};

void TestBookHostile::refusedWithItsCause_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ImportFailure>("failure");

    const QByteArray epub = page("<p>Some text.</p>");
    // Only the first half of the bytes, so the end of the archive is missing.
    QTest::newRow("truncated epub") << epub.left(epub.size() / 2) << ImportFailure::Damaged;
    QByteArray flipped = epub;
    flipped[flipped.indexOf("OEBPS/a.xhtml") + 40] ^= 0x55; // inside its deflated data
    QTest::newRow("corrupt part") << flipped << ImportFailure::Damaged;
    // 3 << 20 = 3145728 blanks deflate to very few bytes, so this page unpacks to far more than it
    // packs and is refused with Unpacks.
    QTest::newRow("zip bomb") << page("<p>" + QByteArray(3 << 20, ' ') + "x</p>")
                              << ImportFailure::Unpacks;
    Parts many;
    // i runs from 0 to kMaxEntries inclusive, giving kMaxEntries + 1 parts, one more than the
    // limit.
    for (int i = 0; i <= ImportLimits::kMaxEntries; ++i)
        many.append({QStringLiteral("f%1").arg(i), QByteArray()});
    QTest::newRow("too many parts") << Zip(many) << ImportFailure::Unpacks;
    const Parts extra = {{QStringLiteral("OEBPS/a.xhtml"), Xhtml("<p>x</p>")}};
    // A name climbing out of the archive, an absolute path and a 2000-character name must each be
    // refused by name.
    for (const QString &name :
         {QStringLiteral("../../etc/passwd"), QStringLiteral("/etc/passwd"), QString(2000, u'n')}) {
        // The row tag uses the first 20 characters of the name, so the long name still gives a
        // short tag.
        QTest::addRow("name %s", qPrintable(name.left(20)))
            << Epub(extra, {}, {}, {}, {{name, "x"}}) << ImportFailure::EntryNames;
    }
    // libzip writes no control character in a name: put in afterwards.
    QByteArray control = Epub(extra, {}, {}, {}, {{QStringLiteral("OEBPS/b.xhtml"), "x"}});
    // Both names are 13 bytes long, so the offsets and sizes stored in the archive stay valid.
    // replace changes every copy of the name, not just the first.
    control.replace("OEBPS/b.xhtml", "OEBPS/\x01.xhtml");
    QTest::newRow("name with a control character") << control << ImportFailure::EntryNames;
    // Any entity declaration is refused with Declarations, whether it is in the container, a page,
    // a docx or an fb2.
    QTest::newRow("entities in the container")
        << Zip({{QStringLiteral("mimetype"), "application/epub+zip"},
                {QStringLiteral("META-INF/container.xml"),
                 "<?xml version=\"1.0\"?>" + kLaughs + "<container>&lol2;</container>"}})
        << ImportFailure::Declarations;
    // An external entity that would pull a local file into the page text.
    QTest::newRow("external entity in a page")
        << Epub({{QStringLiteral("a.xhtml"),
                  "<?xml version=\"1.0\"?><!DOCTYPE html [<!ENTITY secret SYSTEM "
                  "\"file:///etc/passwd\">]><html><body><p>&secret;</p></body></html>"}},
                {}, {})
        << ImportFailure::Declarations;
    QTest::newRow("entities in a docx")
        << Zip({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                {QStringLiteral("word/document.xml"),
                 "<?xml version=\"1.0\"?>" + kLaughs + "<w:document>&lol2;</w:document>"}})
        << ImportFailure::Declarations;
    QTest::newRow("entities in fb2")
        << QByteArray("<?xml version=\"1.0\"?>" + kLaughs + "<FictionBook>&lol2;</FictionBook>")
        << ImportFailure::Declarations;
    // Nesting deeper than kMaxDepth is refused as Damaged.
    QTest::newRow("nested without end")
        << page(nested(ImportLimits::kMaxDepth + 10)) << ImportFailure::Damaged;
    // An encryption record naming the page a.xhtml as encrypted.
    const QByteArray aes = "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                           "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
                           "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/"
                           "xmlenc#aes128-cbc\"/><enc:CipherData><enc:CipherReference "
                           "URI=\"OEBPS/a.xhtml\"/></enc:CipherData></enc:EncryptedData>"
                           "</encryption>";
    QTest::newRow("drm") << Epub(extra, {}, {}, {},
                                 {{QStringLiteral("META-INF/encryption.xml"), aes}})
                         << ImportFailure::Drm;
    // A rights.xml part by itself is enough for the Drm refusal.
    QTest::newRow("adobe drm") << Epub(extra, {}, {}, {},
                                       {{QStringLiteral("META-INF/rights.xml"), "<rights/>"}})
                               << ImportFailure::Drm;
    QTest::newRow("password zip") << Zip({{QStringLiteral("mimetype"), "application/epub+zip"},
                                          {QStringLiteral("META-INF/container.xml"),
                                           "<container/>"},
                                          {QStringLiteral("OEBPS/content.opf"), "<package/>"}},
                                         QStringLiteral("OEBPS/content.opf"))
                                  << ImportFailure::Password;
    // A page holding only blanks gives NoText, not an empty book.
    QTest::newRow("epub without text") << page("<p>  </p>") << ImportFailure::NoText;
    QTest::newRow("epub without package")
        << Zip({{QStringLiteral("mimetype"), "application/epub+zip"},
                {QStringLiteral("META-INF/container.xml"), "<container/>"}})
        << ImportFailure::Damaged;
    QTest::newRow("docx without document")
        << Zip({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                {QStringLiteral("word/styles.xml"), "<styles/>"}})
        << ImportFailure::Damaged;
    QTest::newRow("odt of broken xml")
        << Zip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                {QStringLiteral("content.xml"), "<office:document-content>"}})
        << ImportFailure::Damaged;
    // A valid zip without a document is NotADocument, while the ZIP signature followed by garbage
    // is Damaged.
    QTest::newRow("zip of pictures")
        << Zip({{QStringLiteral("a.png"), "png"}}) << ImportFailure::NotADocument;
    QTest::newRow("not even a zip") << QByteArray("PK\x03\x04 garbage") << ImportFailure::Damaged;
    const QList<PdfPage> text = {PdfPage{{{72, 100, "Hello"}}}};
    QTest::newRow("password pdf") << Pdf(text, {}, {}, "secret") << ImportFailure::Password;
    // Pages with no text runs are refused with NoTextLayer.
    QTest::newRow("scanned pdf") << Pdf({PdfPage{{}, true}, PdfPage{{}, true}})
                                 << ImportFailure::NoTextLayer;
    QTest::newRow("broken pdf") << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog")
                                << ImportFailure::Damaged;
}

void TestBookHostile::refusedWithItsCause()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ImportFailure, failure);
    ImportProgress progress;
    const ImportResult result = ImportBook(bytes, QStringLiteral("book"), progress);
    // The failures are compared as int so QCOMPARE can compare and print them. The book text must
    // stay empty on every refusal.
    QCOMPARE(int(result.error.failure), int(failure));
    QVERIFY(result.book.text.isEmpty());
}

void TestBookHostile::unpackingStopsAtTheLimitOnAllParts()
{
    // Parts that each pack well within the ratio, together beyond the limit on all parts.
    QByteArray noise(200000, Qt::Uninitialized);
    // A linear congruential sequence with seed 1 picks letters a to z, so the same bytes come out
    // on every run and they pack only moderately.
    quint32 seed = 1;
    for (char &c : noise)
        c = char('a' + (seed = seed * 1103515245 + 12345) % 26);
    const QByteArray zip = Zip({{QStringLiteral("a"), noise}, {QStringLiteral("b"), noise}});
    ImportError error;
    const std::unique_ptr<ZipArchive> archive = ZipArchive::openBytes(zip, error);
    QVERIFY(archive);
    // The limit of 300000 lies between one part (200000) and both parts (400000), so a reads and b
    // fails.
    archive->setUnpackLimit(300000);
    QVERIFY(archive->read(QStringLiteral("a"), error));
    QVERIFY(!archive->read(QStringLiteral("b"), error));
    QCOMPARE(int(error.failure), int(ImportFailure::Unpacks));
    // The running total may pass the limit by up to 1 << 16 = 65536 bytes before the read stops.
    QVERIFY(archive->unpacked() <= 300000 + (1 << 16));
}

void TestBookHostile::repeatedCellsStayWithinTheirLimit()
{
    // Long cells repeated across and down ask for far more text than is ever added.
    const QByteArray cell = "<table:table-cell table:number-columns-repeated=\"64\"><text:p>" +
                            QByteArray(20000, 'x') + "</text:p></table:table-cell>";
    // Each cell asks for 64 copies across and each row for 64 down: 4096 copies of 20000
    // characters per table, and 327680000 characters over the four tables.
    const QByteArray row =
        "<table:table-row table:number-rows-repeated=\"64\">" + cell + "</table:table-row>";
    const QByteArray table = "<table:table>" + row + "</table:table>";
    ImportProgress progress;
    const ImportResult result =
        ImportBook(Odt(table.repeated(4)), QStringLiteral("t.odt"), progress);
    QVERIFY(!result.error.failed());
    // The text starts with the first cell, a tab, then its repeat, so repeats are honoured up to
    // the limit and not dropped.
    QVERIFY(result.book.text.startsWith(QString(20000, u'x') + u'\t' + QString(20000, u'x')));
    // Allows four unrepeated cells of 20000 characters, two separators each, and at most
    // kMaxRepeatedText from repeats. The failure message prints the actual size.
    QVERIFY2(result.book.text.size() <= 4 * 20000 + 4 * 2 + ImportLimits::kMaxRepeatedText,
             qPrintable(QString::number(result.book.text.size())));
}

void TestBookHostile::messageNamesFileAndCause()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.pdf"));
    Write(path, Pdf({PdfPage{{{72, 100, "x"}}}}, {}, {}, "secret"));
    ImportProgress progress;
    const ImportResult result = ImportBook(path, progress);
    // The message names the path, then ": ", then a cause containing the word "password".
    const QString message = EnglishMessage(path, result.error);
    QVERIFY2(message.startsWith(path + QStringLiteral(": ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("password")), qPrintable(message));

    // A path that does not exist fails as Unreadable.
    const ImportResult missing = ImportBook(dir.filePath(QStringLiteral("none.epub")), progress);
    QCOMPARE(int(missing.error.failure), int(ImportFailure::Unreadable));
}

void TestBookHostile::cancelledImportStops()
{
    Parts pages;
    for (int i = 0; i < 20; ++i)
        pages.append({QStringLiteral("p%1.xhtml").arg(i), Xhtml("<p>Text.</p>")});
    const QByteArray epub = Epub(pages, {}, {});
    const QByteArray pdf = Pdf({PdfPage{{{72, 100, "Hello"}}}});
    for (const QByteArray &bytes : {epub, pdf}) {
        ImportProgress progress;
        // Cancelled before the import begins; both the EPUB and the PDF import must see this and
        // stop with Cancelled.
        progress.cancel();
        const ImportResult result = ImportBook(bytes, QStringLiteral("book"), progress);
        QCOMPARE(int(result.error.failure), int(ImportFailure::Cancelled));
    }
}

QTEST_MAIN(TestBookHostile)
#include "tst_bookhostile.moc"
