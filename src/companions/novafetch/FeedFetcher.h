#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the update feed within a size and a time limit: over https, over http only from this
// machine (a test feed), or from a file. Nothing fetched is ever run.
class FeedFetcher : public QObject
{
    Q_OBJECT
public:
    struct Result {
        enum Status { Ok, NotAllowed, Unreachable, TooLarge, TimedOut };
        Status status = Unreachable;
        QByteArray body;
        QString detail; // the system's words for Unreachable
    };

    explicit FeedFetcher(qint64 maxBytes = 256 * 1024, int timeoutMs = 20000,
                         QObject *parent = nullptr);
    ~FeedFetcher() override;

    static bool Allowed(const QUrl &url);

    // Fetches `url`; `finished` follows, also for a file or a refused address.
    void fetch(const QUrl &url);
    // Fetches `url` and returns when it is done, running the event loop meanwhile.
    Result fetchAndWait(const QUrl &url);

Q_SIGNALS:
    void finished(const FeedFetcher::Result &result);

private:
    void finish(Result result);
    Result readFile(const QString &path) const;
    void onReadyRead();
    void onReplyFinished();

    qint64 m_maxBytes;
    int m_timeoutMs;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QTimer m_timer;
    bool m_done = true;
};
