/*
 * Reads an FB2 book, either plain or packed in a zip, into a Book. Fb2Reader::read gets the XML
 * bytes and passes them to readFictionBook, which runs a Walk over the XML tokens. Walk sends
 * paragraph text, block and group breaks and heading levels into a TextBuilder, and fills title,
 * author and language from the description element. start() raises counters for open bodies,
 * sections, titles, text elements and table rows, and end() lowers them; these counters decide
 * what becomes a block. After the walk, the builder's text and headings become the book's text and
 * chapters, unless the walk was cancelled, the XML failed or the text is empty.
 */
#include "books/BookReaders.h"

#include "books/ImportProgress.h"
#include "books/TextBuilder.h"
#include "books/XmlReader.h"
#include "books/ZipArchive.h"

namespace
{

// Holds only references, so the reader, builder, book and progress must outlive run().
class Walk
{
public:
    Walk(XmlReader &reader, TextBuilder &builder, Book &book, ImportProgress &progress)
        : m_reader(reader), m_builder(builder), m_book(book), m_progress(progress)
    {
    }

    void run()
    {
        qint64 tokens = 0;
        while (m_reader.next()) {
            // Checks for cancellation once every 16384 tokens (when the low 14 bits are zero). A
            // cancelled walk returns without ending its last block, and readFictionBook then
            // reports Cancelled.
            if ((++tokens & 0x3FFF) == 0 && m_progress.cancelled())
                return;
            if (m_reader.isStart())
                start();
            else if (m_reader.isEnd())
                end();
            else if (m_reader.stream().isCharacters() && m_inText > 0)
                m_builder.text(m_reader.stream().text());
        }
        // Ends the last block, which no closing tag has ended yet.
        m_builder.endBlock();
    }

private:
    void start()
    {
        const QStringView name = m_reader.name();
        if (name == u"description") {
            // Reads and consumes the whole description element itself, so its children never reach
            // start() or end().
            description();
        } else if (name == u"binary" || name == u"image" || name == u"stylesheet") {
            m_reader.skipElement();
        } else if (name == u"a" && m_reader.attribute(u"type") == u"note") {
            // The note's link is skipped whole, so its number does not land in the running text.
            m_reader.skipElement(); // the mark of a note
        } else if (name == u"body") {
            ++m_bodies;
            const QString bodyName = m_reader.attribute(u"name");
            // Marks a notes body: only a second or later body that has a name attribute. For
            // example, body, then body name="notes", gives false and then true.
            m_notes = m_bodies > 1 && !bodyName.isEmpty();
            // Section depth counts from each body, so titleLevel starts again at 0.
            m_sections = 0;
            m_builder.endBlock();
            m_builder.endGroup();
        } else if (name == u"section") {
            ++m_sections;
        } else if (name == u"poem" || name == u"epigraph" || name == u"cite" ||
                   name == u"annotation") {
            ++m_inner;
        } else if (name == u"title") {
            m_builder.endBlock();
            ++m_title;
        } else if (name == u"p" || name == u"subtitle" || name == u"text-author" || name == u"v") {
            // The outermost text element outside titles and rows opens a fresh block. Inside a
            // title or a row, each element is preceded by a space, so several p elements join into
            // one heading or row block.
            if (m_inText++ == 0 && m_rows == 0 && m_title == 0)
                m_builder.endBlock();
            else if (m_title > 0 || m_rows > 0)
                m_builder.text(u" ");
        } else if (name == u"stanza") {
            m_builder.endBlock();
            m_builder.endGroup();
        } else if (name == u"empty-line") {
            m_builder.endBlock();
            m_builder.endGroup();
        } else if (name == u"tr") {
            m_builder.endBlock();
            // While m_rows > 0, the p elements of cells join into the row's single block, which
            // end() ends as one Line.
            ++m_rows;
            m_firstCell = true;
        } else if (name == u"td" || name == u"th") {
            // Puts a break between cells but not before the first cell of a row.
            if (!m_firstCell)
                m_builder.cellBreak();
            m_firstCell = false;
            // Cells count as text themselves, so their characters are kept even without a p
            // inside; lowered again on their end.
            ++m_inText;
        }
    }

    void end()
    {
        const QStringView name = m_reader.name();
        if (name == u"section") {
            --m_sections;
        } else if (name == u"poem" || name == u"epigraph" || name == u"cite" ||
                   name == u"annotation") {
            --m_inner;
        } else if (name == u"title" && m_title > 0) {
            // Only the outermost title's end emits the heading, with the level titleLevel gives at
            // that moment.
            if (--m_title == 0)
                m_builder.endBlock(TextBuilder::Kind::Paragraph, titleLevel());
        } else if (name == u"p" || name == u"subtitle" || name == u"text-author" || name == u"v") {
            // Closing the outermost text element outside rows and titles ends its block: a verse
            // line v becomes a Line, anything else a Paragraph.
            if (--m_inText == 0 && m_rows == 0 && m_title == 0)
                m_builder.endBlock(name == u"v" ? TextBuilder::Kind::Line
                                                : TextBuilder::Kind::Paragraph);
        } else if (name == u"stanza") {
            m_builder.endGroup();
        } else if (name == u"td" || name == u"th") {
            --m_inText;
        } else if (name == u"tr" && m_rows > 0) {
            --m_rows;
            m_builder.endBlock(TextBuilder::Kind::Line);
        } else if (name == u"table") {
            m_builder.endGroup();
        }
    }

    // Sections of the main body are chapters (and their sections); of the notes, only the
    // title of the whole.
    int titleLevel() const
    {
        if (m_inner > 0)
            return 0; // of a poem, an epigraph
        // For example, the notes body's own title (no open section) is level 1, and each note's
        // section title is 0.
        if (m_notes)
            return m_sections == 0 ? 1 : 0;
        // For example, the title of a top-level section is 1 and the title of a section inside it
        // is 2.
        return m_sections;
    }

    void description()
    {
        // The loop stops at the first end token below this depth, which closes the description.
        const int depth = m_reader.depth();
        bool titleInfo = false;
        bool author = false;
        QStringList names;
        while (m_reader.next()) {
            if (m_reader.isEnd() && m_reader.depth() < depth)
                return;
            const QStringView name = m_reader.name();
            if (m_reader.isEnd() && name == u"title-info")
                titleInfo = false;
            // At an author's end, its parts are joined with spaces ("Leo" and "Tolstoy" give "Leo
            // Tolstoy"). The first author with a non-empty name is kept.
            if (m_reader.isEnd() && name == u"author" && author) {
                author = false;
                if (m_book.author.isEmpty())
                    m_book.author = names.join(u' ');
                names.clear();
            }
            if (!m_reader.isStart())
                continue;
            if (name == u"title-info") {
                titleInfo = true;
            } else if (!titleInfo) {
                continue;
            } else if (name == u"book-title" && m_book.title.isEmpty()) {
                m_book.title = m_reader.elementText().simplified();
            } else if (name == u"lang" && m_book.language.isEmpty()) {
                m_book.language = m_reader.elementText().simplified();
            } else if (name == u"author") {
                author = true;
            } else if (author && (name == u"first-name" || name == u"middle-name" ||
                                  name == u"last-name" || name == u"nickname")) {
                const QString part = m_reader.elementText().simplified();
                // A nickname is kept only when no name part has come before it within this author.
                if (!part.isEmpty() && (name != u"nickname" || names.isEmpty()))
                    names << part;
            }
        }
    }

    XmlReader &m_reader;
    TextBuilder &m_builder;
    Book &m_book;
    ImportProgress &m_progress;
    // Nesting counters: start() raises them and end() lowers them for the same element names.
    int m_bodies = 0;
    bool m_notes = false;
    int m_sections = 0;
    int m_inner = 0;
    int m_title = 0;
    int m_inText = 0;
    int m_rows = 0;
    bool m_firstCell = false;
};

ImportResult readFictionBook(const QByteArray &bytes, ImportProgress &progress)
{
    ImportResult result;
    Book &book = result.book;
    book.format = BookFormat::Fb2;
    XmlReader reader(bytes);
    TextBuilder builder;
    // Reported as a single step, started here and finished at 188.
    progress.advance(0, 1);
    Walk(reader, builder, book, progress).run();
    // Cancellation is checked first, because a cancelled walk leaves half a text and no XML error.
    if (progress.cancelled())
        return ImportResult::failure(ImportFailure::Cancelled);
    if (reader.error().failed())
        return ImportResult::failure(reader.error());
    progress.advance(1, 1);
    book.text = builder.take();
    book.chapters = ChaptersOfHeadings(builder.headings());
    // A book that is empty or only whitespace fails as NoText.
    if (book.text.trimmed().isEmpty())
        return ImportResult::failure(ImportFailure::NoText);
    return result;
}

} // namespace

ImportResult Fb2Reader::read(const BookSource &source, ImportProgress &progress)
{
    ImportError error;
    std::optional<QByteArray> bytes = source.readAll(error);
    if (!bytes)
        return ImportResult::failure(error);
    // Bytes that do not begin with "PK", the start of a zip's local header, are parsed as FB2 XML
    // directly.
    if (!bytes->startsWith("PK"))
        return readFictionBook(*bytes, progress);
    // Zipped: the book inside.
    const BookSource zipped = BookSource::bytes(std::move(*bytes), source.name());
    const std::unique_ptr<ZipArchive> zip = zipped.openZip(error);
    if (!zip)
        return ImportResult::failure(error);
    // Takes the first entry, in archive order, whose name ends in ".fb2" in any case. A read error
    // on it fails the import without trying later entries.
    for (const QString &name : zip->names()) {
        if (!name.endsWith(QStringLiteral(".fb2"), Qt::CaseInsensitive))
            continue;
        const auto inner = zip->read(name, error);
        if (!inner)
            return ImportResult::failure(error);
        return readFictionBook(*inner, progress);
    }
    // A zip with no ".fb2" entry is NotADocument.
    return ImportResult::failure(ImportFailure::NotADocument);
}
