#include "speaking/SubtitleSpeak.h"

#include <algorithm>
#include <QTextBlock>
#include <QTextDocument>

namespace
{

struct Paragraph {
    qsizetype position; // of its first character that is not blank
    qsizetype end;      // of its last block
    int block;          // the number of its first block
};

// The stretches of lines between empty lines, as the subtitle reader cuts a document.
std::vector<Paragraph> CueParagraphs(const QTextDocument &document)
{
    std::vector<Paragraph> paragraphs;
    bool inParagraph = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const qsizetype first =
            std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); }) -
            text.begin();
        if (first == text.size()) {
            inParagraph = false;
            continue;
        }
        const qsizetype blockEnd = block.position() + text.size();
        if (inParagraph)
            paragraphs.back().end = blockEnd;
        else
            paragraphs.push_back({block.position() + first, blockEnd, block.blockNumber()});
        inParagraph = true;
    }
    return paragraphs;
}

} // namespace

std::optional<SubtitleSpeak> TimeSubtitleSpeak(const QTextDocument &document,
                                               const std::vector<SubtitleCue> &cues,
                                               qsizetype start, qsizetype end)
{
    const std::vector<Paragraph> paragraphs = CueParagraphs(document);
    if (paragraphs.size() != cues.size())
        return std::nullopt;
    SubtitleSpeak speak;
    speak.start = start;
    const int firstBlock = document.findBlock(int(start)).blockNumber();
    std::optional<qint64> base;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph &paragraph = paragraphs[i];
        if (paragraph.position < start || paragraph.position >= end)
            continue;
        if (!base)
            base = i == 0 ? 0 : cues[i].startMs;
        // Each line break before it is two characters in the text handed over.
        const qsizetype offset = paragraph.position - start + (paragraph.block - firstBlock);
        speak.timing.push_back({offset, std::max<qint64>(cues[i].startMs - *base, 0)});
        speak.cue.push_back(i);
    }
    return speak;
}

qsizetype CueParagraphStart(const QTextDocument &document, qsizetype position)
{
    for (const Paragraph &paragraph : CueParagraphs(document)) {
        if (position <= paragraph.end)
            return paragraph.position;
    }
    return position;
}
