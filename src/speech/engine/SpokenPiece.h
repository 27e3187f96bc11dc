#pragma once

#include "engine/SpeechText.h"
#include "engine/TextPieces.h"
#include "errors/ErrorRecord.h"
#include "text/CorrectedText.h"

#include <optional>

class PronunciationList;

// The next piece of a part as the engine speaks it: where it lies in the part, its text
// rewritten by the pronunciation list and encoded for the library, and the way back from the
// library's word positions to the part. The engine's worker and the processes that render a
// long text in runs prepare their pieces alike, so that both speak the same.
struct SpokenPiece {
    qsizetype start = 0;
    TextPieces::Piece piece;
    // The piece as spoken, when the list rewrote it.
    std::optional<CorrectedText> corrected;
    TextPieces::Encoded encoded;
    // The list failed on this piece: it is spoken as corrected so far.
    ErrorRecord correctionError;

    // The piece of `part` that starts at `start`. The list rewrites one piece at a time, where
    // it is spoken, so that a long text starts as soon as a short one.
    static SpokenPiece prepare(const SpeechText::Part &part, qsizetype start,
                               const PronunciationList *pronunciation);

    // The offset in the part of the word the library reached at `codePoint` of the encoded
    // text; nothing past its end.
    std::optional<qsizetype> partOffset(size_t codePoint) const;
};
