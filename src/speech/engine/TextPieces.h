#pragma once

#include <QByteArray>
#include <QStringView>

#include <vector>

// Cuts a text into the pieces that the engine synthesizes one at a time.
namespace TextPieces
{

struct Piece {
    qsizetype end = 0;        // UTF-16 index just past the piece
    bool sentenceEnd = false; // ends a sentence or a paragraph (or the text): a pause follows
};

// The piece that starts at `start`: whole sentences of at least `minLength` characters where
// the text has them, ending at a sentence mark followed by a blank or at the end of a
// paragraph (an empty line), whichever comes first; else cut at a blank, else at
// `maxLength`, never inside a surrogate pair. A single line break is a blank: text wrapped
// into lines reads as one sentence.
Piece next(QStringView text, qsizetype start, qsizetype minLength = 160,
           qsizetype maxLength = 1500);
// The piece the engine speaks next from `start` in a part of a text handed over in parts: a
// part cut where no sentence ends (`partEndsSentence` false) goes on in the next without a
// pause.
Piece nextInPart(QStringView part, qsizetype start, bool partEndsSentence);

// Where a text taken in parts may be cut so that a piece ends there: after its last sentence
// or paragraph end and the blanks that follow (a pause there), else after its last blank (no
// pause), else at its end. A break right at the end does not count: the next part may go on.
Piece lastBreak(QStringView text);

// How many blanks (line breaks among them) stand right before `at`, at most `most`.
qsizetype blanksBefore(QStringView text, qsizetype at, qsizetype most);

// Sentences as the pieces see them: one ends at a sentence mark (with the quotes and brackets
// that close it) followed by a blank, or at an empty line; the next starts after the blanks.
// The start of the sentence that the character at `at` belongs to (blanks after a sentence
// belong to it), 0 when no sentence ends before.
qsizetype sentenceStart(QStringView text, qsizetype at);
// The start of the sentence after the one `at` is in; text.size() when there is none.
qsizetype nextSentenceStart(QStringView text, qsizetype at);

// The piece as the engine's UTF-8 input (NUL characters and line breaks become blanks,
// unpaired surrogates U+FFFD) and, per code point, its UTF-16 offset from the start of the
// piece; one entry more for the end.
struct Encoded {
    QByteArray utf8;
    std::vector<qint32> codePointOffsets;
};
void encode(QStringView piece, Encoded &out);

} // namespace TextPieces
