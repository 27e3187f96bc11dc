#pragma once

#include <QtGlobal>

#include <optional>

class QTextDocument;

// The sentences of a document, in text-box positions (a line break counting one), as the
// speech cuts them (engine/TextPieces): looked for in a stretch of the text around the
// position, so that a long document is never copied whole.
namespace DocumentSentences
{

// The start of the sentence that the character at `position` belongs to.
qsizetype start(const QTextDocument &document, qsizetype position);
// The start of the sentence after it; nothing when it is the last.
std::optional<qsizetype> next(const QTextDocument &document, qsizetype position);
// The start of the sentence before the one that starts at `sentenceStart` (0 for the first).
qsizetype previous(const QTextDocument &document, qsizetype sentenceStart);

} // namespace DocumentSentences
