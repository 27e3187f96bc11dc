#pragma once

#include "novafetch/FeedFetcher.h"
#include "novafetch/UpdateFeed.h"
#include "program/ProgramFolder.h"

#include <QObject>
#include <QString>
#include <QUrl>

class TextLookup;

// What the updater tells the user: up to date, a new version with its notes and page, that
// updates come from the system's package manager, or why it could not tell. The texts come from
// the language file.
struct UpdateOutcome {
    enum Kind { UpToDate, NewVersion, Failed, FromPackageManager };
    Kind kind = Failed;
    QString message;
    QString notes;
    QUrl link;
};

// Compares the newest version of a product in the update feed with the one given. The feed's
// address is "Feed" in section [novafetch] of the distributor's novafetch.ini. Where that
// section names a "PackageManager" (a system package), no feed is asked: the check says that
// updates come from it, and where faults are reported.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    UpdateCheck(TextLookup &texts, qint64 maxBytes = 256 * 1024, int timeoutMs = 20000,
                QObject *parent = nullptr);

    static QUrl FeedAddress(const ProgramFolder &folder);
    // The package manager that brings updates, or the empty text.
    static QString PackageManager(const ProgramFolder &folder);

    // Checks; `finished` follows.
    void start(const QString &product, const QString &version);
    UpdateOutcome checkAndWait(const QString &product, const QString &version);

Q_SIGNALS:
    void finished(const UpdateOutcome &outcome);

private:
    UpdateOutcome evaluate(const FeedFetcher::Result &fetched) const;
    UpdateOutcome failure(const char *key, const QString &detail = QString()) const;
    QString text(const char *key, const QStringList &arguments = {}) const;
    void finish(const UpdateOutcome &outcome);

    TextLookup &m_texts;
    FeedFetcher m_fetcher;
    QString m_product;
    QList<int> m_version;
};
