/*
 * Reads an XHTML page through XmlReader and feeds its text to TextBuilder as blocks. Walk::run
 * pulls events in order: start pushes an Open entry for each element it keeps, and end pops one
 * and lets close act on its role, so m_open must mirror the reader's nesting. Counters for list
 * items, lists, tables, rows and pre decide how blocks break. Inside a table row every boundary
 * becomes a space, and list items end as lines. Notes go to the builder's note pile, note
 * references and non-text elements are skipped whole, and ids become anchors prefixed with the
 * page's key.
 */
#include "books/XhtmlWalker.h"

#include "books/TextBuilder.h"
#include "books/XmlReader.h"

#include <QList>
#include <QRegularExpression>

namespace
{

const QString kOps = QStringLiteral("http://www.idpf.org/2007/ops");

enum class Role { Inline, Block, Heading, ListItem, List, Table, Row, Cell, Pre, Note, Break };

// Pushed for each element start that start keeps, so end pops the matching entry; elements read to
// their end by readHead or inlineText push nothing.
struct Open {
    Role role;
    int level = 0;
    bool link = false; // an <a href>
};

bool isOneOf(QStringView name, std::initializer_list<QStringView> names)
{
    for (const QStringView candidate : names) {
        // The comparison ignores case, so <P> and <p> map alike.
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isSkipped(QStringView name)
{
    return isOneOf(name, {u"script", u"style", u"template", u"svg", u"math", u"object", u"iframe",
                          u"rt", u"rp", u"noscript", u"select", u"button", u"img", u"audio",
                          u"video", u"canvas"});
}

Role roleOf(QStringView name, int &level)
{
    // Matches h1 to h6 in either case: "H3" gives Heading with level 3.
    if (name.size() == 2 && (name[0] == u'h' || name[0] == u'H') && name[1] >= u'1' &&
        name[1] <= u'6') {
        level = name[1].unicode() - u'0';
        return Role::Heading;
    }
    if (isOneOf(name, {u"li", u"dt", u"dd"}))
        return Role::ListItem;
    if (isOneOf(name, {u"ul", u"ol", u"dl", u"menu"}))
        return Role::List;
    if (isOneOf(name, {u"table"}))
        return Role::Table;
    if (isOneOf(name, {u"tr"}))
        return Role::Row;
    if (isOneOf(name, {u"td", u"th"}))
        return Role::Cell;
    if (isOneOf(name, {u"pre"}))
        return Role::Pre;
    if (isOneOf(name, {u"br"}))
        return Role::Break;
    if (isOneOf(name,
                {u"p",       u"div",     u"blockquote", u"section", u"article",  u"header",
                 u"footer",  u"nav",     u"main",       u"aside",   u"figure",   u"figcaption",
                 u"caption", u"address", u"center",     u"thead",   u"tbody",    u"tfoot",
                 u"body",    u"html",    u"details",    u"summary", u"fieldset", u"legend",
                 u"form",    u"dialog",  u"hgroup",     u"hr"}))
        return Role::Block;
    // Any element not listed, such as span or a, is inline and ends no block.
    return Role::Inline;
}

bool hasToken(const QString &list, std::initializer_list<QStringView> tokens)
{
    // Splits a space-separated token list; any one listed token is enough for a match.
    for (const QStringView word : QStringView(list).split(u' ', Qt::SkipEmptyParts)) {
        if (isOneOf(word, tokens))
            return true;
    }
    return false;
}

// The semantic types an element carries: EPUB's epub:type and ARIA's role.
QString typesOf(const XmlReader &reader)
{
    // The space keeps the two attribute values apart, so hasToken sees their tokens separately.
    return reader.attribute(kOps, u"type") + u' ' + reader.attribute(u"role");
}

bool isNote(const QString &types)
{
    return hasToken(types, {u"footnote", u"endnote", u"rearnote", u"note", u"footnotes",
                            u"endnotes", u"rearnotes", u"doc-footnote", u"doc-endnote",
                            u"doc-endnotes", u"doc-footnotes"});
}

// A note's mark in the text, and the link back from the note to it.
bool isNoteReference(const QString &types)
{
    return hasToken(types, {u"noteref", u"doc-noteref", u"backlink", u"doc-backlink"});
}

// A short mark that stands for a note: "1", "[12]", "*", "†", "a", "iv".
bool isNoteMark(const QString &text)
{
    static const QRegularExpression mark(
        QStringLiteral(R"(^\s*[\[\(]?(\d{1,3}|[*†‡§¶]{1,3}|[a-z]|[ivxlc]{1,5})[\]\)]?\s*$)"));
    return mark.match(text).hasMatch();
}

bool isHidden(const XmlReader &reader)
{
    // Either a hidden attribute with any value, or an inline style containing display:none; spaces
    // are removed first, so "display: none" counts too.
    if (reader.stream().attributes().hasAttribute(QStringLiteral("hidden")))
        return true;
    QString style = reader.attribute(u"style");
    style.remove(u' ');
    return style.contains(QStringLiteral("display:none"), Qt::CaseInsensitive);
}

// The text of the current element (the reader then at its end), and whether a link was in it.
QString inlineText(XmlReader &reader, bool &link)
{
    QString text;
    // Reads until the first end event whose depth is below the depth at entry; nested markup
    // contributes only its character text.
    const int depth = reader.depth();
    while (reader.next()) {
        if (reader.stream().isCharacters())
            text += reader.stream().text();
        else if (reader.isStart() && reader.is(u"a") && !reader.attribute(u"href").isEmpty())
            link = true;
        else if (reader.isEnd() && reader.depth() < depth)
            break;
    }
    return text;
}

void readHead(XmlReader &reader, PageInfo *info)
{
    const int depth = reader.depth();
    while (reader.next()) {
        if (reader.isEnd() && reader.depth() < depth)
            return;
        if (!reader.isStart())
            continue;
        if (reader.is(u"title")) {
            const QString title = reader.elementText().simplified();
            // Fields that are already filled are not overwritten, so the first value met wins.
            if (info && info->title.isEmpty())
                info->title = title;
        } else if (reader.is(u"meta") && info) {
            // Meta names match without regard to case; author and dc.creator both fill the author.
            const QString name = reader.attribute(u"name").toLower();
            const QString content = reader.attribute(u"content").simplified();
            if ((name == u"author" || name == u"dc.creator") && info->author.isEmpty())
                info->author = content;
            else if (name == u"dc.language" && info->language.isEmpty())
                info->language = content;
        }
    }
}

class Walk
{
public:
    Walk(XmlReader &reader, TextBuilder &builder, const QString &prefix, PageInfo *info)
        : m_reader(reader), m_builder(builder), m_prefix(prefix), m_info(info)
    {
    }

    void run()
    {
        m_builder.endGroup();
        // The page's own key becomes an anchor to its first block, so a reference to the page
        // without a fragment resolves.
        m_builder.anchor(m_prefix);
        while (m_reader.next()) {
            if (m_reader.isStart())
                start();
            else if (m_reader.isEnd())
                end();
            else if (m_reader.stream().isCharacters())
                characters(m_reader.stream().text());
        }
        // Elements still open when input ends are closed innermost first, which also ends any open
        // note.
        while (!m_open.isEmpty())
            close(m_open.takeLast());
        // The last block ends as a line if the walk is still inside a list item.
        m_builder.endBlock(kind());
    }

private:
    TextBuilder::Kind kind() const
    {
        return m_items > 0 ? TextBuilder::Kind::Line : TextBuilder::Kind::Paragraph;
    }
    // Ends the block before a block element, unless inside a table row, where blocks are
    // only spaces.
    void blockBoundary()
    {
        // Inside a row, blocks become spaces, so a cell's paragraphs stay on the row's line.
        if (m_rows > 0)
            m_builder.text(u" ");
        else
            m_builder.endBlock(kind());
    }

    void characters(QStringView text)
    {
        // Preformatted text keeps its line breaks only outside table rows; inside a row it
        // collapses like any other text.
        if (m_pre > 0 && m_rows == 0)
            m_builder.preformatted(text);
        else
            m_builder.text(text);
    }

    void start()
    {
        const QStringView name = m_reader.name();
        const QString id = m_reader.attribute(u"id");
        // Every id, and the name of an <a>, is offered as an anchor keyed prefix#id; TextBuilder
        // keeps only the keys asked for.
        if (!id.isEmpty())
            m_builder.anchor(m_prefix + u'#' + id);
        if (isOneOf(name, {u"a"})) {
            const QString anchorName = m_reader.attribute(u"name");
            if (!anchorName.isEmpty())
                m_builder.anchor(m_prefix + u'#' + anchorName);
        }
        // head is consumed whole by readHead, so it pushes no Open entry.
        if (isOneOf(name, {u"head"})) {
            readHead(m_reader, m_info);
            return;
        }
        if (isOneOf(name, {u"html"}) && m_info && m_info->language.isEmpty()) {
            // The XML-namespace lang attribute wins over a plain lang; either one only fills an
            // empty language.
            m_info->language =
                m_reader.attribute(QStringLiteral("http://www.w3.org/XML/1998/namespace"), u"lang");
            if (m_info->language.isEmpty())
                m_info->language = m_reader.attribute(u"lang");
        }
        const QString types = typesOf(m_reader);
        // References are checked before notes, so an element typed both ways is dropped as a
        // reference.
        if (isNoteReference(types)) {
            m_reader.skipElement();
            return;
        }
        if (isNote(types)) {
            // Notes are checked before the skip list and hidden test, so a note element marked
            // hidden still reaches the note pile.
            m_builder.beginNote();
            m_open.append({Role::Note});
            return;
        }
        if (isSkipped(name) || isHidden(m_reader)) {
            m_reader.skipElement();
            return;
        }
        if (isOneOf(name, {u"sup"})) {
            // A mark that leads to a note is no part of the sentence.
            bool link = !m_open.isEmpty() && m_open.back().link;
            const QString text = inlineText(m_reader, link);
            if (!(link && isNoteMark(text)))
                m_builder.text(text);
            return;
        }
        int level = 0;
        const Role role = roleOf(name, level);
        switch (role) {
        case Role::Inline:
            break;
        case Role::Break:
            // A <br> inside a row becomes a space, so the row stays one line.
            if (m_rows > 0)
                m_builder.text(u" ");
            else
                m_builder.lineBreak();
            break;
        case Role::Block:
        case Role::Heading:
            blockBoundary();
            break;
        case Role::ListItem:
            blockBoundary();
            ++m_items;
            break;
        case Role::List:
            blockBoundary();
            ++m_lists;
            break;
        case Role::Table:
            blockBoundary();
            ++m_tables;
            break;
        case Role::Row:
            // A row nested inside a row, from a table in a cell, joins the outer line: it adds a
            // space and pushes an Inline entry, so its end pops without touching m_rows.
            if (m_rows > 0) {
                m_builder.text(u" ");
                m_open.append({Role::Inline});
                return;
            }
            // The outer row ends any open block, and the first-cell flag keeps a tab from going
            // before its first cell.
            m_builder.endBlock(kind());
            ++m_rows;
            m_firstCell = true;
            break;
        case Role::Cell:
            if (m_rows > 0 && !m_firstCell)
                m_builder.cellBreak();
            m_firstCell = false;
            break;
        case Role::Pre:
            blockBoundary();
            ++m_pre;
            break;
        case Role::Note:
            break;
        }
        // The link flag is what a sup directly inside this element checks.
        m_open.append(
            {role, level, isOneOf(name, {u"a"}) && !m_reader.attribute(u"href").isEmpty()});
    }

    void end()
    {
        if (!m_open.isEmpty())
            close(m_open.takeLast());
    }

    void close(const Open &open)
    {
        switch (open.role) {
        case Role::Inline:
        case Role::Break:
        case Role::Cell:
            break;
        case Role::Block:
            blockBoundary();
            break;
        case Role::Heading:
            // A heading inside a row is only a space; elsewhere its block ends as a paragraph
            // carrying its level.
            if (m_rows > 0)
                m_builder.text(u" ");
            else
                m_builder.endBlock(TextBuilder::Kind::Paragraph, open.level);
            break;
        case Role::ListItem:
            if (m_rows > 0)
                m_builder.text(u" ");
            else
                m_builder.endBlock(TextBuilder::Kind::Line);
            --m_items;
            break;
        case Role::List:
            blockBoundary();
            // When the outermost list closes outside a row, the next block gets a blank line
            // before it; nested lists keep their lines together.
            if (--m_lists == 0 && m_rows == 0)
                m_builder.endGroup();
            break;
        case Role::Table:
            blockBoundary();
            if (--m_tables == 0 && m_rows == 0)
                m_builder.endGroup();
            break;
        case Role::Row:
            // Only the outermost row reaches this case, since nested rows were pushed as Inline.
            --m_rows;
            m_builder.endBlock(TextBuilder::Kind::Line);
            break;
        case Role::Pre:
            --m_pre;
            // Outside rows the pre block ends as a line, and the next block is set apart by a
            // blank line.
            if (m_rows == 0) {
                m_builder.endBlock(TextBuilder::Kind::Line);
                m_builder.endGroup();
            }
            break;
        case Role::Note:
            // Restores the paragraph the note interrupted.
            m_builder.endNote();
            break;
        }
    }

    XmlReader &m_reader;
    TextBuilder &m_builder;
    const QString &m_prefix;
    PageInfo *m_info;
    QList<Open> m_open;
    int m_items = 0;
    int m_lists = 0;
    int m_tables = 0;
    int m_rows = 0;
    int m_pre = 0;
    bool m_firstCell = false;
};

} // namespace

ImportError WalkXhtml(XmlReader &reader, TextBuilder &builder, const QString &anchorPrefix,
                      PageInfo *info)
{
    // Walks until the reader yields no more events, then returns the reader's error state.
    Walk(reader, builder, anchorPrefix, info).run();
    return reader.error();
}
