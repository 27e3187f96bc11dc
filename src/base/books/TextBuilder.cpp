/*
 * Implements TextBuilder's block assembly. text, lineBreak, cellBreak and preformatted add to the
 * pending m_block, with white space collapsed. endBlock trims that block and appends it to m_text,
 * or to m_notes while a note is open, recording headings and resolving pending anchors to the
 * block's start. Notes wait until headingStarts or take calls flushNotes. mark and rollback let a
 * caller undo a part that failed.
 */
#include "books/TextBuilder.h"

#include <algorithm>

namespace
{

// White space that collapses; a no-break space stays.
bool collapses(QChar c)
{
    return c.isSpace() && c != QChar(0xA0) && c != QChar(0x202F) && c != QChar(0x2007);
}

} // namespace

void TextBuilder::text(QStringView text)
{
    for (const QChar c : text) {
        if (collapses(c)) {
            // A run of white space only sets a flag, and the single space is written before the
            // next visible character. Leading white space of a block and trailing white space
            // leave nothing: "  a \n b" builds "a b".
            m_space = !m_block.isEmpty();
            continue;
        }
        if (c == QChar(0xAD)) // soft hyphen
            continue;
        // No space is written right after a line or cell break, so a break is never followed by a
        // stray blank.
        if (m_space && !m_block.isEmpty() && !m_block.endsWith(u'\n') && !m_block.endsWith(u'\t'))
            m_block += u' ';
        m_space = false;
        m_block += c;
    }
}

void TextBuilder::preformatted(QStringView text)
{
    qsizetype start = 0;
    // The loop runs to i == size so the last piece, with no LF after it, is still sent, and a CRLF
    // ending loses its CR. Only LFs end a block: "x\ny" ends the line x, while y stays in the open
    // block.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n')
            continue;
        QStringView line = text.sliced(start, i - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        this->text(line);
        if (i < text.size())
            endBlock(Kind::Line);
        start = i + 1;
    }
}

void TextBuilder::lineBreak()
{
    // Trailing spaces go before the LF; a break at the start of a block or right after another
    // break adds nothing.
    while (m_block.endsWith(u' '))
        m_block.chop(1);
    if (!m_block.isEmpty() && !m_block.endsWith(u'\n'))
        m_block += u'\n';
    m_space = false;
}

void TextBuilder::cellBreak()
{
    m_block += u'\t';
    m_space = false;
}

void TextBuilder::append(QString &to, Kind &lastKind, const QString &block, Kind kind)
{
    // The separator goes only between blocks: one LF when a line follows a line, a blank line
    // otherwise. Lines A and B, then paragraph C, give "A\nB\n\nC".
    if (!to.isEmpty())
        to += kind == Kind::Line && lastKind == Kind::Line ? QStringLiteral("\n")
                                                           : QStringLiteral("\n\n");
    to += block;
    lastKind = kind;
}

void TextBuilder::endBlock(Kind kind, int level)
{
    m_space = false;
    // Trailing breaks and blanks go; a row of empty cells is no block.
    while (!m_block.isEmpty() && (m_block.back().isSpace() && m_block.back() != QChar(0xA0)))
        m_block.chop(1);
    qsizetype lead = 0;
    while (lead < m_block.size() && (m_block[lead] == u'\t' || m_block[lead] == u'\n'))
        ++lead;
    if (lead > 0 && lead == m_block.size())
        m_block.clear();
    if (m_block.isEmpty())
        return;
    // Note blocks take their separators from m_notesLastKind, leaving the main text's m_lastKind
    // untouched; anchors and headings are recorded only for main text.
    if (inNote()) {
        append(m_notes, m_notesLastKind, m_block, kind);
    } else {
        append(m_text, m_lastKind, m_block, kind);
        // After append the block sits at the end of m_text, so its start is the new size minus its
        // length.
        const qsizetype start = m_text.size() - m_block.size();
        m_lastBlockStart = start;
        for (const QString &key : std::as_const(m_pendingAnchors))
            m_anchors.insert(key, start);
        m_pendingAnchors.clear();
        if (level > 0) {
            m_headings.append({m_block.simplified(), start, level});
        }
    }
    m_block.clear();
}

void TextBuilder::beginNote()
{
    // A note inside a paragraph leaves the paragraph as it was.
    m_savedBlocks.append(m_block);
    m_block.clear();
    m_space = false;
    // Depth counts nested notes; each endNote restores the block saved by its matching beginNote.
    ++m_noteDepth;
}

void TextBuilder::endNote()
{
    // An endNote with no open note is ignored.
    if (m_noteDepth == 0)
        return;
    endBlock();
    --m_noteDepth;
    m_block = m_savedBlocks.takeLast();
    // Re-arms the space flag so text after the note does not join the word before it.
    m_space = !m_block.isEmpty();
}

void TextBuilder::flushNotes()
{
    if (m_notes.isEmpty())
        return;
    // The whole pile joins as one paragraph-separated unit; m_lastKind then takes the kind of the
    // last note block, so what follows is separated correctly.
    append(m_text, m_lastKind, m_notes, Kind::Paragraph);
    m_lastKind = m_notesLastKind;
    m_notes.clear();
    m_notesLastKind = Kind::Paragraph;
}

void TextBuilder::headingStarts(int level)
{
    if (level < 1)
        return;
    // m_topLevel starts above any heading level, so the first heading sets it, and notes flush at
    // each heading as high as the highest seen so far. For levels 2, 3, 2, 1, 2, notes flush at
    // the first 2, the second 2 and the 1, but not at the last 2.
    m_topLevel = std::min(m_topLevel, level);
    if (level <= m_topLevel)
        flushNotes();
}

void TextBuilder::anchor(const QString &key)
{
    // Only requested keys are kept, and the first position a key gets wins.
    if (m_wanted.contains(key) && !m_anchors.contains(key))
        m_pendingAnchors.append(key);
}

qsizetype TextBuilder::position() const
{
    // Counts the blank line that append puts before a paragraph; on empty text the next block
    // starts at 0.
    return m_text.isEmpty() ? 0 : m_text.size() + 2;
}

QString TextBuilder::take()
{
    // Closes the open block and flushes the notes first; anchors still pending then point to the
    // end of the text.
    endBlock();
    flushNotes();
    const qsizetype end = m_text.size();
    for (const QString &key : std::as_const(m_pendingAnchors))
        m_anchors.insert(key, end);
    m_pendingAnchors.clear();
    return std::move(m_text);
}

TextBuilder::Mark TextBuilder::mark() const
{
    return Mark{m_text.size(), m_headings.size(), m_lastKind, m_pendingAnchors};
}

void TextBuilder::rollback(const Mark &mark)
{
    // Drops everything after the mark: text, headings, the open block, notes, saved blocks, and
    // any anchor placed beyond the mark's text length.
    m_text.truncate(mark.text);
    m_headings.resize(mark.headings);
    m_lastKind = mark.lastKind;
    m_block.clear();
    m_space = false;
    m_notes.clear();
    m_noteDepth = 0;
    m_savedBlocks.clear();
    m_pendingAnchors = mark.pendingAnchors;
    for (auto it = m_anchors.begin(); it != m_anchors.end();)
        it = it.value() > mark.text ? m_anchors.erase(it) : std::next(it);
}

QList<Chapter> ChaptersOfHeadings(const QList<TextBuilder::Heading> &headings)
{
    QList<Chapter> chapters;
    for (const TextBuilder::Heading &heading : headings) {
        if (heading.level <= 2)
            chapters.append({heading.title, heading.position, heading.level});
    }
    return chapters;
}
