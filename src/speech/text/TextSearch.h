#pragma once

#include <array>
#include <QStringView>
#include <vector>

// Finds every occurrence of one search form in UTF-16 text, as the pronunciation list needs it:
// left to right, without overlap. Short forms use Horspool with the skip table indexed by the
// low byte of a character (the shortest skip among characters sharing a byte, so no match is
// ever skipped), eight places at a time where SSE2 is there; long forms, whose worst case
// under Horspool grows with their length, use Knuth-Morris-Pratt, which never looks at a
// character of the text twice.
class TextSearch
{
public:
    static constexpr qsizetype LongNeedle = 32;

    // `needle` must outlive the search.
    explicit TextSearch(QStringView needle);

    // Starts of the non-overlapping occurrences lying wholly in [from, to), left to right;
    // returns where a further search has to start.
    qsizetype findAll(QStringView text, qsizetype from, qsizetype to,
                      std::vector<qsizetype> &out) const;

private:
    qsizetype findWide(const char16_t *t, qsizetype pos, qsizetype to,
                       std::vector<qsizetype> &out) const;
    qsizetype findLong(const char16_t *t, qsizetype from, qsizetype to,
                       std::vector<qsizetype> &out) const;

    QStringView m_needle;
    std::array<quint16, 256> m_skip{};
    std::vector<qsizetype> m_border;
};
