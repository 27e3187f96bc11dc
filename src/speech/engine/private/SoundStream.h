#pragma once

#ifndef PARLORA_SPEECH_PRIVATE
#error "engine/private/ belongs to the speech library: include engine/SpeechEngine.h instead"
#endif

#include "engine/private/SpeechJob.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// A word reached in a device stream: sample index from the start of the stream, the word's
// UTF-16 offset in its job's text and the job's speak number.
struct WordMark {
    qint64 sample;
    qint32 offset;
    qint32 speak;
};

// Samples of a device stream as synthesized, and the gain they are read with.
struct SoundChunk {
    std::vector<int16_t> samples;
    int gain = kUnityGain;
};

// Where the sound of one piece of a device job lies in the stream: the piece's text (a part
// of the job's text, from `start` to `end`) and its samples (`endSample` -1 while it is being
// synthesized).
struct PieceRecord {
    std::shared_ptr<SpeechJob> job;
    size_t part = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    qint64 startSample = 0;
    qint64 endSample = -1;
};

// Where a change of speed or pitch cuts a device stream: a sample and the text position
// speech goes on from; once cut, the jobs whose sound went, in their order, `job` first.
struct StreamCut {
    qint64 sample;
    std::shared_ptr<SpeechJob> job;
    size_t part;
    qsizetype position;
    std::vector<std::shared_ptr<SpeechJob>> dropped = {};
};

// The sound of a device job on its way to the sink: the samples synthesized and not yet read,
// the words in them, and the pieces of text they were spoken from, so that a change of speed
// or pitch can cut the stream where a sentence starts. The worker appends, the sink reads;
// the engine's mutex guards every call. Positions count samples from the last clear().
class SoundStream
{
public:
    // Sink side. Copies up to `count` samples with their gain; 0 when there are none, after
    // which the sink counts as starved until append() wakes it.
    qint64 read(int16_t *to, qint64 count);
    qint64 written() const { return m_written; }
    qint64 consumed() const { return m_consumed; }
    // The first mark not yet taken.
    std::optional<WordMark> nextMark() const;
    // Marks up to `played` (exclusive), removed from the stream.
    std::vector<WordMark> takeMarks(qint64 played);

    // Synthesis side. A piece of `job` starts at the end of the stream.
    void beginPiece(const std::shared_ptr<SpeechJob> &job, size_t part, qsizetype start,
                    qsizetype end);
    // The piece of `job` being synthesized ends at the end of the stream.
    void endPiece(const std::shared_ptr<SpeechJob> &job);
    // A mark before the last one is dropped.
    void addMark(const WordMark &mark);
    // Appends samples read with `gain`; true when a starved sink is to be woken: `wakeBatch`
    // samples are ahead, or half of `aheadLimit`, where the synthesis stops.
    bool append(const int16_t *samples, int count, int gain, qint64 aheadLimit);
    void setWakeBatch(qint64 samples) { m_wakeBatch = samples; }
    // Every sample not yet read is read with `gain`.
    void setGain(int gain);

    // The start of the first sentence whose sound the sink has not begun to take: the first
    // word of a sentence in the piece being taken, else the next piece, else the end of the
    // piece being taken. Nothing while that piece is still being synthesized and holds no
    // such word.
    std::optional<StreamCut> findCut() const;
    // Drops the sound from the cut on, with its marks and pieces. The jobs whose sound went,
    // in their order, `cut.job` first.
    std::vector<std::shared_ptr<SpeechJob>> cut(const StreamCut &cut);
    // A change of speed or pitch: cuts where findCut() says. Without a cut, while a piece is
    // being synthesized, the cut waits for the end of that piece (cutPending()).
    std::optional<StreamCut> retune();
    // A piece was synthesized: the cut a change left waiting, if one is found now.
    std::optional<StreamCut> cutPending();

    // The pieces whose sound the sink has not all taken, in stream order.
    const std::deque<PieceRecord> &pieces() const { return m_pieces; }
    // Drops everything; positions start again at 0.
    void clear();

private:
    std::deque<SoundChunk> m_chunks;
    size_t m_headIndex = 0;
    qint64 m_written = 0;
    qint64 m_consumed = 0;
    std::deque<WordMark> m_marks;
    std::deque<PieceRecord> m_pieces;
    bool m_starved = true;
    bool m_retunePending = false;
    // Samples ahead of a starved sink before it is woken: a sink that only hands the samples
    // on takes them in batches rather than one wake-up per chunk of the synthesis.
    qint64 m_wakeBatch = 0;
};
