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
    // A surrogate without its other half becomes U+FFFD, as the engine speaks it anyway.
    void replaceLoneSurrogates();

    // One replacement: `length` (at least 1) characters at `start` become `replacement`.
    struct Edit {
        qsizetype start = 0;
        qsizetype length = 0;
        QStringView replacement;
    };

    // Replaces every occurrence of `search` left to right, without overlap; inserted text is
    // not searched again. Returns the number of replacements, or -1 (and changes nothing)
    // when the text would grow past `maxLength`.
    qsizetype replaceAll(QStringView search, QStringView replacement, qsizetype maxLength);
    // The same, comparing without regard to case: `search` is given lower-cased (LowerCased)
    // and found in the text lower-cased, without the text itself changing case.
    qsizetype replaceAllCaseBlind(QStringView search, QStringView replacement, qsizetype maxLength);
    // The same where `search` can only occur overlapping the text inserted by the last
    // replacement (it occurred nowhere before), so only the stretches around it are searched.
    qsizetype replaceAllAroundLastInserts(QStringView search, QStringView replacement,
                                          qsizetype maxLength, bool caseBlind = false);
    // Replaces the stretches that `edits` name (in text order, none overlapping another), as
    // found by a search of its own. Returns their number, or -1 as replaceAll does.
    qsizetype replace(const std::vector<Edit> &edits, qsizetype maxLength);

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
    // Case-blind searches look at `m_lower`: the text lower-cased, made when first needed and
    // kept in step by case-blind replacements (whose replacements do not change under
    // lower-casing); any other change drops it.
    const QString &lowerText();
    std::vector<Edit> editsAt(const std::vector<qsizetype> &starts, qsizetype length,
                              QStringView replacement) const;
    qsizetype apply(const std::vector<Edit> &edits, bool keepLower, qsizetype maxLength);
    void composeMap(const std::vector<Edit> &edits);

    QString m_text;
    // The previous text's buffer, kept for the next rewrite to save an allocation.
    QString m_spare;
    QString m_lower;
    QString m_spareLower;
    bool m_lowerValid = false;
    qsizetype m_sourceLength = 0;
    // In text order; one piece per rewritten stretch, so the map never outgrows the text.
    std::vector<Piece> m_pieces;
    std::vector<Piece> m_sparePieces;
    // Where the last replacement inserted, in the text as it is now.
    struct Insert {
        qsizetype start;
        qsizetype length;
    };
    std::vector<Insert> m_lastInserts;
};

// `text` lower-cased as CorrectedText::lowerCase does it.
QString LowerCased(QStringView text);
