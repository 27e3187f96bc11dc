/*
 * Cuts a SpeechText into runs by walking each part piece by piece with TextPieces::nextInPart.
 * Slices go into an open run, which is closed at the first sentence-ending piece once the run
 * would reach m_runLength characters. The part index and positions are kept between take() calls,
 * so parts may arrive over time, and finish() hands out what is left. CutIntoRuns does both in one
 * call.
 */
#include "parallel/SpeechRuns.h"

#include "engine/PieceText.h"
#include "engine/TextPieces.h"

namespace
{

// Up to kMostBlanksBefore blank characters that end just before `at`.
QString blanksBefore(const QString &text, qsizetype at)
{
    const qsizetype count = TextPieces::blanksBefore(text, at, PieceText::kMostBlanksBefore);
    return text.sliced(at - count, count);
}

} // namespace

SpeechRunCutter::SpeechRunCutter(qsizetype runLength) : m_runLength(runLength) {}

void SpeechRunCutter::add(const SpeechText::Part &part, qsizetype from, qsizetype to,
                          bool sentenceEnd)
{
    if (to <= from)
        return;
    if (m_open.parts.empty()) {
        // A run starting inside a part takes its blanks from that part; one starting at a part's
        // beginning takes those the previous part ended with.
        m_open.offset = part.offset + from;
        m_open.before = from > 0 ? blanksBefore(part.text, from) : m_previousEnd;
    }
    // The slice's offset is the run's length so far, so offsets count from the run start.
    m_open.parts.push_back({part.text.sliced(from, to - from), m_open.length, sentenceEnd});
    m_open.length += to - from;
}

std::vector<SpeechRun> SpeechRunCutter::take(const SpeechText &text, size_t most)
{
    std::vector<SpeechRun> done;
    SpeechText::Part part;
    while (done.size() < most && text.part(m_nextPart, part)) {
        while (m_at < part.text.size()) {
            const TextPieces::Piece piece =
                TextPieces::nextInPart(part.text, m_at, part.sentenceEnd);
            m_at = piece.end;
            // Example: with runLength 3000, an open run of 2000 and 1200 characters taken from
            // this part, a sentence-ending piece gives 3200, which closes the run.
            if (!piece.sentenceEnd || m_open.length + (m_at - m_from) < m_runLength)
                continue;
            // The run's last part ends where its last piece does: the pause is the same.
            add(part, m_from, m_at, true);
            done.push_back(std::move(m_open));
            m_open = {};
            m_from = m_at;
            if (done.size() >= most)
                return done;
        }
        // The rest of the part goes into the open run with the part's own pause; an empty rest is
        // ignored by add().
        add(part, m_from, part.text.size(), part.sentenceEnd);
        m_previousEnd = blanksBefore(part.text, part.text.size());
        ++m_nextPart;
        m_from = m_at = 0;
    }
    return done;
}

std::optional<SpeechRun> SpeechRunCutter::finish()
{
    if (m_open.parts.empty())
        return std::nullopt;
    SpeechRun last = std::move(m_open);
    m_open = {};
    return last;
}

std::vector<SpeechRun> CutIntoRuns(const SpeechText &text, qsizetype runLength)
{
    SpeechRunCutter cutter(runLength);
    std::vector<SpeechRun> runs = cutter.take(text);
    if (auto last = cutter.finish())
        runs.push_back(std::move(*last));
    return runs;
}
