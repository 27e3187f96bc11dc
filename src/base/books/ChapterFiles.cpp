/*
 * Cuts a book's text into per-chapter stretches and builds the numbered file names they are
 * written to. ChapterStretches walks the chapters once, keeping the start and title of the open
 * stretch and folding blank ones into the next. ChapterFileName joins the output's base, a
 * zero-padded number and the title as safeTitle cleans it.
 */
#include "books/ChapterFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace
{

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString safeTitle(const QString &title)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|$`'!&;#%{}[]~^");
    QString safe;
    for (const QChar c : title.simplified()) {
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F || unsafe.contains(c) ||
                         c.category() == QChar::Other_Format;
        if (bad && safe.endsWith(u'_'))
            continue;
        safe += bad ? u'_' : c;
    }
    while (safe.startsWith(u'.') || safe.startsWith(u'-') || safe.startsWith(u'_'))
        safe.remove(0, 1);
    safe.truncate(60);
    // Cutting at 60 can split a surrogate pair, so its lone high half is dropped; trimmed() then
    // drops a space left at the cut.
    if (!safe.isEmpty() && safe.back().isHighSurrogate())
        safe.chop(1);
    return safe.trimmed();
}

} // namespace

QList<ChapterStretch> ChapterStretches(const QString &text, const QList<Chapter> &chapters)
{
    QList<ChapterStretch> stretches;
    qsizetype start = 0;
    QString title; // of the stretch from `start`; none before the first chapter
    for (const Chapter &chapter : chapters) {
        // Clamping keeps each cut at or after the last one and inside the text, so a position out
        // of order gives an empty, blank slice.
        const qsizetype at = std::clamp<qsizetype>(chapter.position, start, text.size());
        if (isBlank(QStringView(text).sliced(start, at - start))) {
            // Nothing since the last cut: this chapter goes with it, under the first title.
            if (title.isEmpty())
                title = chapter.title;
            continue;
        }
        stretches.append({title, start, at});
        title = chapter.title;
        start = at;
    }
    // Example: 100 characters with chapters "One" at 0 and "Two" at 40. The first chapter meets an
    // empty slice and only takes the title, giving {"One",0,40} and {"Two",40,100}.
    if (!isBlank(QStringView(text).sliced(start)) || stretches.isEmpty())
        stretches.append({title, start, text.size()});
    return stretches;
}

QString NumberedPath(const QString &output, int number)
{
    return ChapterFileName(output, number, QString());
}

QString ChapterFileName(const QString &output, int number, const QString &title)
{
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? output : output.chopped(suffix.size() + 1);
    // Width 3 is a minimum: 1234 gives "-1234", and "book" with no suffix and 2 gives "book-002".
    QString numbered = base + QStringLiteral("-%1").arg(number, 3, 10, QChar(u'0'));
    const QString safe = safeTitle(title);
    if (!safe.isEmpty())
        numbered += u' ' + safe;
    return suffix.isEmpty() ? numbered : numbered + u'.' + suffix;
}
