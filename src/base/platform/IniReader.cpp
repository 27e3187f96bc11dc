#include "platform/IniReader.h"

#include "platform/CodePage.h"

#include <QStringDecoder>

namespace
{

QString decodeContent(QByteArrayView content)
{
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
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.sliced(1, value.size() - 2);
    }
    return value;
}

} // namespace

namespace IniReader
{

std::optional<QString> lookup(QByteArrayView content, QStringView section, QStringView key)
{
    const QString text = decodeContent(content);
    const QStringView all(text);
    const QStringView wantedSection = section.trimmed();
    const QStringView wantedKey = key.trimmed();

    bool inSection = false;
    bool sectionSeen = false;
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype end = all.indexOf(u'\n', pos);
        if (end < 0)
            end = all.size();
        QStringView line = all.sliced(pos, end - pos).trimmed();
        pos = end + 1;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            if (sectionSeen)
                return std::nullopt; // only the first matching section counts
            qsizetype close = line.indexOf(u']');
            QStringView name = line.sliced(1, (close < 0 ? line.size() : close) - 1).trimmed();
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QStringView name = (eq < 0 ? line : line.first(eq)).trimmed();
        if (name.compare(wantedKey, Qt::CaseInsensitive) != 0)
            continue;
        if (eq < 0)
            return QString();
        return stripQuotes(line.sliced(eq + 1).trimmed()).toString();
    }
    return std::nullopt;
}

} // namespace IniReader
