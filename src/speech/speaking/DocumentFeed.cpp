/*
 * Feeds a stretch of a QTextDocument into a SpeechText in parts: start() records a Taking and
 * takes the first part, and a zero-delay single-shot timer reruns takePart() with kPart until it
 * returns false. Each part is cut back to a break unless it reaches the end, so the next part
 * starts at a break. stop() finishes the text and clears the state; a second call finds nothing
 * and only stops the timer.
 */
#include "speaking/DocumentFeed.h"

#include "engine/SpeechText.h"
#include "engine/TextPieces.h"
#include "speaking/SpokenTextMap.h"

#include <algorithm>
#include <QTextCursor>

namespace
{

// The first part is small, so that speech starts at once; the others are taken one per turn
// of the event loop, each in a few milliseconds.
constexpr qsizetype kFirstPart = 4 * 1024;
constexpr qsizetype kPart = 512 * 1024;

} // namespace

DocumentFeed::DocumentFeed()
{
    m_timer.setSingleShot(true);
    // The lambda captures this; the timer is a member, so the connection goes when the feed does.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (takePart(kPart))
            m_timer.start(0);
    });
}

DocumentFeed::~DocumentFeed()
{
    stop();
}

void DocumentFeed::start(std::shared_ptr<SpeechText> text, const QTextDocument &document,
                         qsizetype start, qsizetype end, std::weak_ptr<SpokenTextMap> map,
                         bool whole)
{
    stop();
    // The end is kept at or after the start.
    m_taking = Taking{std::move(text), &document, start, std::max(start, end), std::move(map)};
    if (takePart(whole ? std::max<qsizetype>(end - start, 1) : kFirstPart))
        m_timer.start(0);
}

bool DocumentFeed::takePart(qsizetype positions)
{
    if (!m_taking)
        return false;
    Taking &taking = *m_taking;
    // A document that went away (the QPointer is null) or nothing left to take ends the feed and
    // finishes the text.
    if (!taking.document || taking.position >= taking.end) {
        stop();
        return false;
    }
    const qsizetype from = taking.position;
    const qsizetype to = std::min(taking.end, from + positions);
    QTextCursor cursor(const_cast<QTextDocument *>(taking.document.data()));
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    // The text box's line breaks are one position each.
    QString part = cursor.selectedText();
    // The last part keeps its full length and counts as a sentence end; earlier parts are cut at
    // their last break, and the cut-off tail is taken again next time since the position advances
    // only by cut.end.
    TextPieces::Piece cut{part.size(), true};
    if (to < taking.end)
        cut = TextPieces::lastBreak(part);
    part.truncate(cut.end);
    taking.position = from + cut.end;
    // The map receives the part with CR LF already in place, at its document start.
    part.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    if (const auto map = taking.map.lock())
        map->add(from, part);
    taking.text->append(part, cut.sentenceEnd);
    if (taking.position < taking.end)
        return true;
    stop();
    return false;
}

void DocumentFeed::takeRest()
{
    while (takePart(kPart)) {
    }
    m_timer.stop();
}

void DocumentFeed::stop()
{
    if (m_taking)
        m_taking->text->finish();
    m_taking.reset();
    m_timer.stop();
}

void DocumentFeed::edited(const DocumentEdit &edit)
{
    if (!m_taking)
        return;
    // Both ends move with the edit, and the end is kept at or after the position.
    m_taking->position = edit.moved(m_taking->position);
    m_taking->end = std::max(edit.moved(m_taking->end), m_taking->position);
}
