/*
 * Prepares one spoken piece of a part: finds where it ends, lets the pronunciation list rewrite
 * it, and encodes the result. partOffset later maps an encoded code point back through the rewrite
 * to the part.
 */
#include "engine/SpokenPiece.h"

#include "text/Pronunciation.h"

SpokenPiece SpokenPiece::prepare(const SpeechText::Part &part, qsizetype start,
                                 const PronunciationList *pronunciation)
{
    SpokenPiece spoken;
    spoken.start = start;
    spoken.piece = TextPieces::nextInPart(part.text, start, part.sentenceEnd);
    const QString source = part.text.sliced(start, spoken.piece.end - start);
    if (pronunciation && !pronunciation->isEmpty())
        spoken.corrected = pronunciation->correct(source, spoken.correctionError);
    TextPieces::encode(spoken.corrected ? QStringView(spoken.corrected->text())
                                        : QStringView(source),
                       spoken.encoded);
    return spoken;
}

std::optional<qsizetype> SpokenPiece::partOffset(size_t codePoint) const
{
    if (codePoint >= encoded.codePointOffsets.size())
        return std::nullopt;
    qsizetype offset = encoded.codePointOffsets[codePoint];
    if (corrected)
        offset = corrected->toSource(offset);
    return start + offset;
}
