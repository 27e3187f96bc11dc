/*
 * Finds sentence boundaries around a document position by reading only a window of kReach
 * characters and asking TextPieces. start() looks back from the position, next() looks forward
 * from that start, and previous() steps one position back before a sentence start. Positions are
 * clamped to the document, so out-of-range input gives a boundary within it.
 */
#include "speaking/DocumentSentences.h"

#include "engine/TextPieces.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace DocumentSentences
{

namespace
{

// How far from the position a sentence's ends are looked for; a longer sentence is cut at a
// word there.
constexpr qsizetype kReach = 16 * 1024;

// characterCount() counts the document's final paragraph separator, so one is taken off; an empty
// document gives 0.
qsizetype lengthOf(const QTextDocument &document)
{
    return std::max(0, document.characterCount() - 1);
}

QString textBetween(const QTextDocument &document, qsizetype from, qsizetype to)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

qsizetype start(const QTextDocument &document, qsizetype position)
{
    const qsizetype length = lengthOf(document);
    position = std::clamp<qsizetype>(position, 0, length);
    const qsizetype from = std::max<qsizetype>(0, position - kReach);
    // The window runs up to and including the character at the position.
    const QString text = textBetween(document, from, std::min(length, position + 1));
    qsizetype start = TextPieces::sentenceStart(text, position - from);
    // A start of 0 with from above 0 means no sentence began within the window; example: position
    // 20000 gives from 3616.
    if (start == 0 && from > 0) {
        // No sentence ends within reach: the word the stretch cuts into is left out.
        const auto blank = std::find_if(text.begin(), text.begin() + (position - from),
                                        [](QChar c) { return c.isSpace(); });
        // With no blank before the position, the start stays at the window's beginning.
        if (blank != text.begin() + (position - from))
            start = blank - text.begin() + 1;
    }
    return from + start;
}

std::optional<qsizetype> next(const QTextDocument &document, qsizetype position)
{
    const qsizetype length = lengthOf(document);
    const qsizetype from = start(document, position);
    // The window reaches kReach past the later of the sentence start and the position, stopping at
    // the document's end.
    const qsizetype to = std::min(length, std::max(from, position) + kReach);
    const QString text = textBetween(document, from, to);
    const qsizetype next =
        TextPieces::nextSentenceStart(text, std::max<qsizetype>(0, position - from));
    // No next start inside the window or document gives nothing.
    if (next >= text.size())
        return std::nullopt;
    return from + next;
}

qsizetype previous(const QTextDocument &document, qsizetype sentenceStart)
{
    // One position back lands in the previous sentence; a start of 0 stays 0.
    return sentenceStart > 0 ? start(document, sentenceStart - 1) : 0;
}

} // namespace DocumentSentences
