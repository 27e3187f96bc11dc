#pragma once

#include "books/Book.h"
#include "books/ImportLimits.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <algorithm>

// Builds a document's text as it is read aloud, block by block: a paragraph (or heading)
// stands apart with a blank line before it, a line (a list item, a table row, a verse)
// follows a line with a single LF. Runs of white space within a block become one space, soft
// hyphens go. Notes wait in a pile of their own until the reader puts them at the end of a
// chapter.
class TextBuilder
{
public:
    enum class Kind { Paragraph, Line };

    struct Heading {
        QString title;
        qsizetype position;
        int level;
    };

    // Text inside the current block.
    void text(QStringView text);
    // Text whose line breaks stay (preformatted): each line a line of its own.
    void preformatted(QStringView text);
    // A line break inside the current block (as <br>).
    void lineBreak();
    // A tab inside the current block, between the cells of a table row.
    void cellBreak();
    // Ends the current block; `level` 1 to 6 makes it a heading. Nothing when it is empty.
    void endBlock(Kind kind = Kind::Paragraph, int level = 0);
    // The next line starts a new group (after a list or a table): a blank line before it.
    void endGroup() { m_lastKind = Kind::Paragraph; }
    bool blockEmpty() const { return m_block.isEmpty(); }
    // The current block so far, and text put into it as it stands (a repeated table cell).
    const QString &block() const { return m_block; }
    void verbatim(QStringView text)
    {
        m_block += text;
        m_space = false;
    }
    // Drops the current block unread.
    void discardBlock()
    {
        m_block.clear();
        m_space = false;
    }

    // Notes: while `inNote` holds, blocks go to the pile of notes; `flushNotes` ends the pile
    // into the text (at a chapter's end).
    void beginNote();
    void endNote();
    bool inNote() const { return m_noteDepth > 0; }
    void flushNotes();
    // A heading of `level` starts: a chapter ends before it when no heading so far stood
    // higher (a document whose chapters are all level 2 ends them at each), and its notes
    // come there.
    void headingStarts(int level);

    // The start of the block that the next text opens is where `key` points, when `key` is
    // one that was asked for (setWantedAnchors).
    void anchor(const QString &key);
    void setWantedAnchors(QSet<QString> keys) { m_wanted = std::move(keys); }
    const QHash<QString, qsizetype> &anchors() const { return m_anchors; }

    void reserve(qsizetype characters) { m_text.reserve(characters); }
    // Where the next block will start.
    qsizetype position() const;
    // Where the last block put into the text starts.
    qsizetype lastBlockStart() const { return m_lastBlockStart; }
    const QString &result() const { return m_text; }
    QString take();
    const QList<Heading> &headings() const { return m_headings; }

    // A state to go back to when a part could not be read after all.
    struct Mark {
        qsizetype text;
        qsizetype headings;
        Kind lastKind;
        QStringList pendingAnchors;
    };
    Mark mark() const;
    void rollback(const Mark &mark);

private:
    void append(QString &to, Kind &lastKind, const QString &block, Kind kind);

    QString m_text;
    QString m_block;
    qsizetype m_lastBlockStart = 0;
    bool m_space = false; // a space is due before the next text of the block
    Kind m_lastKind = Kind::Paragraph;
    QList<Heading> m_headings;
    QStringList m_pendingAnchors;
    QSet<QString> m_wanted;
    QHash<QString, qsizetype> m_anchors;

    int m_topLevel = 7;
    int m_noteDepth = 0;
    QString m_notes;
    Kind m_notesLastKind = Kind::Paragraph;
    // The block that a note interrupted, taken up again after it.
    QList<QString> m_savedBlocks;
};

// The table elements of an office document as text: a row a line, its cells in order with a
// tab between; a table inside a cell joins that cell's line. A cell or row that stands for
// `repeat` equal ones (ODT) is read that often, within ImportLimits; empty cells at a row's end
// vanish with it.
class TableText
{
public:
    explicit TableText(TextBuilder &builder) : m_builder(builder) {}

    // `inParagraph`: the table stands inside a paragraph that is still open.
    void tableStarts(bool inParagraph)
    {
        if (m_rows == 0 && !inParagraph) {
            m_builder.endBlock();
            m_builder.endGroup();
        }
        ++m_tables;
    }
    void tableEnds()
    {
        if (m_tables > 0 && --m_tables == 0)
            m_builder.endGroup();
    }
    void rowStarts(int repeat = 1)
    {
        if (m_rows++ == 0) {
            m_builder.endBlock();
            m_rowRepeat = repeat;
        }
        m_firstCell = true;
    }
    void rowEnds()
    {
        if (m_rows == 0 || --m_rows > 0)
            return;
        const QString row = m_builder.block();
        m_builder.endBlock(TextBuilder::Kind::Line);
        for (int i = copies(m_rowRepeat, row.size()); i > 0; --i) {
            m_builder.verbatim(row);
            m_builder.endBlock(TextBuilder::Kind::Line);
        }
    }
    void cellStarts(int repeat = 1)
    {
        if (m_rows == 1 && !m_firstCell)
            m_builder.cellBreak();
        else if (m_rows > 1)
            m_builder.text(u" ");
        m_firstCell = false;
        if (m_rows == 1) {
            m_cellFrom = m_builder.block().size();
            m_cellRepeat = repeat;
        }
    }
    void cellEnds()
    {
        if (m_rows != 1)
            return;
        const QString cell = m_builder.block().mid(m_cellFrom);
        for (int i = copies(m_cellRepeat, cell.size()); i > 0; --i) {
            m_builder.cellBreak();
            m_builder.verbatim(cell);
        }
        m_cellRepeat = 1;
    }
    // Paragraphs and breaks inside a row belong to its line.
    bool inRow() const { return m_rows > 0; }

private:
    // How many copies to add for `repeat` equal ones of `size` characters.
    int copies(int repeat, qsizetype size)
    {
        int count = 0;
        for (; count < std::min(repeat, ImportLimits::kMaxRepeat) - 1 && m_repeatBudget > size;
             ++count)
            m_repeatBudget -= size + 1;
        return count;
    }

    TextBuilder &m_builder;
    int m_tables = 0;
    int m_rows = 0; // rows open, nested in cells
    bool m_firstCell = false;
    int m_rowRepeat = 1;
    int m_cellRepeat = 1;
    qsizetype m_cellFrom = 0;
    qint64 m_repeatBudget = ImportLimits::kMaxRepeatedText;
};

// Chapters of the headings of levels 1 and 2.
QList<Chapter> ChaptersOfHeadings(const QList<TextBuilder::Heading> &headings);
