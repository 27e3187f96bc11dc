/*
 * Turns a QTextDocument into TextBuilder calls by walking its frame tree. walkFrame visits the
 * root frame's children in order: it sends plain blocks to walkBlock and tables to walkTable, and
 * it recurses into other frames up to ImportLimits::kMaxDepth. cellText flattens each table cell
 * into one run of text. WalkRichText puts a group break before the walk and a final endBlock after
 * it, so the document's text stays apart from whatever the builder held before and gets after.
 */
#include "books/RichTextWalker.h"

#include "books/ImportLimits.h"
#include "books/TextBuilder.h"

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace
{

// The text of a block: line breaks kept, pictures gone.
QString blockText(const QTextBlock &block)
{
    // block.text() marks a soft line break as QChar::LineSeparator and an embedded object as the
    // object replacement character. The first becomes LF so walkBlock can split on it; the second
    // is dropped.
    QString text = block.text();
    text.replace(QChar::LineSeparator, u'\n');
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

// Everything inside a table cell, nested tables too, as one run of text.
template <typename Iterator> void cellText(Iterator it, TextBuilder &builder, int depth)
{
    for (; !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            // Frames nested deeper than kMaxDepth are skipped with all their text, which bounds
            // the recursion.
            if (depth < ImportLimits::kMaxDepth)
                cellText(child->begin(), builder, depth + 1);
        } else if (it.currentBlock().isValid()) {
            builder.text(blockText(it.currentBlock()));
            // A space after each block keeps the last word of one paragraph from running into the
            // next; TextBuilder::text collapses it with any neighbouring white space.
            builder.text(u" ");
        }
    }
}

void walkBlock(const QTextBlock &block, TextBuilder &builder)
{
    const QString text = blockText(block);
    const bool listed = block.textList() != nullptr;
    // Each LF-separated piece goes in through lineBreak, so a block with one soft break becomes
    // two lines of a single block, joined by one LF.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            builder.lineBreak();
        builder.text(lines[i]);
    }
    // List items end as lines, so consecutive items are joined by a single LF, and any heading
    // level on them is ignored.
    if (listed) {
        builder.endBlock(TextBuilder::Kind::Line);
        return;
    }
    // headingLevel() is 0 for ordinary paragraphs, which endBlock treats as no heading.
    const int level = block.blockFormat().headingLevel();
    builder.endBlock(TextBuilder::Kind::Paragraph, level);
}

// Each row a line, its cells in order, each cell's paragraphs one after another.
void walkTable(const QTextTable &table, TextBuilder &builder)
{
    // Closes any open block and forces a blank line before the first row; the endGroup after the
    // rows does the same for whatever follows the table.
    builder.endBlock();
    builder.endGroup();
    for (int row = 0; row < table.rows(); ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            // A cell spanning several columns is met once.
            if (cell.column() != column || cell.row() != row)
                continue;
            // A tab goes between cells but not before the first one; a row whose cells are all
            // empty trims down to nothing in endBlock and is dropped.
            if (column > 0)
                builder.cellBreak();
            cellText(cell.begin(), builder, 0);
        }
        builder.endBlock(TextBuilder::Kind::Line);
    }
    builder.endGroup();
}

void walkFrame(const QTextFrame &frame, TextBuilder &builder, int depth)
{
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                walkTable(*table, builder);
            else if (depth < ImportLimits::kMaxDepth)
                walkFrame(*child, builder, depth + 1);
            // Non-table frames past the depth limit are dropped, as in cellText.
            continue;
        }
        walkBlock(it.currentBlock(), builder);
    }
}

} // namespace

void WalkRichText(const QTextDocument &document, TextBuilder &builder)
{
    // The document's first block gets a blank line before it, even if the builder's last block was
    // a line.
    builder.endGroup();
    walkFrame(*document.rootFrame(), builder, 0);
    builder.endBlock();
}

void PrepareForReading(QTextDocument &document)
{
    QFont font = document.defaultFont();
    // With undo and redo off, the readers' insertions into the document keep no undo history.
    font.setPointSize(12);
    document.setDefaultFont(font);
    document.setUndoRedoEnabled(false);
}
