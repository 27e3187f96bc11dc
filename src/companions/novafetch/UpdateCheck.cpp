/*
 * Turns a product and its version into an UpdateOutcome. start() parses the version, then either
 * answers at once (bad input, or a package manager named in novafetch.ini) or has FeedFetcher
 * fetch the feed; the fetcher's finished signal runs evaluate(), which maps fetch failures to
 * messages or compares the feed's version with the stored one. Every outcome leaves through
 * finish(), after start() has returned, which checkAndWait relies on.
 */
#include "novafetch/UpdateCheck.h"

#include "help/HelpLinks.h"
#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"

#include <QEventLoop>

UpdateCheck::UpdateCheck(TextLookup &texts, qint64 maxBytes, int timeoutMs, QObject *parent)
    : QObject(parent), m_texts(texts), m_fetcher(maxBytes, timeoutMs)
{
    connect(&m_fetcher, &FeedFetcher::finished, this,
            [this](const FeedFetcher::Result &fetched) { finish(evaluate(fetched)); });
}

namespace
{
// Reads `key` of section [novafetch] in the distributor's novafetch.ini with an empty default,
// trimmed.
QString NovafetchValue(const ProgramFolder &folder, const QString &key)
{
    return ReadIniString(QStringLiteral("novafetch"), key, QString(),
                         folder.distributorFile(QStringLiteral("novafetch.ini")), 2048)
        .trimmed();
}
} // namespace

QUrl UpdateCheck::FeedAddress(const ProgramFolder &folder)
{
    // StrictMode makes a malformed address invalid; FeedFetcher::Allowed refuses it and evaluate
    // shows novafetch_err_nofeed.
    return QUrl(NovafetchValue(folder, QStringLiteral("Feed")), QUrl::StrictMode);
}

QString UpdateCheck::PackageManager(const ProgramFolder &folder)
{
    return NovafetchValue(folder, QStringLiteral("PackageManager"));
}

QString UpdateCheck::text(const char *key, const QStringList &arguments) const
{
    return FillPlaceholders(m_texts.GetLanguageString(QString::fromLatin1(key)), arguments);
}

UpdateOutcome UpdateCheck::failure(const char *key, const QString &detail) const
{
    // A null detail uses the key's text alone; any other, even empty, fills its placeholder. The
    // reason is then wrapped in novafetch_failed.
    const QString reason = detail.isNull() ? text(key) : text(key, {detail});
    return {UpdateOutcome::Failed, text("novafetch_failed", {reason}), {}, {}};
}

void UpdateCheck::start(const QString &product, const QString &version)
{
    m_product = product;
    const std::optional<QList<int>> current = ParseVersion(version.trimmed());
    // Either fault ends the check before any fetch, with the version as given in the message.
    if (product.trimmed().isEmpty() || !current) {
        const UpdateOutcome outcome = failure("novafetch_err_badversion", version);
        // Queued so finished comes after start returns: emitted now, checkAndWait's lambda would
        // quit its loop before loop.exec() runs.
        QMetaObject::invokeMethod(
            this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
        return;
    }
    m_version = *current;
    const QString manager = PackageManager(m_texts.programFolder());
    // A named package manager means no feed is asked; the message adds where faults are reported.
    if (!manager.isEmpty()) {
        const QString bugs =
            HelpLinks::WebLink(m_texts, HelpLinks::WebPage::BugReport).toDisplayString();
        const UpdateOutcome outcome{
            UpdateOutcome::FromPackageManager,
            text("novafetch_packagemanager", {m_product, VersionText(m_version), manager}) + u'\n' +
                text("novafetch_bugreport", {bugs}),
            {},
            {}};
        QMetaObject::invokeMethod(
            this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
        return;
    }
    // An address FeedFetcher refuses still ends in its finished signal, with NotAllowed.
    m_fetcher.fetch(FeedAddress(m_texts.programFolder()));
}

UpdateOutcome UpdateCheck::checkAndWait(const QString &product, const QString &version)
{
    UpdateOutcome outcome;
    QEventLoop loop;
    const auto connection =
        connect(this, &UpdateCheck::finished, &loop, [&outcome, &loop](const UpdateOutcome &o) {
            outcome = o;
            loop.quit();
        });
    start(product, version);
    loop.exec(); // `finished` always comes from the event loop
    disconnect(connection);
    return outcome;
}

UpdateOutcome UpdateCheck::evaluate(const FeedFetcher::Result &fetched) const
{
    // Each fetch failure has its own text; only Unreachable carries the system's or server's
    // words.
    switch (fetched.status) {
    case FeedFetcher::Result::NotAllowed:
        return {UpdateOutcome::Failed, text("novafetch_err_nofeed"), {}, {}};
    case FeedFetcher::Result::Unreachable:
        return failure("novafetch_err_unreachable", fetched.detail);
    case FeedFetcher::Result::TooLarge:
        return failure("novafetch_err_toolarge");
    case FeedFetcher::Result::TimedOut:
        return failure("novafetch_err_timeout");
    case FeedFetcher::Result::Ok:
        break;
    }
    const FeedResult feed = ParseFeed(fetched.body, m_product);
    if (feed.status == FeedResult::Garbage)
        return failure("novafetch_err_garbage");
    if (feed.status == FeedResult::UnknownProduct)
        return failure("novafetch_err_unknownproduct", m_product);
    const QString current = VersionText(m_version);
    // Missing parts count as zero: feed [1,4] against [1,3,2] is newer; a feed version equal or
    // older counts as up to date.
    if (CompareVersions(feed.entry.numbers, m_version) <= 0)
        return {UpdateOutcome::UpToDate, text("novafetch_uptodate", {m_product, current}), {}, {}};
    return {UpdateOutcome::NewVersion,
            text("novafetch_newversion", {m_product, feed.entry.version, current}),
            feed.entry.notes, feed.entry.url};
}

// The one place finished is emitted, for both the queued early outcomes and the evaluated ones.
void UpdateCheck::finish(const UpdateOutcome &outcome)
{
    Q_EMIT finished(outcome);
}
