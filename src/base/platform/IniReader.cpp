/*
 * Reads values from INI content held in memory. The content is first decoded according to its
 * byte-order mark, or as Windows-1252 when there is none. Then walkSection goes through the first
 * section with the requested name, and two different collectors work on its entries: lookup stops
 * at the first matching key, while section gathers the first entry of each wanted name in file
 * order.
 */
#include "platform/IniReader.h"

#include "platform/CodePage.h"

#include <QSet>
#include <QStringDecoder>

namespace
{

QString decodeContent(QByteArrayView content)
{
    // Only a leading BOM selects UTF-8 or UTF-16. UTF-8 text without a BOM is decoded as
    // Windows-1252, one character per byte.
    if (content.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(content.sliced(3));
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(content.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                              : QStringDecoder::Utf16BE);
        return decoder(content.sliced(2));
    }
    return CodePage::decode(content);
}

QStringView stripQuotes(QStringView value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // The quotes are removed only when both ends carry the same kind of quote. A value made of
        // a single quote character, or with mixed quotes, stays as it is, and no inner spaces are
        // trimmed.
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.sliced(1, value.size() - 2);
    }
    return value;
}

// Walks the lines of the first section named `section`, handing each entry's name and value
// to `take` until it returns false.
template <typename Take> void walkSection(QStringView all, QStringView section, Take take)
{
    const QStringView wantedSection = section.trimmed();
    bool inSection = false;
    bool sectionSeen = false;
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = all.indexOf(u'\n', pos);
        if (end < 0)
            end = all.size();
        // trimmed() also removes the '\r' of CRLF line endings. Lines that come before any section
        // header are never part of a section.
        QStringView line = all.sliced(pos, end - pos).trimmed();
        pos = end + 1;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            // Once the wanted section has begun, the next header ends the walk, so a later section
            // with the same name is ignored.
            if (sectionSeen)
                return; // only the first matching section counts
            qsizetype close = line.indexOf(u']');
            // A header with no ']' takes its name from the rest of the line. Names are compared
            // case-insensitively after trimming.
            QStringView name = line.sliced(1, (close < 0 ? line.size() : close) - 1).trimmed();
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The name and value are split at the first '=', so later '=' characters stay in the
        // value. A line that is only "=" gives an empty name.
        const QStringView name = (eq < 0 ? line : line.first(eq)).trimmed();
        // A name without "=" has the empty value.
        const QStringView value =
            eq < 0 ? QStringView() : stripQuotes(line.sliced(eq + 1).trimmed());
        if (!take(name, value))
            return;
    }
}

} // namespace

namespace IniReader
{

std::optional<QString> lookup(QByteArrayView content, QStringView section, QStringView key)
{
    const QString text = decodeContent(content);
    const QStringView wantedKey = key.trimmed();
    std::optional<QString> found;
    walkSection(text, section, [&](QStringView name, QStringView value) {
        // The key is compared case-insensitively after both sides are trimmed. The first match
        // wins and stops the walk. When no match is found, the result is std::nullopt, not an
        // empty string.
        if (name.compare(wantedKey, Qt::CaseInsensitive) != 0)
            return true;
        found = value.toString();
        return false;
    });
    return found;
}

QList<Entry> section(QByteArrayView content, QStringView section,
                     const std::function<bool(const QString &lowerKey)> &wanted)
{
    const QString text = decodeContent(content);
    QList<Entry> entries;
    QSet<QString> seen;
    walkSection(text, section, [&](QStringView name, QStringView value) {
        const QString key = name.toString().toLower();
        // The first entry of a name wins.
        if (!seen.contains(key) && wanted(key)) {
            seen.insert(key);
            entries.append({name.toString(), value.toString()});
        }
        return true;
    });
    return entries;
}

} // namespace IniReader
