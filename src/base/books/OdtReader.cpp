/*
 * Reads an OpenDocument text into a Book. OdtReader::read opens the zip, streams content.xml
 * through a Walk, appends the endnotes the walk collected, and then fills title, author and
 * language from meta.xml. Walk matches each token by namespace URI and local name. Paragraphs and
 * headings inside office:text become blocks with heading levels, lists become groups, and table
 * structure goes to a TableText. A nested loop reads each note body and sends it to the builder's
 * footnotes or to the endnotes list. Counters for the open body, paragraphs, list items and lists
 * carry the state between start() and end().
 */
#include "books/BookReaders.h"

#include "books/ImportLimits.h"
#include "books/ImportProgress.h"
#include "books/TextBuilder.h"
#include "books/XmlReader.h"
#include "books/ZipArchive.h"

namespace
{

// Tokens are compared by namespace URI, so whatever prefixes a file binds do not matter.
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kSvg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString kMeta = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");

// Index elements are skipped whole at their start and give no text.
bool isIndex(QStringView name)
{
    return name == u"table-of-content" || name == u"alphabetical-index" ||
           name == u"bibliography" || name == u"illustration-index" || name == u"table-index" ||
           name == u"user-index" || name == u"object-index";
}

class Walk
{
public:
    Walk(XmlReader &reader, TextBuilder &builder, ImportProgress &progress)
        : m_reader(reader), m_builder(builder), m_progress(progress)
    {
    }

    void run()
    {
        qint64 tokens = 0;
        while (m_reader.next()) {
            // Checks for cancellation once every 65536 tokens.
            if ((++tokens & 0xFFFF) == 0 && m_progress.cancelled())
                return;
            if (m_reader.isStart())
                start();
            else if (m_reader.isEnd())
                end();
            else if (m_reader.stream().isCharacters() && m_paragraphs > 0)
                m_builder.text(m_reader.stream().text());
        }
        m_builder.endBlock();
        m_builder.flushNotes();
    }

    // Paragraph texts of the endnotes, in document order. read() appends them after the body once
    // run() returns.
    QStringList endnotes;

private:
    bool inBody() const { return m_body > 0; }

    void start()
    {
        const QString uri = m_reader.stream().namespaceUri().toString();
        const QStringView name = m_reader.name();
        // In the office namespace, only office:text matters (it opens the body) and annotations
        // are skipped whole. Every other office element is passed over, with its children handled
        // on their own tokens.
        if (uri == kOffice) {
            if (name == u"text")
                ++m_body;
            else if (name == u"annotation")
                m_reader.skipElement();
            return;
        }
        // Titles and descriptions of drawn objects are skipped, so they do not enter the text.
        if (uri == kSvg && (name == u"title" || name == u"desc")) {
            m_reader.skipElement();
            return;
        }
        // Text elements outside office:text, such as those in styles, are ignored.
        if (!inBody())
            return;
        if (uri == kText) {
            if (name == u"p" || name == u"h") {
                // Only the outermost paragraph outside a table row opens a block. A nested
                // paragraph, as in a frame, or any paragraph in a row is joined to the open text
                // by a space.
                if (m_paragraphs++ == 0 && !m_table.inRow())
                    m_builder.endBlock();
                else
                    m_builder.text(u" ");
                // The level is taken from the outermost paragraph only. A heading with no or a
                // non-numeric outline-level parses as 0 and becomes 1; "12" becomes 10.
                if (name == u"h" && m_paragraphs == 1)
                    m_level =
                        std::clamp(m_reader.attribute(kText, u"outline-level").toInt(), 1, 10);
                else if (m_paragraphs == 1)
                    m_level = 0;
            } else if (name == u"s") {
                // For example, c="3" gives three spaces, a missing c gives one, and c="100000"
                // gives kMaxRepeat.
                const int count = std::clamp(m_reader.attribute(kText, u"c").toInt(), 1,
                                             ImportLimits::kMaxRepeat);
                m_builder.text(QString(count, u' '));
            } else if (name == u"tab") {
                m_builder.text(u"\t");
            } else if (name == u"line-break") {
                if (m_table.inRow())
                    m_builder.text(u" ");
                else
                    m_builder.lineBreak();
            } else if (name == u"list-item" || name == u"list-header") {
                ++m_items;
            } else if (name == u"list") {
                ++m_lists;
            } else if (name == u"note") {
                // Footnote or endnote, remembered for the note-body that follows.
                m_endnote = m_reader.attribute(kText, u"note-class") == u"endnote";
            } else if (name == u"note-citation" || name == u"tracked-changes" ||
                       name == u"ruby-text" || isIndex(name) || name.endsWith(u"-decls")) {
                m_reader.skipElement();
            } else if (name == u"note-body") {
                note();
            }
        } else if (uri == kTable) {
            if (name == u"table") {
                // Tells the table whether it opens inside a paragraph.
                m_table.tableStarts(m_paragraphs > 0);
            } else if (name == u"table-row") {
                m_table.rowStarts(repeat(u"number-rows-repeated"));
            } else if (name == u"table-cell") {
                m_table.cellStarts(repeat(u"number-columns-repeated"));
            } else if (name == u"covered-table-cell") {
                m_reader.skipElement();
            }
        }
    }

    void end()
    {
        const QString uri = m_reader.stream().namespaceUri().toString();
        const QStringView name = m_reader.name();
        // Leaving office:text ends the body, and later tokens are ignored again.
        if (uri == kOffice && name == u"text") {
            --m_body;
            return;
        }
        if (!inBody())
            return;
        if (uri == kText) {
            if ((name == u"p" || name == u"h") && m_paragraphs > 0) {
                // Only the close of the outermost paragraph outside a table row emits a block. A
                // heading gets its level; a plain paragraph inside a list item becomes a Line.
                if (--m_paragraphs > 0 || m_table.inRow())
                    return;
                m_builder.headingStarts(m_level);
                if (m_level > 0)
                    m_builder.endBlock(TextBuilder::Kind::Paragraph, m_level);
                else
                    m_builder.endBlock(m_items > 0 ? TextBuilder::Kind::Line
                                                   : TextBuilder::Kind::Paragraph);
            } else if ((name == u"list-item" || name == u"list-header") && m_items > 0) {
                --m_items;
            } else if (name == u"list" && m_lists > 0) {
                // Only the outermost list's end closes the group, and not inside a table row.
                if (--m_lists == 0 && !m_table.inRow())
                    m_builder.endGroup();
            }
        } else if (uri == kTable) {
            if (name == u"table-cell")
                m_table.cellEnds();
            else if (name == u"table-row")
                m_table.rowEnds();
            else if (name == u"table")
                m_table.tableEnds();
        }
    }

    // The value of a repeat attribute in the table namespace, from 1 to kMaxRepeat: missing gives
    // 1, "1000" gives 64.
    int repeat(QStringView attribute) const
    {
        return std::clamp(m_reader.attribute(kTable, attribute).toInt(), 1,
                          ImportLimits::kMaxRepeat);
    }

    // The body of a note, which stands in the middle of a paragraph: its paragraphs go to
    // the chapter's notes (footnotes) or the end of the document (endnotes).
    void note()
    {
        // The loop ends at the first end token below this depth, the note-body's own end, so the
        // main walk resumes after it.
        const int depth = m_reader.depth();
        TextBuilder body;
        int paragraphs = 0;
        while (m_reader.next()) {
            if (m_reader.isEnd() && m_reader.depth() < depth)
                break;
            const bool text = m_reader.stream().namespaceUri() == kText;
            // A note is collected in its own builder, so its text never reaches the running
            // paragraph.
            if (m_reader.isStart() && text && (m_reader.is(u"p") || m_reader.is(u"h"))) {
                ++paragraphs;
            } else if (m_reader.isEnd() && text && (m_reader.is(u"p") || m_reader.is(u"h"))) {
                // Each outermost paragraph of the note ends one block of the note's builder.
                if (--paragraphs == 0)
                    body.endBlock();
            } else if (m_reader.isStart() && text && m_reader.is(u"s")) {
                // Each text:s gives a single space here, whatever its c attribute.
                body.text(u" ");
            } else if (m_reader.isStart() && text && m_reader.is(u"note-citation")) {
                m_reader.skipElement();
            } else if (m_reader.stream().isCharacters()) {
                body.text(m_reader.stream().text());
            }
        }
        const QString text = body.take();
        if (text.isEmpty())
            return;
        if (m_endnote) {
            // Split back into the note's paragraphs at the blank lines between them.
            endnotes << text.split(QStringLiteral("\n\n"));
            return;
        }
        // A footnote's paragraphs go to the builder between beginNote and endNote, each as its own
        // block.
        m_builder.beginNote();
        for (const QString &block : text.split(QStringLiteral("\n\n"))) {
            m_builder.text(block);
            m_builder.endBlock();
        }
        m_builder.endNote();
    }

    XmlReader &m_reader;
    TextBuilder &m_builder;
    ImportProgress &m_progress;
    int m_body = 0;
    // Paragraph nesting count used by start() and end().
    int m_paragraphs = 0; // open, nested in frames
    int m_level = 0;      // of the outermost open paragraph, 0 when it is no heading
    int m_items = 0;
    int m_lists = 0;
    // Declared after m_builder, so the reference it is given is already initialised.
    TableText m_table{m_builder};
    bool m_endnote = false;
};

void readMeta(ZipArchive &zip, Book &book)
{
    const QString path = QStringLiteral("meta.xml");
    ImportError error;
    // A missing meta.xml, or one that cannot be read, leaves the book's fields as they are.
    const auto bytes = zip.contains(path) ? zip.read(path, error) : std::nullopt;
    if (!bytes)
        return;
    XmlReader reader(*bytes);
    QString initialCreator;
    while (reader.next()) {
        if (!reader.isStart())
            continue;
        // The first value of each field is kept. meta:initial-creator is used only when no
        // dc:creator gave an author.
        if (reader.is(kDc, u"title") && book.title.isEmpty())
            book.title = reader.elementText().simplified();
        else if (reader.is(kDc, u"creator") && book.author.isEmpty())
            book.author = reader.elementText().simplified();
        else if (reader.is(kMeta, u"initial-creator") && initialCreator.isEmpty())
            initialCreator = reader.elementText().simplified();
        else if (reader.is(kDc, u"language") && book.language.isEmpty())
            book.language = reader.elementText().simplified();
    }
    if (book.author.isEmpty())
        book.author = initialCreator;
}

} // namespace

ImportResult OdtReader::read(const BookSource &source, ImportProgress &progress)
{
    ImportError error;
    const std::unique_ptr<ZipArchive> zip = source.openZip(error);
    if (!zip)
        return ImportResult::failure(error);
    const QString content = QStringLiteral("content.xml");
    // Without content.xml the archive is Damaged, and the detail names the missing part.
    if (!zip->contains(content))
        return ImportResult::failure(ImportFailure::Damaged,
                                     content + QStringLiteral(" is missing"));
    const auto device = zip->open(content, error);
    if (!device)
        return ImportResult::failure(error);
    progress.advance(0, 1);
    // content.xml is parsed as a stream from the zip, not read whole into memory.
    XmlReader reader(device.get());
    TextBuilder builder;
    Walk walk(reader, builder, progress);
    walk.run();
    if (progress.cancelled())
        return ImportResult::failure(ImportFailure::Cancelled);
    if (reader.error().failed())
        return ImportResult::failure(reader.error());
    // Endnotes follow the whole body, each paragraph a block of its own.
    for (const QString &block : std::as_const(walk.endnotes)) {
        builder.text(block);
        builder.endBlock();
    }
    progress.advance(1, 1);

    ImportResult result;
    Book &book = result.book;
    book.format = BookFormat::Odt;
    book.text = builder.take();
    book.chapters = ChaptersOfHeadings(builder.headings());
    // Runs after the text is built, and fills only fields that are still empty.
    readMeta(*zip, book);
    // A document that is empty or only whitespace fails as NoText.
    if (book.text.trimmed().isEmpty())
        return ImportResult::failure(ImportFailure::NoText);
    return result;
}
