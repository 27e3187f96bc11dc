// Both list readers over arbitrary bytes: the language-name look-up and the pronunciation
// correction of a fixed text, checked against a plain reference and for a sane position map.
#include "speaking/SpokenTextMap.h"
#include "text/LanguageNames.h"
#include "text/ListReader.h"
#include "text/Pronunciation.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <QString>

namespace
{

// The fixed text that every input's list corrects. It holds upper case, which the reference lowers
// once a list has a record, and the %CRLF marker, which the reference turns into a line break
// after each record. The stretches of repeated letters give search forms that match many times and
// overlap themselves.
const QString kText =
    QStringLiteral(
        "Das Team traf sich zum Meeting im Restaurant. Der COMPUTER lädt ein Update herunter, "
        "%CRLF dann E-Mail an den Cousin. İstanbul, Straße, 007 und +5 Chancen.\r\nEnde ")
    // Periodic stretches, where long search forms find their worst cases.
    + QString(70, u'a') + u'b' + QString(50, u'a') + QStringLiteral("ab").repeated(40) +
    QStringLiteral("ac");

// The length cap, in UTF-16 units, passed to correct() and applied in Reference::replace. A list
// whose rewrite would grow the text past it must end with OutOfMemory (see the check after the
// correction).
constexpr qsizetype kMaxLength = 1 << 12;

void check(bool condition)
{
    // abort() rather than assert(), so the check still runs in builds without debugging and the
    // fuzzer records the input as a crash.
    if (!condition)
        std::abort();
}

// What the correction must come to, done the slow and obvious way: every rewrite kept as a
// step of its own, positions mapped back through the steps one by one.
struct Step {
    // Where each match started in the text before this step, ascending, because indexOf scans
    // forward and matches never overlap.
    std::vector<qsizetype> oldStarts;
    qsizetype oldLength;
    qsizetype newLength;
    // Size of the text before the step; an empty range at the end of the text maps onto it.
    qsizetype oldSize;
};

struct Reference {
    QString text;
    std::vector<Step> steps;
    ErrorRecord error;
    // Set when a rewrite would pass kMaxLength; the reference then stops reading the list.
    bool tooLong = false;

    // Replaces non-overlapping matches from left to right, resuming after each match. The search
    // must not be empty, or the loop never advances. For example, "abab" with search "ab" and
    // replacement "x" records starts {0, 2} and yields "xx". A result over kMaxLength returns
    // false and leaves both text and steps as they were.
    bool replace(const QString &search, const QString &replacement)
    {
        Step step{{}, search.size(), replacement.size(), text.size()};
        QString next;
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(search); at >= 0; at = text.indexOf(search, at)) {
            step.oldStarts.push_back(at);
            next += QStringView(text).sliced(from, at - from);
            next += replacement;
            at += search.size();
            from = at;
        }
        next += QStringView(text).sliced(from);
        if (next.size() > kMaxLength)
            return false;
        // A step without matches maps every offset onto itself, so it is not kept.
        if (!step.oldStarts.empty())
            steps.push_back(std::move(step));
        text = next;
        return true;
    }

    // Maps one offset of the text after the step to a range before it. The i-th replacement starts
    // at oldStarts[i] + i * (newLength - oldLength), since each earlier one shifted it by the
    // difference. With the "abab" to "xx" step above, the starts are 0 and 1. Offset 1 falls
    // inside the second replacement and maps to {2, 2}, the whole "ab" it came from.
    static CorrectedText::Range mapChar(const Step &step, qsizetype offset)
    {
        auto newStart = [&step](std::size_t i) {
            return step.oldStarts[i] + qsizetype(i) * (step.newLength - step.oldLength);
        };
        // The binary search leaves lo as the count of replacements that start at or before the
        // offset.
        std::size_t lo = 0, hi = step.oldStarts.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (newStart(mid) <= offset)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == 0)
            return {offset, 1};
        const std::size_t i = lo - 1;
        if (offset < newStart(i) + step.newLength)
            return {step.oldStarts[i], step.oldLength};
        // The offset lies past replacement i: shift it back by that replacement's end in both
        // texts. With an empty replacement the offset is never inside one and lands on the
        // character after the removed match.
        return {offset - newStart(i) - step.newLength + step.oldStarts[i] + step.oldLength, 1};
    }

    // Walks the steps from the newest to the oldest. A range that touches part of a replacement
    // widens to the whole search it replaced. An offset at or past the end stays an empty range
    // and follows each step's old size to the end of the source.
    CorrectedText::Range toSourceRange(qsizetype offset) const
    {
        CorrectedText::Range range = offset < text.size() ? CorrectedText::Range{offset, 1}
                                                          : CorrectedText::Range{text.size(), 0};
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (range.length == 0) {
                range = {step->oldSize, 0};
                continue;
            }
            const auto first = mapChar(*step, range.start);
            const auto last = mapChar(*step, range.start + range.length - 1);
            range = {first.start, last.start + last.length - first.start};
        }
        return range;
    }
};

Reference reference(const QByteArray &bytes)
{
    Reference ref;
    ref.text = kText;
    // Records of two fields are read as search and replacement. Reading stops at the end or at the
    // first record that fails, and the reader's error is kept either way.
    ListReader reader(bytes, QStringLiteral("fuzz"));
    std::array<ListField, 2> record;
    bool lowered = false;
    while (!reader.atEnd() && reader.readRecord(record.data(), 2)) {
        if (!lowered) {
            CorrectedText t(ref.text);
            t.lowerCase();
            ref.text = t.text();
            lowered = true;
        }
        CorrectedText search(record[0].text), replacement(record[1].text);
        search.lowerCase();
        replacement.lowerCase();
        // An empty search is skipped; a rewrite over the cap ends the list.
        if (!search.text().isEmpty() && !ref.replace(search.text(), replacement.text())) {
            ref.tooLong = true;
            break;
        }
        // The result is not checked, because this rewrite shortens the text by three units per
        // match and so cannot pass the cap.
        ref.replace(QStringLiteral("%crlf"), QStringLiteral("\r\n"));
    }
    ref.error = reader.error();
    return ref;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Four codes, including zero and a negative one. Each may fail only with one of the three
    // listed errors, and a name that is found never holds a line break.
    for (qint32 code : {1031, 1033, 0, -1}) {
        ErrorRecord error;
        const auto name = LookUpLanguageName(bytes, QStringLiteral("fuzz"), code, error);
        check(error.Number == 0 || error.Number == ErrorNumber::TypeMismatch ||
              error.Number == ErrorNumber::PastEnd || error.Number == ErrorNumber::BadFileFormat);
        check(!name || (!name->contains(u'\r') && !name->contains(u'\n')));
    }

    ErrorRecord error;
    // The list is read and applied by the real code and must agree with the reference in text and
    // error, stay within the cap, and still span the whole fixed text.
    const CorrectedText corrected = PronunciationList::read(bytes, QStringLiteral("fuzz"), error)
                                        ->correct(kText, error, kMaxLength);
    const Reference expected = reference(bytes);
    check(corrected.text() == expected.text);
    check(expected.tooLong ? error.Number == ErrorNumber::OutOfMemory
                           : error.Number == expected.error.Number);
    check(corrected.text().size() <= kMaxLength);
    check(corrected.sourceLength() == kText.size());

    // The map: monotonic, inside the source, the end onto the end; the word heard there
    // inside the text.
    SpokenTextMap spoken;
    spoken.add(0, kText);
    const qsizetype n = corrected.text().size();
    // About 256 probes, whatever the corrected length. The increment shortens the last stride so
    // that the end is always probed: with n = 1000 and a step of 3, i goes from 999 to 1000, not
    // to 1002.
    const qsizetype step = std::max<qsizetype>(1, n / 256);
    qsizetype previousEnd = 0;
    qsizetype previousStart = 0;
    for (qsizetype i = 0; i <= n; i += (i + step <= n || i == n) ? step : n - i) {
        const CorrectedText::Range r = corrected.toSourceRange(i);
        // Each mapped range must equal the reference and stay inside the source. Starts and ends
        // never go backwards, and only the end maps to an empty range.
        check(r == expected.toSourceRange(i));
        check(r.start >= 0 && r.length >= 0 && r.start + r.length <= kText.size());
        check(r.start >= previousStart);
        check(r.start + r.length >= previousEnd);
        check((i < n) == (r.length > 0));
        previousStart = r.start;
        previousEnd = r.start + r.length;
        // The spoken-word look-up at the mapped start must give a word inside the text.
        const auto s = spoken.word(r.start, kText.size());
        check(s && s->start >= 0 && s->length >= 0 && s->start + s->length <= kText.size());
        if (i == n)
            break;
    }
    check(corrected.toSourceRange(n).start == kText.size());
    return 0;
}
