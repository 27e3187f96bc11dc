#pragma once

#include <optional>
#include <QString>
#include <vector>

// A selection in the document, in text-box positions (a line break counting one).
struct DocumentSelection {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const DocumentSelection &, const DocumentSelection &) = default;
};

// A change of the document: `removed` positions at `position` replaced by `added` ones.
struct DocumentEdit {
    qsizetype position = 0;
    qsizetype removed = 0;
    qsizetype added = 0;
    // Where the place `at` is after it: moved with the text after the change, at the end of
    // the inserted text where it was inside the removed one.
    qsizetype moved(qsizetype at) const
    {
        if (position + removed <= at)
            return at + added - removed;
        if (position < at)
            return position + added;
        return at;
    }
};

// The way from a place in the text of one speak back to the words of the document it was
// taken from. The text is taken in stretches (a text handed over whole is one), each from its
// place in the document, with its line breaks as CR LF where the document counts one
// position; the document may be edited after a stretch was taken. Places come in the text as
// handed over: the engine has already undone the pronunciation list's rewriting of each piece
// (CorrectedText::toSource) when it reports a word.
class SpokenTextMap
{
public:
    // The stretch `text` follows the ones before, in the spoken text, and was taken from the
    // document at `documentStart`.
    void add(qsizetype documentStart, const QString &text);
    // Characters of spoken text so far.
    qsizetype size() const { return m_size; }

    // The document changed: words after the change move with it, and those whose text was
    // changed are no longer found.
    void edited(const DocumentEdit &edit);

    // The selection of the word at `offset` of the spoken text: the run of letters and digits
    // (with inner hyphens and apostrophes) at or after it within its stretch, since the engine
    // may report the blank or the punctuation before a word. Past the word's stretch, or with
    // no word left in it, the caret at the stretch's end. Positions past the document's end
    // (`documentLength`, it may have been shortened meanwhile) are cut to it. Nothing before
    // the first stretch, or where the word's text was changed since. Words come in order: each
    // look-up goes on from where the last one counted the line breaks.
    std::optional<DocumentSelection> word(qsizetype offset, qsizetype documentLength);

private:
    struct Stretch {
        qsizetype textOffset = 0; // in the spoken text
        qsizetype documentStart = 0;
        QString text; // as spoken, line breaks as CR LF
        // Line breaks in `text` before `countedTo`.
        qsizetype countedTo = 0;
        qsizetype breaksBefore = 0;
        // Changes of the document since the stretch was taken, oldest first.
        std::vector<DocumentEdit> edits;
    };
    // The document position of `offset` in the stretch's text.
    static qsizetype toDocument(Stretch &stretch, qsizetype offset);

    std::vector<Stretch> m_stretches;
    qsizetype m_size = 0;
};

// The character offset of a word-position event: half the byte offset, rounded to the nearest
// integer, ties to even; negative offsets count as 0.
qsizetype WordEventOffset(qint32 byteOffset);
