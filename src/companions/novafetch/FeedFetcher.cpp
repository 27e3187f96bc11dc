#include "novafetch/FeedFetcher.h"

#include "platform/RegularFile.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace
{
bool IsLoopback(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

FeedFetcher::FeedFetcher(qint64 maxBytes, int timeoutMs, QObject *parent)
    : QObject(parent), m_maxBytes(maxBytes), m_timeoutMs(timeoutMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish({Result::TimedOut, {}, {}}); });
}

FeedFetcher::~FeedFetcher()
{
    if (m_reply)
        m_reply->abort();
}

bool FeedFetcher::Allowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == u"https")
        return !url.host().isEmpty();
    if (url.scheme() == u"http")
        return IsLoopback(url.host());
    return url.isLocalFile() && !url.toLocalFile().isEmpty();
}

void FeedFetcher::fetch(const QUrl &url)
{
    m_done = false;
    m_body.clear();
    if (!Allowed(url)) {
        finish({Result::NotAllowed, {}, {}});
        return;
    }
    if (url.isLocalFile()) {
        finish(readFile(url.toLocalFile()));
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // Never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("novafetch"));
    m_reply = m_network->get(request);
    // Qt would otherwise take in a chunked answer as fast as it comes, whatever is read of
    // it: the reply holds no more than the limit, so that reading it ends the fetch.
    m_reply->setReadBufferSize(m_maxBytes + 1);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBytes)
            finish({Result::TooLarge, {}, {}});
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &FeedFetcher::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &FeedFetcher::onReplyFinished);
    m_timer.start(m_timeoutMs);
}

FeedFetcher::Result FeedFetcher::fetchAndWait(const QUrl &url)
{
    Result result;
    QEventLoop loop;
    const auto connection =
        connect(this, &FeedFetcher::finished, &loop, [&result, &loop](const Result &r) {
            result = r;
            loop.quit();
        });
    fetch(url);
    loop.exec(); // `finished` always comes from the event loop
    disconnect(connection);
    return result;
}

FeedFetcher::Result FeedFetcher::readFile(const QString &path) const
{
    // A folder, a device or a pipe could be endless or never answer: refused, with the
    // reason that holds for each.
    QFile file;
    QString why;
    if (!RegularFile::OpenForReading(file, path, &why))
        return {Result::Unreachable, {}, why};
    const QByteArray body = file.read(m_maxBytes + 1);
    if (body.size() > m_maxBytes)
        return {Result::TooLarge, {}, {}};
    return {Result::Ok, body, {}};
}

void FeedFetcher::onReadyRead()
{
    if (m_done || !m_reply)
        return;
    m_body += m_reply->read(m_maxBytes + 1 - m_body.size());
    if (m_body.size() > m_maxBytes)
        finish({Result::TooLarge, {}, {}});
}

void FeedFetcher::onReplyFinished()
{
    if (m_done || !m_reply)
        return;
    onReadyRead();
    if (m_done)
        return;
    // The server's own words where it answered, the system's where it did not.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299)) {
        const QString reason =
            m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        finish({Result::Unreachable, {}, QStringLiteral("HTTP %1 %2").arg(status).arg(reason)});
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        finish({Result::Unreachable, {}, m_reply->errorString()});
        return;
    }
    finish({Result::Ok, m_body, {}});
}

void FeedFetcher::finish(Result result)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Always after fetch() has returned, so that callers see one order.
    QMetaObject::invokeMethod(
        this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
}
