/*
 * Turns a Word document package into a Book. read() follows the package relationships to the main
 * document and reads its styles and footnote and endnote parts before the main document. It then
 * streams the main document through a Walk that feeds a TextBuilder, putting footnotes in where
 * they are referenced and appending endnotes at the end in reference order. Walk keeps a stack of
 * open paragraphs and gets each one's heading level from its own properties and its style's
 * basedOn chain, and the builder's headings become the chapters. Title, author and language come
 * from the core properties, with the language falling back to the styles' document defaults.
 */
#include "books/BookReaders.h"

#include "books/ImportProgress.h"
#include "books/TextBuilder.h"
#include "books/XmlReader.h"
#include "books/ZipArchive.h"

#include <QHash>

namespace
{

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kMc = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");

// outline stays -1 until the style sets an outline level; basedOn is the id of the style it
// inherits from, empty at the top.
struct Style {
    QString name; // lower case
    int outline = -1;
    QString basedOn;
    bool numbered = false;
};

struct Styles {
    QHash<QString, Style> byId;
    QString language;
};

// The parts a part's relationships name, by the last word of their type ("styles",
// "footnotes", "officeDocument").
QHash<QString, QString> relationships(ZipArchive &zip, const QString &part)
{
    // The relationships file sits beside the part in a _rels folder: "word/document.xml" gives
    // "word/_rels/document.xml.rels", and the empty part, meaning the package, gives
    // "_rels/.rels". A missing file gives no targets.
    QHash<QString, QString> targets;
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString rels = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
                         QStringLiteral(".rels");
    ImportError error;
    const auto bytes = zip.read(rels, error);
    if (!bytes)
        return targets;
    XmlReader reader(*bytes);
    while (reader.next()) {
        if (!reader.isStart() || !reader.is(u"Relationship") ||
            reader.attribute(u"TargetMode") == u"External")
            continue;
        const QString type = reader.attribute(u"Type").section(u'/', -1);
        // External targets are skipped, and for each type only the first relationship counts.
        if (!targets.contains(type))
            targets.insert(type, ResolvePartName(part, reader.attribute(u"Target")));
    }
    return targets;
}

Styles readStyles(ZipArchive &zip, const QString &path)
{
    Styles styles;
    ImportError error;
    const auto bytes = path.isEmpty() ? std::nullopt : zip.read(path, error);
    if (!bytes)
        return styles;
    XmlReader reader(*bytes);
    Style *style = nullptr;
    bool defaults = false;
    while (reader.next()) {
        // End tags are handled before the start-tag filter so that leaving a w:style or
        // w:docDefaults clears its state; otherwise a later w:name or w:lang would land on the
        // wrong owner.
        if (reader.isEnd() && reader.is(kW, u"style"))
            style = nullptr;
        else if (reader.isEnd() && reader.is(kW, u"docDefaults"))
            defaults = false;
        if (!reader.isStart())
            continue;
        if (reader.is(kW, u"docDefaults")) {
            defaults = true;
        } else if (reader.is(kW, u"lang") && defaults && styles.language.isEmpty()) {
            styles.language = reader.attribute(kW, u"val");
        } else if (reader.is(kW, u"style")) {
            // operator[] creates the entry, so a style with no name or outline is still known to
            // the basedOn chain.
            style = &styles.byId[reader.attribute(kW, u"styleId")];
        } else if (style && reader.is(kW, u"name")) {
            style->name = reader.attribute(kW, u"val").toLower();
        } else if (style && reader.is(kW, u"basedOn")) {
            style->basedOn = reader.attribute(kW, u"val");
        } else if (style && reader.is(kW, u"outlineLvl")) {
            style->outline = reader.attribute(kW, u"val").toInt();
        } else if (style && reader.is(kW, u"numId")) {
            style->numbered = reader.attribute(kW, u"val") != u"0";
        }
    }
    return styles;
}

struct Paragraph {
    QString style;
    int outline = -1;
    bool numbered = false;
};

// Reads the body of a document, a footnote or an endnote into a builder.
class Walk
{
public:
    Walk(XmlReader &reader, TextBuilder &builder, const Styles &styles)
        : m_reader(reader), m_builder(builder), m_styles(styles)
    {
    }

    // Notes by id, taken up where they are referenced.
    QHash<QString, QStringList> footnotes;
    QHash<QString, QStringList> endnotes;
    QStringList endnoteOrder;

    // Until the end of the element the reader is at (the whole document when at none).
    void run(ImportProgress *progress = nullptr)
    {
        // depth is taken before reading on, so the loop ends at the end tag that closes the
        // element the reader was at; cancelling is checked once every 65536 tokens.
        const int depth = m_reader.depth();
        qint64 tokens = 0;
        while (m_reader.next()) {
            if (progress && (++tokens & 0xFFFF) == 0 && progress->cancelled())
                return;
            if (m_reader.isEnd() && m_reader.depth() < depth)
                break;
            // Character data is text only inside a w:t of a visible run, so whitespace between
            // elements is dropped.
            if (m_reader.isStart())
                start();
            else if (m_reader.isEnd())
                end();
            else if (m_reader.stream().isCharacters() && m_text && !m_hidden)
                m_builder.text(m_reader.stream().text());
        }
    }

private:
    void start()
    {
        // Of markup-compatibility content only the Fallback is skipped, so a Choice's children are
        // read as ordinary content.
        if (m_reader.stream().namespaceUri() == kMc) {
            if (m_reader.name() == u"Fallback")
                m_reader.skipElement(); // the same content again, for older readers
            return;
        }
        if (m_reader.stream().namespaceUri() != kW)
            return;
        const QStringView name = m_reader.name();
        // Deleted and moved-away revisions, field instructions, section properties and tab-stop
        // definitions are skipped whole, with everything inside them.
        if (name == u"del" || name == u"moveFrom" || name == u"delText" || name == u"instrText" ||
            name == u"sectPr" || name == u"tabs") {
            m_reader.skipElement();
        } else if (name == u"p") {
            // Only an outermost paragraph outside a table row closes the previous block; one
            // nested in a text box or in a cell gets a space instead, so its words do not run into
            // the text before it.
            if (m_paragraphs.isEmpty() && !m_table.inRow())
                m_builder.endBlock();
            else
                m_builder.text(u" ");
            m_paragraphs.append(Paragraph());
        } else if (name == u"pPr") {
            m_inProperties = true;
        } else if (name == u"pStyle" && m_inProperties && !m_paragraphs.isEmpty()) {
            m_paragraphs.back().style = m_reader.attribute(kW, u"val");
        } else if (name == u"numId" && m_inProperties && !m_paragraphs.isEmpty()) {
            m_paragraphs.back().numbered = m_reader.attribute(kW, u"val") != u"0";
        } else if (name == u"outlineLvl" && m_inProperties && !m_paragraphs.isEmpty()) {
            m_paragraphs.back().outline = m_reader.attribute(kW, u"val").toInt();
        } else if (name == u"r") {
            // Hiding is per run: each w:r starts visible and a w:vanish outside pPr may hide it; a
            // w:vanish with no val reads as empty and so hides.
            m_hidden = false;
        } else if (name == u"vanish" && !m_inProperties) {
            const QString value = m_reader.attribute(kW, u"val");
            m_hidden = value != u"0" && value != u"false" && value != u"off";
        } else if (name == u"t") {
            m_text = true;
        } else if (name == u"tab" && !m_inProperties && !m_hidden) {
            m_builder.text(u"\t");
        } else if ((name == u"br" || name == u"cr") && !m_inProperties && !m_hidden) {
            const QString type = m_reader.attribute(kW, u"type");
            // Inside a table row, and for page and column breaks, a break is a space; all other
            // breaks become line breaks.
            if (m_table.inRow() || type == u"page" || type == u"column")
                m_builder.text(u" ");
            else
                m_builder.lineBreak();
        } else if (name == u"noBreakHyphen" && !m_hidden) {
            m_builder.text(u"-");
        } else if (name == u"footnoteReference") {
            // A footnote's blocks go into the text right here, and an unknown id adds nothing;
            // endnotes are only listed by id, for read() to append.
            note(footnotes.value(m_reader.attribute(kW, u"id")));
        } else if (name == u"endnoteReference") {
            endnoteOrder << m_reader.attribute(kW, u"id");
        } else if (name == u"tbl") {
            m_table.tableStarts(!m_paragraphs.isEmpty());
        } else if (name == u"tr") {
            m_table.rowStarts();
        } else if (name == u"tc") {
            m_table.cellStarts();
        }
    }

    void end()
    {
        if (m_reader.stream().namespaceUri() != kW)
            return;
        const QStringView name = m_reader.name();
        if (name == u"t") {
            m_text = false;
        } else if (name == u"pPr") {
            m_inProperties = false;
        } else if (name == u"p" && !m_paragraphs.isEmpty()) {
            const Paragraph paragraph = m_paragraphs.takeLast();
            // Popping keeps the stack matched to w:p nesting; only the outermost paragraph outside
            // a row is closed as a block.
            if (m_paragraphs.isEmpty() && !m_table.inRow())
                endParagraph(paragraph);
        } else if (name == u"tr") {
            m_table.rowEnds();
        } else if (name == u"tbl") {
            m_table.tableEnds();
        }
    }

    void endParagraph(const Paragraph &paragraph)
    {
        int level = 0;
        bool numbered = paragraph.numbered;
        int outline = paragraph.outline;
        QString id = paragraph.style;
        // Follows basedOn for at most 32 steps, which also stops a chain that loops. Example: a
        // paragraph styled "Body2", based on a style named "heading 2", gets level 2 on the second
        // step; numbering comes from any style in the chain, the outline level from the nearest
        // that sets one.
        for (int step = 0; step < 32 && !id.isEmpty(); ++step) {
            const auto style = m_styles.byId.constFind(id);
            if (style == m_styles.byId.constEnd())
                break;
            // Only the paragraph's own style, not an inherited one, is checked for a "toc " name.
            if (step == 0 && style->name.startsWith(QStringLiteral("toc "))) {
                m_builder.discardBlock(); // the book's own table of contents is not read
                return;
            }
            numbered = numbered || style->numbered;
            if (outline < 0)
                outline = style->outline;
            if (level == 0 && style->name.startsWith(QStringLiteral("heading ")))
                level = style->name.mid(8).toInt();
            id = style->basedOn;
        }
        // With no heading style, outline levels 0 to 8 give levels 1 to 9; a numbered paragraph
        // that is no heading ends as a line, not a paragraph.
        if (level == 0 && outline >= 0 && outline < 9)
            level = outline + 1;
        m_builder.headingStarts(level);
        if (level > 0)
            m_builder.endBlock(TextBuilder::Kind::Paragraph, level);
        else
            m_builder.endBlock(numbered ? TextBuilder::Kind::Line : TextBuilder::Kind::Paragraph);
    }

    void note(const QStringList &blocks)
    {
        if (blocks.isEmpty())
            return;
        m_builder.beginNote();
        for (const QString &block : blocks) {
            m_builder.text(block);
            m_builder.endBlock();
        }
        m_builder.endNote();
    }

    XmlReader &m_reader;
    TextBuilder &m_builder;
    const Styles &m_styles;
    QList<Paragraph> m_paragraphs; // nested in text boxes
    bool m_inProperties = false;
    bool m_hidden = false;
    bool m_text = false;
    // Built from m_builder, which is declared above it and so is already set.
    TableText m_table{m_builder};
};

// The notes of a footnotes or endnotes part, by id; the separators Word keeps there left out.
QHash<QString, QStringList> readNotes(ZipArchive &zip, const QString &path, const Styles &styles,
                                      ImportError &error)
{
    QHash<QString, QStringList> notes;
    if (path.isEmpty() || !zip.contains(path))
        return notes;
    const auto bytes = zip.read(path, error);
    if (!bytes)
        return notes;
    XmlReader reader(*bytes);
    while (reader.next()) {
        if (!reader.isStart() || !(reader.is(kW, u"footnote") || reader.is(kW, u"endnote")))
            continue;
        const QString id = reader.attribute(kW, u"id");
        const QString type = reader.attribute(kW, u"type");
        // Any type other than normal is skipped, and no type counts as normal.
        if (!type.isEmpty() && type != u"normal") {
            reader.skipElement();
            continue;
        }
        TextBuilder builder;
        // The reader is at the note's start tag, so run() reads only that note; a fresh builder
        // keeps notes apart, and its text is cut at each "\n\n" into the blocks that note() emits.
        Walk(reader, builder, styles).run();
        const QString text = builder.take();
        if (!text.isEmpty())
            notes.insert(id, text.split(QStringLiteral("\n\n")));
    }
    // A parse error replaces any earlier one, and read() then fails the import.
    if (reader.error().failed())
        error = reader.error();
    return notes;
}

void readCore(ZipArchive &zip, const QString &path, Book &book)
{
    ImportError error;
    const auto bytes = path.isEmpty() ? std::nullopt : zip.read(path, error);
    if (!bytes)
        return;
    XmlReader reader(*bytes);
    while (reader.next()) {
        if (!reader.isStart())
            continue;
        // The first title, creator and language win; a failed read only leaves these fields empty.
        if (reader.is(kDc, u"title") && book.title.isEmpty())
            book.title = reader.elementText().simplified();
        else if (reader.is(kDc, u"creator") && book.author.isEmpty())
            book.author = reader.elementText().simplified();
        else if (reader.is(kDc, u"language") && book.language.isEmpty())
            book.language = reader.elementText().simplified();
    }
}

} // namespace

ImportResult DocxReader::read(const BookSource &source, ImportProgress &progress)
{
    ImportError error;
    const std::unique_ptr<ZipArchive> zip = source.openZip(error);
    if (!zip)
        return ImportResult::failure(error);
    // The package relationships name the main document; "word/document.xml" is used when they name
    // none.
    const QHash<QString, QString> package = relationships(*zip, QString());
    const QString main =
        package.value(QStringLiteral("officeDocument"), QStringLiteral("word/document.xml"));
    if (!zip->contains(main))
        return ImportResult::failure(ImportFailure::Damaged, main + QStringLiteral(" is missing"));
    const QHash<QString, QString> parts = relationships(*zip, main);
    // Styles and notes come first so that Walk can resolve styles and put footnotes in where they
    // are referenced. A missing part only leaves its map empty, but a failed read of a notes part
    // fails the import.
    const Styles styles = readStyles(*zip, parts.value(QStringLiteral("styles")));
    QHash<QString, QStringList> footnotes =
        readNotes(*zip, parts.value(QStringLiteral("footnotes")), styles, error);
    QHash<QString, QStringList> endnotes =
        readNotes(*zip, parts.value(QStringLiteral("endnotes")), styles, error);
    if (error.failed())
        return ImportResult::failure(error);
    if (!progress.advance(1, 3))
        return ImportResult::failure(ImportFailure::Cancelled);

    const auto device = zip->open(main, error);
    if (!device)
        return ImportResult::failure(error);
    XmlReader reader(device.get());
    TextBuilder builder;
    Walk walk(reader, builder, styles);
    walk.footnotes = std::move(footnotes);
    walk.run(&progress);
    // run() returns quietly when cancelled, so cancelling is checked again here, before the
    // reader's error.
    if (progress.cancelled())
        return ImportResult::failure(ImportFailure::Cancelled);
    if (reader.error().failed())
        return ImportResult::failure(reader.error());
    // Closes the last paragraph and writes out pending notes before the endnotes; an endnote
    // referenced twice is appended twice, in the order of its references.
    builder.endBlock();
    builder.flushNotes();
    for (const QString &id : std::as_const(walk.endnoteOrder)) {
        for (const QString &block : endnotes.value(id)) {
            builder.text(block);
            builder.endBlock();
        }
    }
    progress.advance(3, 3);

    ImportResult result;
    Book &book = result.book;
    book.format = BookFormat::Docx;
    book.text = builder.take();
    book.chapters = ChaptersOfHeadings(builder.headings());
    readCore(*zip, package.value(QStringLiteral("core-properties")), book);
    if (book.language.isEmpty())
        book.language = styles.language;
    if (book.text.trimmed().isEmpty())
        return ImportResult::failure(ImportFailure::NoText);
    return result;
}
