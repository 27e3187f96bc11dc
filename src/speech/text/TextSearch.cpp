/*
 * Finds every non-overlapping occurrence of one form in UTF-16 text. The constructor builds a
 * Knuth-Morris-Pratt border table for forms longer than LongNeedle, and a Horspool skip table for
 * shorter ones. findAll then picks the matching search; for forms of two or more characters it
 * runs findWide first, and the Horspool loop goes on from where findWide stops. Each search
 * returns where a later search over more of the same text has to start, so a match that runs past
 * `to` is not lost.
 */
#include "text/TextSearch.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

TextSearch::TextSearch(QStringView needle) : m_needle(needle)
{
    const qsizetype m = needle.size();
    if (m > LongNeedle) {
        // m_border[i] is the length of the longest proper prefix of the form that also ends at i;
        // for a form starting "abab" it begins 0, 0, 1, 2.
        m_border.assign(std::size_t(m), 0);
        qsizetype k = 0;
        for (qsizetype i = 1; i < m; ++i) {
            while (k > 0 && needle[i] != needle[k])
                k = m_border[std::size_t(k - 1)];
            if (needle[i] == needle[k])
                ++k;
            m_border[std::size_t(i)] = k;
        }
        return;
    }
    // Characters not in the form, and the last character (which the loop leaves out), skip the
    // whole length. Later characters overwrite earlier ones with a smaller skip. For "abc": 'a'
    // gives 2, 'b' gives 1, anything else 3.
    m_skip.fill(quint16(m));
    for (qsizetype i = 0; i + 1 < m; ++i)
        m_skip[needle[i].unicode() & 0xFF] = quint16(m - 1 - i);
}

qsizetype TextSearch::findAll(QStringView text, qsizetype from, qsizetype to,
                              std::vector<qsizetype> &out) const
{
    const qsizetype m = m_needle.size();
    if (m == 0)
        return to;
    const char16_t *t = text.utf16();
    const char16_t *p = m_needle.utf16();
    if (m > LongNeedle)
        return findLong(t, from, to, out);
    qsizetype pos = from;
    if (m == 1) {
        for (; pos < to; ++pos) {
            if (t[pos] == p[0])
                out.push_back(pos);
        }
        return pos;
    }
    const char16_t last = p[m - 1];
    const std::size_t headBytes = std::size_t(m - 1) * sizeof(char16_t);
    pos = findWide(t, pos, to, out);
    // The window's last character chooses the skip, and a skip never exceeds m, so the returned
    // pos is never past `to`.
    while (pos <= to - m) {
        const char16_t c = t[pos + m - 1];
        if (c == last && std::memcmp(t + pos, p, headBytes) == 0) {
            out.push_back(pos);
            pos += m;
        } else {
            pos += m_skip[c & 0xFF];
        }
    }
    return pos;
}

// Eight places at a time: only where both the first and the last character match is the rest
// compared. Stops where fewer than eight places with room for the whole form remain; without
// SSE2 it leaves everything to the loop of findAll.
qsizetype TextSearch::findWide([[maybe_unused]] const char16_t *t, qsizetype pos,
                               [[maybe_unused]] qsizetype to,
                               [[maybe_unused]] std::vector<qsizetype> &out) const
{
#if defined(__SSE2__)
    const qsizetype m = m_needle.size();
    const char16_t *p = m_needle.utf16();
    const __m128i first = _mm_set1_epi16(short(p[0]));
    const __m128i last = _mm_set1_epi16(short(p[m - 1]));
    const std::size_t middleBytes = std::size_t(m - 2) * sizeof(char16_t);
    // All eight starts from pos to pos+7 need their whole window before `to`; the second load
    // reads up to t[pos + m + 6].
    while (pos + m - 1 + 8 <= to) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + pos));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + pos + m - 1));
        auto mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        qsizetype next = pos + 8;
        while (mask != 0) {
            // Each equal 16-bit lane sets two bits of the byte mask. Halving the lowest set bit's
            // index gives the lane, and each failed candidate clears both of its bits.
            const qsizetype at = pos + std::countr_zero(mask) / 2;
            if (std::memcmp(t + at + 1, p + 1, middleBytes) == 0) {
                out.push_back(at);
                // No overlap: go on after the match, which may be inside these eight.
                next = at + m;
                break;
            }
            mask &= mask - 1;
            mask &= mask - 1;
        }
        pos = next;
    }
#endif
    return pos;
}

qsizetype TextSearch::findLong(const char16_t *t, qsizetype from, qsizetype to,
                               std::vector<qsizetype> &out) const
{
    const qsizetype m = m_needle.size();
    const char16_t *p = m_needle.utf16();
    qsizetype matched = 0;
    for (qsizetype i = from; i < to; ++i) {
        while (matched > 0 && t[i] != p[matched])
            matched = m_border[std::size_t(matched - 1)];
        if (t[i] == p[matched])
            ++matched;
        if (matched == m) {
            out.push_back(i + 1 - m);
            // Starting again from nothing, rather than from the border, keeps the matches from
            // overlapping.
            matched = 0;
        }
    }
    // A match begun before `to` may still end after it.
    return to - matched;
}
