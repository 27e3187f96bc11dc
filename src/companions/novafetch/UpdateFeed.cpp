/*
 * Reads the update feed for one product. ParseFeed tries JSON first and falls back to INI unless
 * the text begins with '{'; FromJson and FromIni both find the product and pass its version, notes
 * and link to Entry, which parses the version, filters the notes through ShownFeedText and keeps
 * only an https link without user information. A bad version makes the whole feed Garbage; a bad
 * link only leaves the link empty.
 */
#include "novafetch/UpdateFeed.h"

#include "platform/IniReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace
{
// Notes longer than this are no release notes.
constexpr qsizetype kMaxNotes = 8000;

// A link with a user name or password in it ("https://x@host/") is refused: shown or
// opened, it passes for a link to a host that it is not.
QUrl HttpsLink(const QString &text)
{
    // StrictMode makes a malformed address invalid rather than guessed at.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty() ||
        !url.userInfo().isEmpty())
        return QUrl();
    return url;
}

std::optional<FeedEntry> Entry(const QString &version, const QString &notes, const QString &url)
{
    const std::optional<QList<int>> numbers = ParseVersion(version.trimmed());
    if (!numbers)
        return std::nullopt;
    // Notes are cut to kMaxNotes characters before filtering; the version kept is the feed's own
    // text, trimmed.
    return FeedEntry{version.trimmed(), *numbers, ShownFeedText(notes.left(kMaxNotes)).trimmed(),
                     HttpsLink(url)};
}

FeedResult FromJson(const QJsonObject &root, const QString &product)
{
    // A document without a "products" object is Garbage, the default status.
    const QJsonValue products = root.value(QStringLiteral("products"));
    if (!products.isObject())
        return {};
    const QJsonObject list = products.toObject();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // The first key in the object's iteration order that matches without regard to case is
        // used.
        if (it.key().compare(product, Qt::CaseInsensitive) != 0)
            continue;
        // A value that is no object reads as empty, so its missing version makes the feed Garbage.
        const QJsonObject item = it.value().toObject();
        const auto entry = Entry(item.value(QStringLiteral("version")).toString(),
                                 item.value(QStringLiteral("notes")).toString(),
                                 item.value(QStringLiteral("url")).toString());
        if (!entry)
            return {};
        return {FeedResult::Ok, *entry};
    }
    return {FeedResult::UnknownProduct, {}};
}

FeedResult FromIni(QByteArray feed, const QString &product)
{
    // A NUL byte makes the feed Garbage before any text is read.
    if (feed.contains('\0'))
        return {};
    // Read as UTF-8 when it is, as the INI reader does with a byte-order mark.
    if (!feed.startsWith("\xEF\xBB\xBF") && QString::fromUtf8(feed).toUtf8() == feed)
        feed.prepend("\xEF\xBB\xBF");
    const QString text = QString::fromUtf8(feed);
    static const QRegularExpression section(QStringLiteral("^\\s*\\[[^\\]\\r\\n]+\\]"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression version(QStringLiteral("^\\s*version\\s*="),
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::CaseInsensitiveOption);
    // Arbitrary text is Garbage, not an INI file lacking the product: it needs a section header
    // and a version line somewhere.
    if (!text.contains(section) || !text.contains(version))
        return {};
    const auto value = [&feed, &product](const char *key) {
        return IniReader::lookup(feed, product, QString::fromLatin1(key)).value_or(QString());
    };
    // A section without Version counts as an unknown product; a Version that does not parse is
    // Garbage below.
    if (!IniReader::lookup(feed, product, QStringLiteral("Version")))
        return {FeedResult::UnknownProduct, {}};
    const auto entry = Entry(value("Version"), value("Notes"), value("URL"));
    if (!entry)
        return {};
    return {FeedResult::Ok, *entry};
}
} // namespace

QString ShownFeedText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 controls except line break and tab, including '\r', are dropped, as are DEL and the
        // C1 range: "a\r\nb" becomes "a\nb".
        const bool control = (u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7F && u <= 0x9F);
        const bool reorders = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (!control && !reorders)
            shown += c;
    }
    return shown;
}

std::optional<QList<int>> ParseVersion(const QString &text)
{
    // One to four parts of one to six digits, so toInt cannot overflow; "v1.2" and "1.2.3.4.5"
    // fail.
    static const QRegularExpression form(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QStringList parts = text.split(u'.');
    // The second part's last digit becomes the revision: "1.32" gives [1,3,2], "1.05" gives
    // [1,0,5], "1.4" stays [1,4].
    if (parts.size() == 2 && parts.at(1).size() >= 2) {
        const QString minorAndRevision = parts.takeLast();
        parts << minorAndRevision.chopped(1) << minorAndRevision.right(1);
    }
    QList<int> numbers;
    for (const QString &part : parts)
        numbers << part.toInt();
    return numbers;
}

int CompareVersions(const QList<int> &a, const QList<int> &b)
{
    // The shorter list is padded with zeros, so [1,4] equals [1,4,0].
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a.at(i) : 0;
        const int y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString VersionText(const QList<int> &version)
{
    QStringList parts;
    for (int n : version)
        parts << QString::number(n);
    // Pads to three parts: [2] gives "2.0.0"; four parts stay four.
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    return parts.join(u'.');
}

FeedResult ParseFeed(const QByteArray &feed, const QString &product)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(feed, &error);
    // A valid JSON object is read as JSON even without "products", and is then Garbage.
    if (error.error == QJsonParseError::NoError && json.isObject())
        return FromJson(json.object(), product);
    if (feed.trimmed().startsWith('{'))
        return {}; // broken JSON is no INI file either
    return FromIni(feed, product);
}
