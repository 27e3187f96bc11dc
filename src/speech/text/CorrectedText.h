#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// A text rewritten by the pronunciation list, with the way back to the text it came from:
// the speech engine reports positions in the rewritten text, the window marks words in the
// text that was handed over.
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
    // The source of the character at `offset` of a text mapped by `pieces`.
    static Range sourceOf(const std::vector<Piece> &pieces, qsizetype offset);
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

// `text` lower-cased as CorrectedText::lowerCase does it.
QString LowerCased(QStringView text);
