/*
 * Queues synthesized samples for the sound sink, together with the word marks and piece records
 * that locate them. All positions are samples counted from the last clear(): m_written is the end
 * of the appended sound and m_consumed counts what read() has handed out. The worker brackets each
 * piece with beginPiece() and endPiece(), calling append() and addMark() in between, and the sink
 * calls read() and takeMarks(). retune() asks findCut() for a sentence start not yet heard and has
 * cut() drop the sound from there; when no cut is found while a piece is still being synthesized,
 * cutPending() tries again once that piece ends.
 */
#include "engine/private/SoundStream.h"

#include "engine/private/SampleGain.h"
#include "engine/SpeechText.h"
#include "engine/TextPieces.h"

#include <algorithm>
#include <cstring>

qint64 SoundStream::read(int16_t *to, qint64 count)
{
    qint64 got = 0;
    while (got < count && !m_chunks.empty()) {
        SoundChunk &front = m_chunks.front();
        // m_headIndex is how far read() has got into the front chunk. Example: 100 samples asked,
        // front chunk of 60 with its head at 20: n is 40, the chunk is used up and popped, and the
        // loop takes up to 60 more from the next chunk.
        const qint64 n = std::min<qint64>(count - got, qint64(front.samples.size() - m_headIndex));
        const int16_t *from = front.samples.data() + m_headIndex;
        // The gain is applied here, so that a new volume is heard at once.
        ApplyGain(from, to + got, n, front.gain);
        got += n;
        m_headIndex += size_t(n);
        if (m_headIndex == front.samples.size()) {
            m_chunks.pop_front();
            m_headIndex = 0;
        }
    }
    m_consumed += got;
    // Pieces leave from the front once all their sound has been read; a piece still open
    // (endSample -1) or not yet wholly read stops the loop, and every piece behind it stays.
    while (!m_pieces.empty() && m_pieces.front().endSample >= 0 &&
           m_pieces.front().endSample <= m_consumed)
        m_pieces.pop_front();
    if (got == 0)
        m_starved = true;
    return got;
}

std::optional<WordMark> SoundStream::nextMark() const
{
    if (m_marks.empty())
        return std::nullopt;
    return m_marks.front();
}

std::vector<WordMark> SoundStream::takeMarks(qint64 played)
{
    std::vector<WordMark> due;
    while (!m_marks.empty() && m_marks.front().sample < played) {
        due.push_back(m_marks.front());
        m_marks.pop_front();
    }
    return due;
}

void SoundStream::beginPiece(const std::shared_ptr<SpeechJob> &job, size_t part, qsizetype start,
                             qsizetype end)
{
    m_pieces.push_back({job, part, start, end, m_written, -1});
}

void SoundStream::endPiece(const std::shared_ptr<SpeechJob> &job)
{
    if (!m_pieces.empty() && m_pieces.back().job == job)
        m_pieces.back().endSample = m_written;
}

void SoundStream::addMark(const WordMark &mark)
{
    if (!m_marks.empty() && m_marks.back().sample > mark.sample)
        return;
    m_marks.push_back(mark);
}

bool SoundStream::append(const int16_t *samples, int count, int gain, qint64 aheadLimit)
{
    m_chunks.push_back({std::vector<int16_t>(samples, samples + count), gain});
    m_written += count;
    // Example: a batch of 4096 and an aheadLimit of 22050 give a threshold of min(4096, 11025) =
    // 4096, so a starved sink is woken once 4096 unread samples are queued. With the default batch
    // of 0 and a non-negative aheadLimit, the first append to a starved sink wakes it.
    if (!m_starved || m_written - m_consumed < std::min(m_wakeBatch, aheadLimit / 2))
        return false;
    m_starved = false;
    return true;
}

void SoundStream::setGain(int gain)
{
    for (SoundChunk &chunk : m_chunks)
        chunk.gain = gain;
}

std::optional<StreamCut> SoundStream::findCut() const
{
    // The piece whose sound the sink is taking, or the first it has not begun.
    const qint64 taken = m_consumed;
    auto piece = std::find_if(m_pieces.begin(), m_pieces.end(), [taken](const PieceRecord &p) {
        return p.endSample < 0 || p.endSample > taken;
    });
    if (piece == m_pieces.end())
        return std::nullopt;
    if (piece->startSample >= taken)
        return StreamCut{piece->startSample, piece->job, piece->part, piece->start};
    // Inside it: the first word not yet taken that begins a sentence.
    SpeechText::Part part;
    if (!piece->job->text->part(piece->part, part))
        return std::nullopt;
    const QStringView text = QStringView(part.text).sliced(piece->start, piece->end - piece->start);
    for (const WordMark &mark : m_marks) {
        if (piece->endSample >= 0 && mark.sample >= piece->endSample)
            break;
        if (mark.sample < taken || mark.speak != piece->job->speak)
            continue;
        // mark.offset counts in the job's whole text, so it is moved into the piece's slice.
        // Example: part offset 100, piece start 20 and mark offset 135 give at 15.
        const qsizetype at = mark.offset - part.offset - piece->start;
        if (at <= 0 || at >= text.size())
            continue;
        const qsizetype sentence = TextPieces::sentenceStart(text, at);
        // Only quotes and brackets may stand between the sentence's start and its first word.
        const bool firstWord =
            sentence > 0 && std::none_of(text.begin() + sentence, text.begin() + at,
                                         [](QChar c) { return c.isLetterOrNumber(); });
        // The cut keeps the sentence start, not the word, as the text position, so the quotes or
        // brackets before the word are spoken again.
        if (firstWord)
            return StreamCut{mark.sample, piece->job, piece->part, piece->start + sentence};
    }
    // None: the next piece starts afresh, after the one being taken ends.
    auto following = std::next(piece);
    if (following != m_pieces.end())
        return StreamCut{following->startSample, following->job, following->part, following->start};
    if (piece->endSample >= 0)
        return StreamCut{piece->endSample, piece->job, piece->part, piece->end};
    return std::nullopt; // the piece is still being synthesized: the next one takes the values
}

std::vector<std::shared_ptr<SpeechJob>> SoundStream::cut(const StreamCut &cut)
{
    // The sound from the cut on goes, with its marks and its pieces.
    qint64 at = m_consumed - qint64(m_headIndex);
    // `at` is the stream position of the front chunk's first sample. Example: m_consumed 1500 with
    // the head at 500 puts it at 1000; a 600-sample chunk cut at 1200 is trimmed to 200, and the
    // chunks after it go.
    for (auto chunk = m_chunks.begin(); chunk != m_chunks.end(); ++chunk) {
        const qint64 size = qint64(chunk->samples.size());
        if (at + size > cut.sample) {
            chunk->samples.resize(size_t(std::max<qint64>(0, cut.sample - at)));
            const bool keep = !chunk->samples.empty();
            m_chunks.erase(keep ? std::next(chunk) : chunk, m_chunks.end());
            break;
        }
        at += size;
    }
    if (!m_chunks.empty() && m_chunks.front().samples.size() <= m_headIndex) {
        m_chunks.pop_front();
        m_headIndex = 0;
    }
    m_written = cut.sample;
    while (!m_marks.empty() && m_marks.back().sample >= cut.sample)
        m_marks.pop_back();

    std::vector<std::shared_ptr<SpeechJob>> dropped{cut.job};
    while (!m_pieces.empty() && m_pieces.back().startSample >= cut.sample) {
        const auto job = m_pieces.back().job;
        if (job != cut.job && std::find(dropped.begin(), dropped.end(), job) == dropped.end())
            dropped.insert(dropped.begin() + 1, job);
        m_pieces.pop_back();
    }
    if (!m_pieces.empty() && m_pieces.back().endSample != cut.sample) {
        m_pieces.back().endSample = cut.sample;
        m_pieces.back().end = cut.position;
    }
    return dropped;
}

std::optional<StreamCut> SoundStream::retune()
{
    auto at = findCut();
    // The piece being heard is still being synthesized: cut once it is whole.
    m_retunePending = !at && !m_pieces.empty();
    if (at)
        at->dropped = cut(*at);
    return at;
}

std::optional<StreamCut> SoundStream::cutPending()
{
    if (!m_retunePending)
        return std::nullopt;
    // The flag is used up even when findCut() still finds nothing, so each retune() leaves at most
    // one retry.
    m_retunePending = false;
    auto at = findCut();
    if (at)
        at->dropped = cut(*at);
    return at;
}

void SoundStream::clear()
{
    m_chunks.clear();
    m_headIndex = 0;
    m_marks.clear();
    m_pieces.clear();
    m_retunePending = false;
    m_written = 0;
    m_consumed = 0;
    m_starved = true;
}
