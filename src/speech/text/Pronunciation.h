#pragma once

#include "errors/ErrorRecord.h"

#include <memory>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

class ListReader;

// A text rewritten by the pronunciation list, with the way back to the text it came from:
// the speech engine reports positions in the rewritten text, the window marks words in the
// document.
class CorrectedText
{
public:
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    CorrectedText() = default;
    explicit CorrectedText(QString source);

    const QString &text() const { return m_text; }
    qsizetype sourceLength() const { return m_sourceLength; }

    // The part of the source that the character at `offset` of text() came from: one
    // character where it was copied, the whole matched form where it belongs to an inserted
    // replacement. Offsets at or past the end give the empty range at the source's end.
    Range toSourceRange(qsizetype offset) const;
    qsizetype toSource(qsizetype offset) const { return toSourceRange(offset).start; }

    // Simple one-to-one lower-casing, so lengths never change.
    void lowerCase();
    // Replaces every occurrence of `search` left to right, without overlap; inserted text is
    // not searched again. Returns the number of replacements, or -1 (and changes nothing)
    // when the text would grow past `maxLength`.
    qsizetype replaceAll(QStringView search, QStringView replacement, qsizetype maxLength);
    // The same where `search` can only occur overlapping the text inserted by the last
    // replaceAll (it occurred nowhere before), so only the stretches around it are searched.
    qsizetype replaceAllAroundLastInserts(QStringView search, QStringView replacement,
                                          qsizetype maxLength);

private:
    // A stretch of the text that stands for a stretch of the source as a whole: inserted
    // replacements, and empty ones where something was deleted. Text between pieces is
    // copied from the source one to one.
    struct Piece {
        qsizetype start;
        qsizetype length;
        qsizetype sourceStart;
        qsizetype sourceLength;
    };
    qsizetype apply(std::vector<qsizetype> &matches, qsizetype searchLength,
                    QStringView replacement, qsizetype maxLength);
    void composeMap(const std::vector<qsizetype> &matches, qsizetype searchLength,
                    qsizetype replacementLength);

    QString m_text;
    // The previous text's buffer, kept for the next rewrite to save an allocation.
    QString m_spare;
    qsizetype m_sourceLength = 0;
    // In text order; one piece per rewritten stretch, so the map never outgrows the text.
    std::vector<Piece> m_pieces;
    std::vector<Piece> m_sparePieces;
    // Where the last replaceAll inserted, in the text as it is now.
    std::vector<qsizetype> m_lastInserts;
    qsizetype m_lastInsertLength = 0;
};

class ProgramFolder;

// resources/language.dat
QString PronunciationListPath(const ProgramFolder &folder);

// How long the corrected text may grow: four times the text, at least 16 Mi characters. A
// list that would make it longer fails at that record; the map grows with the text, so this
// bounds memory too.
qsizetype MaxCorrectedLength(qsizetype textLength);

// The records of a pronunciation list as read for one speak: each search form and replacement
// lower-cased, in file order. Correcting with it is what CorrectPronunciationList does, so a
// long text can be corrected a piece at a time where it is spoken.
class PronunciationList
{
public:
    // Reads the records up to the first failure, which goes into `error` (left alone
    // otherwise).
    static std::shared_ptr<const PronunciationList>
    read(QByteArrayView list, const QString &listName, ErrorRecord &error);
    static std::shared_ptr<const PronunciationList> fromFile(const QString &listPath,
                                                             ErrorRecord &error);

    // No record: texts stay as they are, upper case included.
    bool isEmpty() const { return m_records.empty(); }
    // A text that would grow past `maxLength` (negative: MaxCorrectedLength of the text)
    // keeps the records before the one that would do it, and `error` says so.
    CorrectedText correct(const QString &text, ErrorRecord &error, qsizetype maxLength = -1) const;

private:
    struct Record {
        QString search;
        QString replacement;
        int line;
    };
    static std::shared_ptr<const PronunciationList>
    readAll(ListReader &reader, const QString &listName, ErrorRecord &error);

    QString m_name;
    std::vector<Record> m_records;
};

// Rewrites `text` with the records of a pronunciation list: once a record is read the whole
// text is lower-cased; each record replaces every occurrence of its lower-cased search form
// by its lower-cased replacement, then "%crlf" becomes CR LF; each record works on the output
// of the ones before. A read failure ends the correction there: the result holds what was
// corrected so far and `error` the failure (it is left alone otherwise). A negative
// `maxLength` stands for MaxCorrectedLength of the text.
CorrectedText CorrectPronunciationList(const QString &text, QByteArrayView list,
                                       const QString &listName, ErrorRecord &error,
                                       qsizetype maxLength = -1);
// The same with the list file at `listPath`, read whole on every call.
CorrectedText CorrectPronunciation(const QString &text, const QString &listPath,
                                   ErrorRecord &error);

// The document selection that covers the word spoken at `spokenOffset` of `spoken`, which was
// made from the document's text starting at `spokenStart` (the selection's start when only
// the selection was spoken). The word is the run of letters and digits (with inner
// hyphens and apostrophes) at the mapped place, also where the correction replaced it by
// something else. An offset past the spoken text puts the caret at its end; a place past the
// document's end (it may have been edited meanwhile) puts it at the document's end.
struct DocumentSelection {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const DocumentSelection &, const DocumentSelection &) = default;
};
DocumentSelection SpokenWordSelection(QStringView document, qsizetype spokenStart,
                                      const CorrectedText &spoken, qsizetype spokenOffset);

// The character offset of a word-position event: half the byte offset, rounded to the nearest
// integer, ties to even; negative offsets count as 0.
qsizetype WordEventOffset(qint32 byteOffset);
