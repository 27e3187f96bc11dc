#pragma once

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A version as numbers: "1.4.0", or the form the updater is started with, "1.32", where the
// last digit of the second part is the revision (1.3.2). Nothing for what is no version.
std::optional<QList<int>> ParseVersion(const QString &text);
// Below zero when `a` is older than `b`, zero when equal, above zero when newer.
int CompareVersions(const QList<int> &a, const QList<int> &b);
// "1.3.2".
QString VersionText(const QList<int> &version);

// `text` of a feed as it may be shown and printed: control characters but line breaks and
// tabs (a terminal's escape sequences among them) and the characters that reorder the text
// around them (bidirectional embeddings, overrides and isolates) are left out.
QString ShownFeedText(const QString &text);

// One product's entry of the update feed.
struct FeedEntry {
    QString version;
    QList<int> numbers;
    QString notes; // as ShownFeedText gives it
    QUrl url;      // https only, without user information; empty when the feed gave none else
};

// The feed is a JSON document {"products": {"<name>": {"version", "notes", "url"}}} or an INI
// file with a section per product and the keys Version, Notes, URL. Product names match
// without regard to letter case.
struct FeedResult {
    enum Status { Ok, Garbage, UnknownProduct };
    Status status = Garbage;
    FeedEntry entry;
};
FeedResult ParseFeed(const QByteArray &feed, const QString &product);
