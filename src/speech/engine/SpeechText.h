#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// A part of a speak to be heard at a time of its own (a cue of subtitles): it begins at
// `offset` in the whole text and is heard `startMs` after the first sample of the speak.
struct TimedText {
    qsizetype offset = 0;
    qint64 startMs = 0;
};
using SpeechTiming = std::vector<TimedText>;

// The text of one speak, handed over in parts: a long document is taken from the window a
// part at a time, and speech starts on the first part while the rest is still being taken.
// Each part ends where a piece of speech may end. The controls that speak it share it; one
// thread appends, any thread reads.
class SpeechText
{
public:
    struct Part {
        QString text;
        qsizetype offset = 0;    // of its first character in the whole text
        bool sentenceEnd = true; // ends a sentence or a paragraph: a pause follows it
    };

    // A text handed over whole.
    static std::shared_ptr<SpeechText> whole(const QString &text);

    void append(const QString &text, bool sentenceEnd = true);
    // Nothing more comes.
    void finish();

    bool complete() const;
    // Whether part `index` is there, may still come, or never comes (the text was finished
    // without it), read at one moment: a part appended just before the end is never missed.
    enum class PartState { Ready, Coming, Ended };
    PartState stateOf(size_t index) const;
    // Characters so far.
    qsizetype size() const;
    size_t partCount() const;
    // Part `index`; false while it has not come yet.
    bool part(size_t index, Part &out) const;
    // Everything so far, in one.
    QString joined() const;

    // Where the text was taken from in the document (text-box positions, each line break one
    // where the text has CR LF); -1 when it was not taken from one. Set before the text is
    // handed to a control.
    void setDocumentStart(qsizetype start) { m_documentStart = start; }
    qsizetype documentStart() const { return m_documentStart; }
    // The times its device speech keeps, in the order of their offsets; set before it is
    // spoken. None: spoken on without pauses of its own.
    void setTiming(SpeechTiming timing);
    std::shared_ptr<const SpeechTiming> timing() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Part> m_parts;
    qsizetype m_size = 0;
    bool m_complete = false;
    qsizetype m_documentStart = -1;
    std::shared_ptr<const SpeechTiming> m_timing;
};
