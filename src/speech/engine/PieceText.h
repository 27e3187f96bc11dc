#pragma once

#include "engine/TextPieces.h"
#include "errors/ErrorRecord.h"
#include "text/CorrectedText.h"

#include <QString>
#include <QStringView>

#include <optional>

class PronunciationList;
struct CorrectionRun;
class SpeechText;

// What the engine speaks of the piece that starts at `position` of part `part`: the piece,
// rewritten by the pronunciation list where one is given. The blanks before the piece (which
// the piece before ends with) go with it into the correction, so that an entry that begins with
// a blank (" genre") matches a word at a piece's start as it does within one.
struct PieceText {
    TextPieces::Piece piece; // where it ends in the part
    qsizetype partLength = 0;
    QString source;            // the blanks before it and the piece
    qsizetype sourceStart = 0; // of `source` in the whole text
    std::optional<CorrectedText> corrected;
    ErrorRecord correctionError;

    QStringView spoken() const { return corrected ? QStringView(corrected->text()) : source; }
    // The offset in the whole text of the character at `offset` of spoken().
    qsizetype toText(qsizetype offset) const
    {
        return sourceStart + (corrected ? corrected->toSource(offset) : offset);
    }

    // Blanks before a piece that go with it into the correction, at most: more than any entry
    // begins with.
    static constexpr qsizetype kMostBlanksBefore = 32;

    // False when the part has not come. `before`: the blanks before the text, for a text cut
    // out of a longer one.
    static bool take(const SpeechText &text, size_t part, qsizetype position,
                     const PronunciationList *list, PieceText &out, CorrectionRun *run = nullptr,
                     QStringView before = {});
};
