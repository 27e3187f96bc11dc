#include "engine/PieceText.h"

#include "engine/SpeechText.h"
#include "text/Pronunciation.h"

bool PieceText::take(const SpeechText &text, size_t part, qsizetype position,
                     const PronunciationList *list, PieceText &out, CorrectionRun *run,
                     QStringView textBefore)
{
    SpeechText::Part current;
    if (!text.part(part, current))
        return false;
    out.partLength = current.text.size();
    out.piece = TextPieces::next(current.text, position);
    // A part cut where no sentence ends goes on in the next without a pause.
    if (out.piece.end == current.text.size() && !current.sentenceEnd)
        out.piece.sentenceEnd = false;
    const QStringView piece = QStringView(current.text).sliced(position, out.piece.end - position);
    out.corrected.reset();
    out.correctionError.clear();
    if (!list || list->isEmpty()) {
        out.source = piece.toString();
        out.sourceStart = current.offset + position;
        return true;
    }
    // The blanks before: in this part, or at the end of the part before, or before the text.
    QStringView before = QStringView(current.text).first(position);
    SpeechText::Part previous;
    if (position == 0 && part > 0 && text.part(part - 1, previous))
        before = previous.text;
    else if (position == 0 && part == 0)
        before = textBefore;
    const qsizetype blanks = TextPieces::blanksBefore(before, before.size(), kMostBlanksBefore);
    out.source = before.last(blanks).toString();
    out.source += piece;
    out.sourceStart = current.offset + position - blanks;
    out.corrected = run ? list->correct(out.source, *run, out.correctionError)
                        : list->correct(out.source, out.correctionError);
    return true;
}
