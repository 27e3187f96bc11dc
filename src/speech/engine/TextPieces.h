#pragma once

#include <QByteArray>
#include <QStringView>

#include <vector>

// Cuts a text into the pieces that the engine synthesizes one at a time.
namespace TextPieces
{

struct Piece {
    qsizetype end = 0;        // UTF-16 index just past the piece
    bool sentenceEnd = false; // ends at a sentence break (or the end of the text)
};

// The piece that starts at `start`: whole sentences of at least `minLength` characters where
// the text has them; else cut at a blank, else at `maxLength`, never inside a surrogate pair.
Piece next(QStringView text, qsizetype start, qsizetype minLength = 160,
           qsizetype maxLength = 1500);

// The piece as the engine's UTF-8 input (NUL characters become blanks, unpaired surrogates
// U+FFFD) and, per code point, its UTF-16 offset from the start of the piece; one entry more
// for the end.
struct Encoded {
    QByteArray utf8;
    std::vector<qint32> codePointOffsets;
};
void encode(QStringView piece, Encoded &out);

} // namespace TextPieces
