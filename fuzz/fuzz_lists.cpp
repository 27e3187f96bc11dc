// Both list readers over arbitrary bytes: the language-name look-up and the pronunciation
// correction of a fixed text, checked against a plain reference and for a sane position map.
#include "speech/LanguageNames.h"
#include "speech/ListReader.h"
#include "speech/Pronunciation.h"

#include <QString>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kText = QStringLiteral(
    "Das Team traf sich zum Meeting im Restaurant. Der COMPUTER lädt ein Update herunter, "
    "%CRLF dann E-Mail an den Cousin. İstanbul, Straße, 007 und +5 Chancen.\r\nEnde");

constexpr qsizetype kMaxLength = 1 << 16;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// What the correction must come to, done the slow and obvious way.
QString reference(const QByteArray &bytes, ErrorRecord &error, bool &tooLong)
{
    QString text = kText;
    ListReader reader(bytes, QStringLiteral("fuzz"));
    std::array<ListField, 2> record;
    bool lowered = false;
    while (!reader.atEnd() && reader.readRecord(record.data(), 2)) {
        if (!lowered) {
            CorrectedText t(text);
            t.lowerCase();
            text = t.text();
            lowered = true;
        }
        CorrectedText search(record[0].text), replacement(record[1].text);
        search.lowerCase();
        replacement.lowerCase();
        if (!search.text().isEmpty()) {
            QString next = text;
            next.replace(search.text(), replacement.text());
            if (next.size() > kMaxLength) {
                tooLong = true;
                break;
            }
            text = next;
        }
        text.replace(QStringLiteral("%crlf"), QStringLiteral("\r\n"));
    }
    error = reader.error();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    for (qint32 code : {1031, 1033, 0, -1}) {
        ErrorRecord error;
        const auto name = LookUpLanguageName(bytes, QStringLiteral("fuzz"), code, error);
        check(error.Number == 0 || error.Number == ListError::TypeMismatch ||
              error.Number == ListError::PastEnd || error.Number == ListError::BadFileFormat);
        check(!name || (!name->contains(u'\r') && !name->contains(u'\n')));
    }

    ErrorRecord error;
    const CorrectedText corrected =
        CorrectPronunciationList(kText, bytes, QStringLiteral("fuzz"), error, kMaxLength);
    ErrorRecord referenceError;
    bool tooLong = false;
    const QString expected = reference(bytes, referenceError, tooLong);
    check(corrected.text() == expected);
    check(tooLong ? error.Number == ListError::OutOfMemory : error.Number == referenceError.Number);
    check(corrected.text().size() <= kMaxLength);
    check(corrected.sourceLength() == kText.size());

    // The map: monotonic, inside the source, the end onto the end.
    const qsizetype n = corrected.text().size();
    const qsizetype step = std::max<qsizetype>(1, n / 512);
    qsizetype previousEnd = 0;
    qsizetype previousStart = 0;
    for (qsizetype i = 0; i <= n; i += (i + step <= n || i == n) ? step : n - i) {
        const CorrectedText::Range r = corrected.toSourceRange(i);
        check(r.start >= 0 && r.length >= 0 && r.start + r.length <= kText.size());
        check(r.start >= previousStart);
        check(r.start + r.length >= previousEnd);
        check((i < n) == (r.length > 0));
        previousStart = r.start;
        previousEnd = r.start + r.length;
        const DocumentSelection s = SpokenWordSelection(kText, 0, corrected, i);
        check(s.start >= 0 && s.length >= 0 && s.start + s.length <= kText.size());
        if (i == n)
            break;
    }
    check(corrected.toSourceRange(n).start == kText.size());
    return 0;
}
