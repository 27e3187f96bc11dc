// Every format as it is read aloud: paragraphs apart, list items and table rows one a line,
// notes out of the sentence, chapters where they start, the book's title, author and
// language; the format told by the content, not the name.
#include "BookFixtures.h"
#include "books/BookImport.h"
#include "books/ImportLimits.h"
#include "books/ImportProgress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace BookFixtures;

namespace
{

ImportResult read(const QByteArray &bytes, const QString &name = QStringLiteral("book"))
{
    ImportProgress progress;
    return ImportBook(bytes, name, progress);
}

// The chapters as "level title@text at that position", which shows where each lands.
QStringList chapterList(const Book &book)
{
    QStringList list;
    for (const Chapter &chapter : book.chapters) {
        // The two-argument arg fills %2 with the title and %3 with the 12 characters starting at
        // the chapter's position. A level-1 chapter "One" at the start of "One\n\nA first line"
        // gives "1 One@One\n\nA first".
        list << QStringLiteral("%1 %2@%3")
                    .arg(chapter.level)
                    .arg(chapter.title, book.text.mid(chapter.position, 12));
    }
    return list;
}

const QByteArray kFb2Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
                            "xmlns:l=\"http://www.w3.org/1999/xlink\">";

} // namespace

class TestBookReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatIsToldByContent_data();
    void formatIsToldByContent();
    void readAloud_data();
    void readAloud();
    void epubChaptersFollowItsTableOfContents();
    void epubPageThatIsNoXmlIsStillRead();
    void fictionBookInItsOwnEncoding();
    void fileOnDiskMatchesBytes();
    void desktopEntryOffersEveryKind();
};

void TestBookReaders::formatIsToldByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");

    const QByteArray epub = Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>x</p>")}}, {}, {});
    const QByteArray pdf = Pdf({PdfPage{{{72, 100, "Hello"}}}});
    // The extension is ignored whenever the content shows another format.
    QTest::newRow("epub named .pdf") << epub << "book.pdf" << int(BookFormat::Epub);
    QTest::newRow("pdf named .txt") << pdf << "book.txt" << int(BookFormat::Pdf);
    // The PDF header is found even after leading junk.
    QTest::newRow("pdf after junk") << QByteArray("junk\n" + pdf) << "x" << int(BookFormat::Pdf);
    QTest::newRow("docx") << Docx("<w:p/>") << "x.zip" << int(BookFormat::Docx);
    QTest::newRow("odt") << Odt("<text:p/>") << "x" << int(BookFormat::Odt);
    // A zip holding only an .fb2 file counts as FictionBook.
    QTest::newRow("zipped fb2") << Zip({{QStringLiteral("book.fb2"), kFb2Head + "</FictionBook>"}})
                                << "x.zip" << int(BookFormat::Fb2);
    // A zip with no known document inside is Unknown, even when named .epub.
    QTest::newRow("zip of other things")
        << Zip({{QStringLiteral("a.png"), "x"}}) << "a.epub" << int(BookFormat::Unknown);
    QTest::newRow("fb2") << QByteArray(kFb2Head + "</FictionBook>") << "b.xml"
                         << int(BookFormat::Fb2);
    QTest::newRow("xhtml") << Xhtml("<p>x</p>") << "page" << int(BookFormat::Html);
    QTest::newRow("html doctype") << QByteArray("<!DOCTYPE html>\n<title>x</title>") << "a.txt"
                                  << int(BookFormat::Html);
    QTest::newRow("html after comment")
        << QByteArray("<!-- saved -->\n<HTML><body>x") << "a" << int(BookFormat::Html);
    // A UTF-16 little-endian byte-order mark followed by <html>; the length is given because of
    // the NUL bytes.
    QTest::newRow("utf-16 html") << QByteArray("\xFF\xFE<\0h\0t\0m\0l\0>\0", 14) << "a"
                                 << int(BookFormat::Html);
    // Markdown is chosen only by the .md name: the same leading '#' in a .txt file stays Text.
    QTest::newRow("markdown by name")
        << QByteArray("# Title\n\ntext\n") << "notes.md" << int(BookFormat::Markdown);
    QTest::newRow("hashes in a text file")
        << QByteArray("# a comment\nkey=value\n") << "notes.txt" << int(BookFormat::Text);
    // XML that is no known book format is read as plain text.
    QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><svg/>") << "a"
                               << int(BookFormat::Text);
    // Empty bytes are Text, whatever the name says.
    QTest::newRow("empty") << QByteArray() << "a.epub" << int(BookFormat::Text);
}

void TestBookReaders::formatIsToldByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(int(DetectBookFormat(bytes, name)), format);
}

void TestBookReaders::readAloud_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chapters");
    QTest::addColumn<QStringList>("metadata"); // title, author, language

    // Expected: blanks and line breaks inside a paragraph shrink to one blank, note links and
    // their numbers drop out, and the footnote text follows the rest of its page. List items go
    // one per line, table cells are split by tabs, and script is dropped. <br/> breaks a line, and
    // the two creators are joined with ", ".
    QTest::newRow("epub") << Epub({{QStringLiteral("one.xhtml"),
                                    Xhtml("<h1>One</h1><p>A first  line\nwith a note<a "
                                          "epub:type=\"noteref\" href=\"#n1\">1</a> in it.</p>"
                                          "<ul><li>red</li><li>green</li></ul>"
                                          "<table><tr><th>Name</th><th>Age</th></tr>"
                                          "<tr><td>Ann</td><td>7</td></tr></table>"
                                          "<aside epub:type=\"footnote\" id=\"n1\"><p>The "
                                          "note.</p></aside><script>var x;</script>"
                                          "<p>Last<sup><a href=\"#n1\">2</a></sup> of "
                                          "one.</p>")},
                                   {QStringLiteral("two.xhtml"),
                                    Xhtml("<h1>Two</h1><p>Verse<br/>by line.</p>")}},
                                  {},
                                  "<dc:title>The Book</dc:title><dc:creator>Ann</dc:creator>"
                                  "<dc:creator>Bob</dc:creator><dc:language>en-GB</dc:language>")
                          << "b.epub"
                          << "One\n\nA first line with a note in it.\n\nred\ngreen\n\nName\tAge\n"
                             "Ann\t7\n\nLast of one.\n\nThe note.\n\nTwo\n\nVerse\nby line."
                          << QStringList{"1 One@One\n\nA first", "1 Two@Two\n\nVerse\nb"}
                          << QStringList{"The Book", "Ann, Bob", "en-GB"};

    // H2, named "Heading 2", gives level 2. The paragraph styled "toc 1" is left out. The document
    // language de-DE comes from the style defaults.
    const QByteArray styles =
        "<w:style w:styleId=\"H1\"><w:name w:val=\"heading 1\"/></w:style>"
        "<w:style w:styleId=\"H2\"><w:name w:val=\"Heading 2\"/><w:basedOn w:val=\"H1\"/>"
        "</w:style><w:style w:styleId=\"Toc\"><w:name w:val=\"toc 1\"/></w:style>"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"de-DE\"/></w:rPr></w:rPrDefault>"
        "</w:docDefaults>";
    // A paragraph, with a style reference only when style is not empty.
    auto p = [](const QByteArray &style, const QByteArray &runs) {
        return "<w:p><w:pPr>" + (style.isEmpty() ? "" : "<w:pStyle w:val=\"" + style + "\"/>") +
               "</w:pPr>" + runs + "</w:p>";
    };
    auto r = [](const QByteArray &text) {
        return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
    };
    // Expected: the hidden run and the deleted text are left out, and each numbered paragraph
    // stands on its own line. Two paragraphs in one cell are joined with a blank and cells are
    // split by a tab. w:tab becomes a blank. The footnote text appears after Sub and before the
    // next level-1 heading.
    QTest::newRow("docx")
        << Docx(p("Toc", r("Contents 1")) + p("H1", r("Part")) +
                    p({}, r("Said ") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" + r("it.") +
                              "<w:r><w:rPr><w:vanish/></w:rPr><w:t>hidden</w:t></w:r>" +
                              "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>") +
                    "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr>"
                    "</w:pPr>" +
                    r("first") +
                    "</w:p><w:p><w:pPr><w:numPr><w:numId w:val=\"3\"/></w:numPr>"
                    "</w:pPr>" +
                    r("second") + "</w:p><w:tbl><w:tr><w:tc>" + p({}, r("a")) + p({}, r("b")) +
                    "</w:tc><w:tc>" + p({}, r("c")) + "</w:tc></w:tr></w:tbl>" + p("H2", r("Sub")) +
                    p({}, r("Text") + "<w:r><w:tab/></w:r>" + r("more")) + p("H1", r("Next")) +
                    p({}, r("End.")),
                styles, "<w:footnote w:id=\"1\">" + p({}, r("A footnote.")) + "</w:footnote>",
                "<dc:title>Doc Title</dc:title><dc:creator>Cy</dc:creator>")
        << "x.docx"
        << "Part\n\nSaid it.\n\nfirst\nsecond\n\na b\tc\n\nSub\n\nText more\n\nA footnote.\n\n"
           "Next\n\nEnd."
        << QStringList{"1 Part@Part\n\nSaid i", "2 Sub@Sub\n\nText mo", "1 Next@Next\n\nEnd."}
        << QStringList{"Doc Title", "Cy", "de-DE"};

    // Expected: text:s becomes one blank whatever its count, and the note citation drops out while
    // its body goes to the end. The table of contents and the annotation are left out. The line
    // break stays, and meta:initial-creator gives the author.
    QTest::newRow("odt")
        << Odt("<text:h text:outline-level=\"1\">Start</text:h>"
               "<text:p>One<text:s text:c=\"3\"/>two<text:note text:note-class=\"footnote\">"
               "<text:note-citation>1</text:note-citation><text:note-body><text:p>Noted."
               "</text:p></text:note-body></text:note> three.</text:p>"
               "<text:list><text:list-item><text:p>x</text:p></text:list-item>"
               "<text:list-item><text:p>y</text:p></text:list-item></text:list>"
               "<table:table><table:table-row><table:table-cell><text:p>1</text:p>"
               "</table:table-cell><table:table-cell><text:p>2</text:p></table:table-cell>"
               "</table:table-row></table:table>"
               "<text:table-of-content><text:index-body><text:p>Start 1</text:p>"
               "</text:index-body></text:table-of-content>"
               "<text:h text:outline-level=\"2\">Deeper</text:h><text:p>Line<text:line-break/>"
               "break<office:annotation><text:p>comment</text:p></office:annotation></text:p>",
               "<dc:title>Odt Title</dc:title><meta:initial-creator>Di</meta:initial-creator>"
               "<dc:language>fr</dc:language>")
        << "x.odt"
        << "Start\n\nOne two three.\n\nx\ny\n\n1\t2\n\nDeeper\n\nLine\nbreak\n\nNoted."
        << QStringList{"1 Start@Start\n\nOne t", "2 Deeper@Deeper\n\nLine"}
        << QStringList{"Odt Title", "Di", "fr"};

    // A repeated cell or row is read as often as it stands; the empty rest of a row that office
    // programs write as one cell repeated thousands of times vanishes, and a hostile count is
    // capped.
    const auto cell = [](const QByteArray &repeat, const QByteArray &text) {
        return "<table:table-cell table:number-columns-repeated=\"" + repeat + "\">" +
               (text.isEmpty() ? QByteArray() : "<text:p>" + text + "</text:p>") +
               "</table:table-cell>";
    };
    const auto row = [](const QByteArray &repeat, const QByteArray &cells) {
        return "<table:table-row table:number-rows-repeated=\"" + repeat + "\">" + cells +
               "</table:table-row>";
    };
    // The capped table: kMaxRepeat lines, each of kMaxRepeat "x" cells joined by tabs.
    const QString capped = QStringList(ImportLimits::kMaxRepeat,
                                       QStringList(ImportLimits::kMaxRepeat, "x").join(u'\t'))
                               .join(u'\n');
    // The first row gives "a a a, two empty cells, b" twice, and its trailing 16384 empty cells
    // vanish. The row of 1048576 × 1024 empty cells adds nothing. The 2000000000 × 2000000000
    // table is cut to the capped block.
    QTest::newRow("odt repeated cells and rows")
        << Odt("<table:table>" +
               row("2", cell("3", "a") + cell("2", {}) + cell("1", "b") + cell("16384", {})) +
               row("1", cell("2", {}) + cell("1", "c")) + row("1048576", cell("1024", {})) +
               "</table:table><table:table>" + row("2000000000", cell("2000000000", "x")) +
               "</table:table><text:p>After.</text:p>")
        << "r.odt"
        << "a\ta\ta\t\t\tb\na\ta\ta\t\t\tb\n\t\tc\n\n" + capped + "\n\nAfter." << QStringList()
        << QStringList{"", "", ""};

    // Expected: the body title "War" is read but is not a chapter. Sections give levels 1 and 2
    // and the note link drops out. Poem lines stand one per line and empty-line adds nothing. The
    // notes body becomes a level-1 chapter, but its section titled "1" does not. The binary is
    // left out, and the author is first and last name joined by a blank.
    QTest::newRow("fb2")
        << QByteArray(kFb2Head +
                      "<description><title-info><author><first-name>Lev</first-name>"
                      "<last-name>Tolstoy</last-name></author><book-title>War</book-title>"
                      "<lang>ru</lang></title-info></description>"
                      "<body><title><p>War</p></title><section><title><p>Part One</p></title>"
                      "<section><title><p>I</p></title><p>Well, Prince<a l:href=\"#n1\" "
                      "type=\"note\">1</a>, so.</p><poem><title><p>Song</p></title><stanza>"
                      "<v>la la</v><v>lo lo</v></stanza></poem><empty-line/><p>After.</p>"
                      "</section></section></body>"
                      "<body name=\"notes\"><title><p>Notes</p></title><section id=\"n1\">"
                      "<title><p>1</p></title><p>A prince.</p></section></body>"
                      "<binary id=\"i\" content-type=\"image/png\">AAAA</binary></FictionBook>")
        << "x.fb2"
        << "War\n\nPart One\n\nI\n\nWell, Prince, so.\n\nSong\n\nla la\nlo lo\n\nAfter.\n\n"
           "Notes\n\n1\n\nA prince."
        << QStringList{"1 Part One@Part One\n\nI\n", "2 I@I\n\nWell, Pri",
                       "1 Notes@Notes\n\n1\n\nA "}
        << QStringList{"War", "Lev Tolstoy", "ru"};

    // The name page.bin is ignored. The title, author meta and lang attribute give the metadata,
    // while style and script drop out. In the h2, &nbsp; stays as U+00A0 followed by one blank,
    // but the chapter title shows a single plain blank there.
    QTest::newRow("html")
        << QByteArray("<!DOCTYPE html><html lang=\"de\"><head><title>Seite</title>"
                      "<meta name=\"author\" content=\"Eva\"><style>p{}</style></head><body>"
                      "<h1>Kopf</h1><p>Ein <b>fetter</b> Satz.<br>Zeile.</p><ol><li>eins</li>"
                      "<li>zwei</li></ol><table><tr><td>a</td><td>b</td></tr></table>"
                      "<h2>\n<a name=\"u\"></a>2.&nbsp;\nUnter <code>x</code>\n</h2><p>Ende "
                      "<code>x</code>."
                      "</p><script>no()</script></body>")
        << "page.bin"
        << QStringLiteral(
               "Kopf\n\nEin fetter Satz.\nZeile.\n\neins\nzwei\n\na\tb\n\n2.\u00a0 Unter "
               "x\n\nEnde x.")
        << QStringList{"1 Kopf@Kopf\n\nEin fe", QStringLiteral("2 2. Unter x@2.\u00a0 Unter x\n")}
        << QStringList{"Seite", "Eva", "de"};

    // Front matter gives the metadata and is not read. A line break inside a paragraph becomes a
    // blank and the footnote marker drops out, its definition going to the end. List markers go,
    // and the table's divider row is dropped while its cells are split by tabs.
    QTest::newRow("markdown")
        << QByteArray("---\ntitle: \"Notes\"\nauthor: Fay\nlang: it\n---\n\n# Uno\n\nPrima "
                      "riga\ncontinua[^a].\n\n- a\n- b\n\n## Due\n\n| x | y |\n|---|---|\n| 1 | 2 "
                      "|\n\n[^a]: Nota.\n")
        << "notes.md"
        << "Uno\n\nPrima riga continua.\n\na\nb\n\nDue\n\nx\ty\n1\t2\n\nNota."
        << QStringList{"1 Uno@Uno\n\nPrima r", "2 Due@Due\n\nx\ty\n1\t2"}
        << QStringList{"Notes", "Fay", "it"};

    // Plain text is returned byte for byte, with CR LF and double blanks kept, and has no chapters
    // or metadata.
    QTest::newRow("text stays as it is")
        << QByteArray("# not a heading\r\n\r\nsecond  line") << "a.txt"
        << "# not a heading\r\n\r\nsecond  line" << QStringList() << QStringList{"", "", ""};
}

void TestBookReaders::readAloud()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QStringList, chapters);
    QFETCH(QStringList, metadata);
    const ImportResult result = read(bytes, name);
    // When the import fails, the message shown is the English one for that failure.
    QVERIFY2(!result.error.failed(), qPrintable(EnglishMessage(name, result.error)));
    QCOMPARE(result.book.text, text);
    QCOMPARE(chapterList(result.book), chapters);
    QCOMPARE((QStringList{result.book.title, result.book.author, result.book.language}), metadata);
}

void TestBookReaders::epubChaptersFollowItsTableOfContents()
{
    // The navigation document names a heading in the middle of a page, and a section below
    // it; the NCX beside it is ignored. A page before the first entry is front matter.
    const QByteArray nav =
        Xhtml("<nav epub:type=\"landmarks\"><ol><li><a href=\"b.xhtml\">Start</a></li></ol></nav>"
              "<nav epub:type=\"toc\"><ol><li><a href=\"b.xhtml#c1\">First</a><ol><li>"
              "<a href=\"b.xhtml#s%201\">Section</a><ol><li><a href=\"b.xhtml#deep\">Deep</a>"
              "</li></ol></li></ol></li><li><a href=\"c%20d.xhtml\">Second</a></li></ol></nav>");
    const QByteArray ncx = "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
                           "<navPoint><navLabel><text>Wrong</text></navLabel>"
                           "<content src=\"a.xhtml\"/></navPoint></navMap></ncx>";
    const QByteArray epub =
        Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>Cover text.</p>")},
              {QStringLiteral("b.xhtml"),
               Xhtml("<p>Intro.</p><div id=\"c1\"><h2>First</h2></div><p>Body.</p>"
                     "<h3 id=\"s 1\">Section</h3><p id=\"deep\">More.</p>")},
              {QStringLiteral("c d.xhtml"), Xhtml("<p>Second body.</p>")}},
             nav, "<dc:title>T</dc:title>", ncx);
    const ImportResult result = read(epub);
    QVERIFY(!result.error.failed());
    // The chapter "First" starts at the div carrying id c1. Cover text in a.xhtml gets no chapter,
    // and the third-level entry Deep yields none either.
    QCOMPARE(chapterList(result.book),
             (QStringList{"1 First@First\n\nBody.", "2 Section@Section\n\nMor",
                          "1 Second@Second body."}));

    // Without a navigation document, the NCX.
    const QByteArray epub2 = Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>One.</p>")},
                                   {QStringLiteral("b.xhtml"), Xhtml("<p>Two.</p>")}},
                                  {}, {},
                                  "<ncx><navMap><navPoint><navLabel><text>Chapter "
                                  "B</text></navLabel><content src=\"b.xhtml\"/>"
                                  "</navPoint></navMap></ncx>");
    // The NCX is used only when there is no navigation document.
    QCOMPARE(chapterList(read(epub2).book), QStringList{"1 Chapter B@Two."});
}

void TestBookReaders::epubPageThatIsNoXmlIsStillRead()
{
    // An HTML page with unclosed tags and an entity XML does not know: Qt's HTML reader
    // takes it, and nothing of the part read before the fault is left twice.
    const QByteArray epub =
        Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>Fine.</p>")},
              {QStringLiteral("b.xhtml"), "<html><body><p>Half<p>Caf&eacute; &hearts; ok<br>"
                                          "</body></html>"}},
             {}, {});
    const ImportResult result = read(epub);
    QVERIFY(!result.error.failed());
    // &eacute; and &hearts; are decoded, the unclosed <p> starts a new paragraph, and "Fine." from
    // the page before appears once.
    QCOMPARE(result.book.text, QStringLiteral("Fine.\n\nHalf\n\nCafé ♥ ok"));
}

void TestBookReaders::fictionBookInItsOwnEncoding()
{
    const QByteArray cyrillic = "\xC2\xEE\xE9\xED\xE0"; // "Война" in Windows-1251
    const QByteArray fb2 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<FictionBook "
                           "xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\"><body><section>"
                           "<p>" +
                           cyrillic + "</p></section></body></FictionBook>";
    const ImportResult result = read(fb2);
    QVERIFY(!result.error.failed());
    // The encoding declared in the XML header is honoured.
    QCOMPARE(result.book.text, QStringLiteral("Война"));
}

void TestBookReaders::fileOnDiskMatchesBytes()
{
    // The same book read from a file as from memory (libzip and Poppler open files
    // themselves).
    QTemporaryDir dir;
    const QByteArray epub =
        Epub({{QStringLiteral("a.xhtml"), Xhtml("<h1>A</h1><p>Text.</p>")}}, {}, {});
    const QByteArray pdf = Pdf({PdfPage{{{72, 100, "Hello there."}}}});
    // The .bin names carry no format, so each file's format comes from its content.
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("book.bin"), epub},
                                      std::pair{QStringLiteral("paper.bin"), pdf}}) {
        Write(dir.filePath(name), bytes);
        ImportProgress progress;
        const ImportResult fromFile = ImportBook(dir.filePath(name), progress);
        QVERIFY(!fromFile.error.failed());
        QCOMPARE(fromFile.book.text, read(bytes).book.text);
        QVERIFY(!fromFile.book.text.isEmpty());
        // Reading from a file must finish with the progress at 1000 per mille.
        QCOMPARE(progress.permille(), 1000);
    }
}

void TestBookReaders::desktopEntryOffersEveryKind()
{
    // A file manager offers Parlora for every kind it opens, and for nothing else.
    QStringList types;
    // The expected list holds every format's MIME types, in the order BookFormats gives them.
    for (const BookFormatInfo &format : BookFormats())
        types << format.mimeTypes;
    QFile desktop(QStringLiteral(PARLORA_SOURCE_DIR "/packaging/com.quenlow.Parlora.desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    QStringList listed;
    // The last MimeType= line wins. Empty pieces are skipped, so a trailing ';' adds nothing, and
    // the list must match types in the same order.
    for (const QByteArray &line : desktop.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            listed = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    }
    QCOMPARE(listed, types);
    QFile metainfo(
        QStringLiteral(PARLORA_SOURCE_DIR "/packaging/com.quenlow.Parlora.metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(metainfo.readAll());
    // Each type must appear as its own <mediatype> element in the metainfo file.
    for (const QString &type : types)
        QVERIFY2(xml.contains(QStringLiteral("<mediatype>%1</mediatype>").arg(type)),
                 qPrintable(type));
}

QTEST_MAIN(TestBookReaders)
#include "tst_bookreaders.moc"
