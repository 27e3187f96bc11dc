// The updater: versions, the feed in both forms, fetching within limits from a feed served on
// 127.0.0.1 and from a file, the messages, its window and the program itself.
#include "AccessibleControls.h"
#include "i18n/TextLookup.h"
#include "novafetch/FeedFetcher.h"
#include "novafetch/NovafetchWindow.h"
#include "novafetch/UpdateCheck.h"
#include "novafetch/UpdateFeed.h"
#include "RecordingLauncher.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// JSON feed used by most slots: Parlora at 1.4.0 with two lines of notes and an https link, and
// Other with only a version. The expected messages in feeds, outcomes and feedAddresses are built
// from these exact values, so changing them means changing those rows too.
const QByteArray kJsonFeed =
    "{\"products\": {\n"
    "    \"Parlora\": {\"version\": \"1.4.0\", \"notes\": \"Faster start.\\nNew voices.\",\n"
    "                \"url\": \"https://www.example.com/parlora/\"},\n"
    "    \"Other\": {\"version\": \"9.9\"}}}";

// A web server on 127.0.0.1 that answers every request the same way.
class FeedServer : public QObject
{
public:
    // Serve sends body with a Content-Length. NotFound sends a 404. Endless and Trickle stream a
    // body of unknown length, Endless 64 KiB every millisecond and Trickle one blank every 50 ms.
    // EndlessChunked streams 64 KiB chunks. HugeLength announces 9000000000 bytes but sends one.
    // Hangup aborts the connection.
    enum Mode { Serve, NotFound, Endless, EndlessChunked, Trickle, HugeLength, Hangup };

    // Listens on a loopback port the system picks. Replies are written from slots run by this
    // thread's event loop, so a slot must keep that loop running (checkAndWait, qWait or QTRY) or
    // nothing is ever answered.
    FeedServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        // Takes every pending connection each time the signal fires. The accepted sockets are
        // children of the QTcpServer, so they go away with the server object.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    QUrl url(const char *path = "/versions.json") const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                        .arg(m_server.serverPort())
                        .arg(QLatin1String(path)));
    }
    // Read when a request arrives, not when the server starts, so setting it after construction
    // still takes effect.
    Mode mode = Serve;
    // Also read per request: programChecksTheFeedBesideIt swaps the body between two runs of the
    // program against the same server.
    QByteArray body = kJsonFeed;
    // Exposed so a slot can attach its own handler to newConnection and count the connections
    // made.
    QTcpServer &listener() { return m_server; }

private:
    // Answers only once the data read holds the blank line that ends a request head. Hangup
    // answers on the first data, whatever it holds.
    void answer(QTcpSocket *socket)
    {
        if (!socket->readAll().contains("\r\n\r\n") && mode != Hangup)
            return;
        switch (mode) {
        case Serve:
            // The length comes from body.size(), which counts bytes, so a body with multi-byte
            // UTF-8 characters still gets a matching header.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
            break;
        case NotFound:
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: "
                          "close\r\n\r\nnot found");
            socket->disconnectFromHost();
            break;
        case HugeLength:
            // The announced length needs more than 32 bits and only one byte follows, with the
            // connection left open. The expected too-large failure can therefore come only from
            // the header, not from the bytes received.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 9000000000\r\n\r\n{");
            break;
        case EndlessChunked: {
            // "1\r\n{\r\n" is a one-byte chunk holding "{". Each later chunk header 10000 is hex
            // for 65536, which matches the 64 * 1024 blanks that follow it.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n1\r\n{\r\n");
            // Parenting the timer to the socket stops it once the socket is deleted. The state
            // check keeps it from writing after the client has gone.
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("10000\r\n" + QByteArray(64 * 1024, ' ') + "\r\n");
            });
            timer->start(1);
            break;
        }
        case Endless:
        case Trickle: {
            // With neither a length nor chunked encoding, the body can only end when the
            // connection closes, so the client has to stop on its own limits.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{");
            auto *timer = new QTimer(socket);
            const bool fast = mode == Endless;
            connect(timer, &QTimer::timeout, socket, [socket, fast] {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(fast ? QByteArray(64 * 1024, ' ') : QByteArray(" "));
            });
            // At one byte per 50 ms, Trickle sends about 30 bytes in a 1500 ms check, far under 64
            // KiB, so only the time limit can end it. Endless passes 64 KiB on its first tick.
            timer->start(fast ? 1 : 50);
            break;
        }
        case Hangup:
            // Drops the connection with no reply at all, which the client sees as a network error.
            socket->abort();
            break;
        }
    }

    QTcpServer m_server;
};

// A server on 127.0.0.1 that sends an endless chunked answer as fast as the client takes it,
// from a thread of its own, and counts what it sent; it gives up after 256 MiB.
class FloodServer
{
public:
    // Uses plain sockets on a thread of its own, so the sending is not paced by the slot's event
    // loop; only the client's reading, through TCP flow control, holds it back. The zeroed address
    // has port 0, so the system picks one and getsockname reads it back.
    FloodServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // If any of the three calls fails, qFatal ends the whole run.
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            qFatal("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting the listener down first lets serve leave accept when no client ever connected. join
    // then waits for serve, which ends at the 256 MiB cap, on a failed send, or when accept
    // returns an error.
    ~FloodServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/v.json").arg(m_port)); }
    // Read from the test thread while serve adds to it, hence the atomic counter.
    qint64 sent() const { return m_sent; }

private:
    void serve()
    {
        // Accepts exactly one client and serves it until the loop ends.
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char request[4096];
        // Reads the request once just to take it off the socket; its contents are never checked.
        [[maybe_unused]] const auto got = ::recv(client, request, sizeof request, 0);
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n";
        // Each send offers 65543 bytes: the 7-byte header "10000\r\n", 65536 blanks and the
        // closing CRLF.
        const QByteArray chunk = "10000\r\n" + QByteArray(64 * 1024, ' ') + "\r\n";
        ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
        // The cap is 256 << 20 = 268435456 bytes. send blocks while the client is not reading and
        // fails once it has closed. MSG_NOSIGNAL turns a closed peer into an error return instead
        // of SIGPIPE.
        while (m_sent < (qint64(256) << 20)) {
            const ssize_t n = ::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            // Counts what the kernel accepted, including bytes still in socket buffers, so sent()
            // is at least what the client read.
            m_sent += n;
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};
} // namespace

// The slots share env, whose folder holds novafetch.ini and the other files the updater reads;
// each slot rewrites the files it depends on.
class TestNovafetch : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Declared after env, so env is constructed first and its folder is ready when TextLookup is
    // built from it.
    TextLookup texts{env.folder()};

    // Overwrites novafetch.ini with a Feed line holding the percent-encoded address, using CRLF
    // line ends, so each call replaces the previous feed.
    void useFeed(const QUrl &url)
    {
        env.writeFile(QStringLiteral("novafetch.ini"),
                      "[novafetch]\r\nFeed=" + url.toEncoded() + "\r\n");
    }
    // Looks up a key and fills %1, %2 and so on from arguments in order. For example,
    // novafetch_uptodate with {"Parlora", "1.4.0"} puts Parlora for %1 and 1.4.0 for %2.
    QString text(const char *key, const QStringList &arguments = {}) const
    {
        QString value = texts.GetLanguageString(QString::fromLatin1(key));
        for (qsizetype i = 0; i < arguments.size(); ++i)
            value.replace(u'%' + QString::number(i + 1), arguments.at(i));
        return value;
    }
    // Resolves the reason first, then puts it as %1 of novafetch_failed, giving the full text
    // expected for a failed check.
    QString failed(const char *reason, const QStringList &arguments = {}) const
    {
        return text("novafetch_failed", {text(reason, arguments)});
    }

private Q_SLOTS:
    // QTest runs initTestCase before any _data slot, so rows built with text() already see the
    // English strings.
    void initTestCase() { texts.SetCurrentLanguage(QStringLiteral("english")); }

    // In the two-part form, the last digit of a multi-digit second part is the revision and the
    // digits before it are the minor: 1.32 gives 1.3.2 and 1.100 gives 1.10.0. A single digit, as
    // in 1.4, is the minor alone. Letters, signs, blanks, a fifth part or a part too large are
    // rejected.
    void versions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed"); // empty: no version
        QTest::newRow("updater form") << "1.32"
                                      << "1.3.2";
        QTest::newRow("updater form, minor 10") << "1.100"
                                                << "1.10.0";
        QTest::newRow("two parts, one digit") << "1.4"
                                              << "1.4.0";
        QTest::newRow("three parts") << "1.4.0"
                                     << "1.4.0";
        QTest::newRow("four parts") << "2.0.1.7"
                                    << "2.0.1.7";
        QTest::newRow("one part") << "3"
                                  << "3.0.0";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters") << "1.3b"
                                 << "";
        QTest::newRow("minus") << "-1.3"
                               << "";
        QTest::newRow("five parts") << "1.2.3.4.5"
                                    << "";
        QTest::newRow("huge") << "99999999999.1"
                              << "";
        QTest::newRow("blank inside") << "1. 3"
                                      << "";
    }
    // has_value must agree with whether a parsed form is given. VersionText pads to three parts
    // and keeps a fourth, as in 2.0.1.7.
    void versions()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        const auto version = ParseVersion(text);
        QCOMPARE(version.has_value(), !parsed.isEmpty());
        if (version)
            QCOMPARE(VersionText(*version), parsed);
    }

    void comparing_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal across forms") << "1.32"
                                            << "1.3.2" << 0;
        QTest::newRow("trailing zeros") << "1.4"
                                        << "1.4.0.0" << 0;
        QTest::newRow("revision") << "1.32"
                                  << "1.3.3" << -1;
        QTest::newRow("minor 10 after 3") << "1.100"
                                          << "1.32" << 1;
        QTest::newRow("major") << "2.0.0"
                               << "1.99" << 1;
    }
    void comparing()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Dereferences without a check, so every row here must hold two parseable versions. The
        // reversed call checks that swapping the arguments flips the sign.
        QCOMPARE(CompareVersions(*ParseVersion(a), *ParseVersion(b)), order);
        QCOMPARE(CompareVersions(*ParseVersion(b), *ParseVersion(a)), -order);
    }

    // Product names match whatever their letter case, in both forms. A link survives only as
    // https, and a feed without a usable version, or without the products object, is Garbage
    // rather than UnknownProduct.
    void feeds_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::newRow("JSON") << kJsonFeed << "Parlora" << int(FeedResult::Ok) << "1.4.0"
                              << "https://www.example.com/parlora/";
        QTest::newRow("JSON, name in other letter case")
            << kJsonFeed << "PARLORA" << int(FeedResult::Ok) << "1.4.0"
            << "https://www.example.com/parlora/";
        QTest::newRow("JSON, no link") << kJsonFeed << "Other" << int(FeedResult::Ok) << "9.9"
                                       << "";
        QTest::newRow("JSON, unknown product")
            << kJsonFeed << "Snipvox" << int(FeedResult::UnknownProduct) << ""
            << "";
        QTest::newRow("JSON, a plain http link is dropped")
            << QByteArray(
                   "{\"products\":{\"Parlora\":{\"version\":\"2\",\"url\":\"http://x.example/\"}}}")
            << "Parlora" << int(FeedResult::Ok) << "2"
            << "";
        QTest::newRow("JSON, a program link is dropped")
            << QByteArray(
                   "{\"products\":{\"Parlora\":{\"version\":\"2\",\"url\":\"file:///bin/sh\"}}}")
            << "Parlora" << int(FeedResult::Ok) << "2"
            << "";
        QTest::newRow("JSON, version no version")
            << QByteArray("{\"products\":{\"Parlora\":{\"version\":\"soon\"}}}") << "Parlora"
            << int(FeedResult::Garbage) << ""
            << "";
        QTest::newRow("JSON without products")
            << QByteArray("{\"Parlora\":\"1.4\"}") << "Parlora" << int(FeedResult::Garbage) << ""
            << "";
        QTest::newRow("broken JSON") << QByteArray("{\"products\": {\"Parlora\": ") << "Parlora"
                                     << int(FeedResult::Garbage) << ""
                                     << "";
        QTest::newRow("INI") << QByteArray("[Parlora]\r\nVersion=1.4.0\r\nNotes=Schöner\r\n"
                                           "URL=https://www.example.com/p/\r\n")
                             << "parlora" << int(FeedResult::Ok) << "1.4.0"
                             << "https://www.example.com/p/";
        QTest::newRow("INI, unknown product") << QByteArray("[Other]\nVersion=1\n") << "Parlora"
                                              << int(FeedResult::UnknownProduct) << ""
                                              << "";
        QTest::newRow("an HTML page") << QByteArray("<html><body>Hello</body></html>") << "Parlora"
                                      << int(FeedResult::Garbage) << ""
                                      << "";
        // The length is given explicitly because the literal holds NUL bytes that would otherwise
        // end the array early; the INI text after them must not rescue the feed.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0[Parlora]\nVersion=2\n", 29)
                                << "Parlora" << int(FeedResult::Garbage) << ""
                                << "";
        QTest::newRow("empty") << QByteArray() << "Parlora" << int(FeedResult::Garbage) << ""
                               << "";
    }
    // status is compared as an int because the test columns hold plain ints. An empty expected url
    // means no link was kept.
    void feeds()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, product);
        QFETCH(int, status);
        QFETCH(QString, version);
        QFETCH(QString, url);
        const FeedResult result = ParseFeed(feed, product);
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.entry.version, version);
        QCOMPARE(result.entry.url.toString(), url);
    }

    // Notes and links come from the network: what would steer a terminal, reorder the text
    // around it or pass for another host never reaches the user.
    void feedTextIsShownHarmless_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("url");
        // The ESC and BEL characters are removed but the visible text of the sequence stays. CRLF
        // becomes a single newline, and U+0085 is removed rather than turned into a line break.
        QTest::newRow("terminal escapes and a bell")
            << QByteArray("{\"products\":{\"Parlora\":{\"version\":\"2\",\"notes\":"
                          "\"\\u001b]0;owned\\u0007Red\\u001b[31m text\\r\\nline\\u0085two\"}}}")
            << "]0;ownedRed[31m text\nlinetwo"
            << "";
        // The override and isolate characters U+202E, U+2066, U+2069, U+202A and U+202C are
        // removed. The tab is kept.
        QTest::newRow("bidirectional overrides and isolates")
            << QByteArray("{\"products\":{\"Parlora\":{\"version\":\"2\",\"notes\":"
                          "\"setup\\u202Etxt.exe\\u2066x\\u2069 \\u202Ay\\u202C\\tend\"}}}")
            << "setuptxt.exex y\tend"
            << "";
        // A link with a user name part is dropped entirely, even though its scheme is https.
        QTest::newRow("a link with a user name")
            << QByteArray("{\"products\":{\"Parlora\":{\"version\":\"2\",\"url\":"
                          "\"https://www.example.com@evil.example/\"}}}")
            << ""
            << "";
        QTest::newRow("a link with a password")
            << QByteArray("[Parlora]\nVersion=2\nURL=https://x:y@www.example.com/\n") << ""
            << "";
    }
    // The status must stay Ok: cleaning notes or dropping a link never rejects the feed.
    void feedTextIsShownHarmless()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, notes);
        QFETCH(QString, url);
        const FeedResult result = ParseFeed(feed, QStringLiteral("Parlora"));
        QCOMPARE(int(result.status), int(FeedResult::Ok));
        QCOMPARE(result.entry.notes, notes);
        QCOMPARE(result.entry.url.toString(), url);
    }

    // The INI notes are decoded as UTF-8; the literal in this source holds ö as two bytes.
    void iniNotesInUtf8()
    {
        const FeedResult result =
            ParseFeed(QByteArray("[Parlora]\nVersion=2\nNotes=Schöner und schneller\n"),
                      QStringLiteral("Parlora"));
        QCOMPARE(result.entry.notes, QStringLiteral("Schöner und schneller"));
    }

    // What the user is told, for each way a check can end, the feed served on 127.0.0.1.
    void outcomes_data()
    {
        // Versions appear in the messages in normalized form, so 1.32 is shown as 1.3.2. When the
        // installed version is newer, the message names that version, 2.0.0, and not the feed's.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("new version") << int(FeedServer::Serve) << "Parlora"
                                     << "1.32" << int(UpdateOutcome::NewVersion)
                                     << text("novafetch_newversion", {"Parlora", "1.4.0", "1.3.2"});
        QTest::newRow("up to date") << int(FeedServer::Serve) << "Parlora"
                                    << "1.40" << int(UpdateOutcome::UpToDate)
                                    << text("novafetch_uptodate", {"Parlora", "1.4.0"});
        QTest::newRow("newer than the feed") << int(FeedServer::Serve) << "Parlora"
                                             << "2.0.0" << int(UpdateOutcome::UpToDate)
                                             << text("novafetch_uptodate", {"Parlora", "2.0.0"});
        QTest::newRow("unknown product") << int(FeedServer::Serve) << "Snipvox"
                                         << "1.0" << int(UpdateOutcome::Failed)
                                         << failed("novafetch_err_unknownproduct", {"Snipvox"});
        QTest::newRow("not a version") << int(FeedServer::Serve) << "Parlora"
                                       << "latest" << int(UpdateOutcome::Failed)
                                       << failed("novafetch_err_badversion", {"latest"});
        // The reason carries both the HTTP status code and its phrase.
        QTest::newRow("not found") << int(FeedServer::NotFound) << "Parlora"
                                   << "1.32" << int(UpdateOutcome::Failed)
                                   << failed("novafetch_err_unreachable", {"HTTP 404 Not Found"});
        QTest::newRow("an endless answer")
            << int(FeedServer::Endless) << "Parlora"
            << "1.32" << int(UpdateOutcome::Failed) << failed("novafetch_err_toolarge");
        QTest::newRow("an endless answer in chunks")
            << int(FeedServer::EndlessChunked) << "Parlora"
            << "1.32" << int(UpdateOutcome::Failed) << failed("novafetch_err_toolarge");
        QTest::newRow("a huge answer announced")
            << int(FeedServer::HugeLength) << "Parlora"
            << "1.32" << int(UpdateOutcome::Failed) << failed("novafetch_err_toolarge");
        QTest::newRow("an answer that never ends slowly")
            << int(FeedServer::Trickle) << "Parlora"
            << "1.32" << int(UpdateOutcome::Failed) << failed("novafetch_err_timeout");
    }
    // The server lives on this stack and answers only while checkAndWait runs the event loop. The
    // two numbers, 64 KiB and 1500 ms, are what the too-large and timeout rows are set against.
    void outcomes()
    {
        QFETCH(int, mode);
        QFETCH(QString, product);
        QFETCH(QString, version);
        QFETCH(int, kind);
        QFETCH(QString, message);
        FeedServer server;
        server.mode = FeedServer::Mode(mode);
        useFeed(server.url());
        UpdateCheck check(texts, 64 * 1024, 1500);
        const UpdateOutcome outcome = check.checkAndWait(product, version);
        QCOMPARE(outcome.message, message);
        QCOMPARE(int(outcome.kind), kind);
        // The notes and link of kJsonFeed come through only for a new version; every other outcome
        // must carry no link.
        if (kind == UpdateOutcome::NewVersion) {
            QCOMPARE(outcome.notes, QStringLiteral("Faster start.\nNew voices."));
            QCOMPARE(outcome.link, QUrl(QStringLiteral("https://www.example.com/parlora/")));
        } else {
            QVERIFY(outcome.link.isEmpty());
        }
    }

    // Only the reason's wording up to its first placeholder is checked, because the detail after
    // it, such as a system error text, can vary.
    void garbageAndHangups_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reasonKey");
        QTest::newRow("garbage") << int(FeedServer::Serve) << QByteArray("\x01\x02garbage")
                                 << "novafetch_err_garbage";
        QTest::newRow("hangs up") << int(FeedServer::Hangup) << QByteArray()
                                  << "novafetch_err_unreachable";
    }
    void garbageAndHangups()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, body);
        QFETCH(QString, reasonKey);
        FeedServer server;
        server.mode = FeedServer::Mode(mode);
        server.body = body;
        useFeed(server.url());
        UpdateCheck check(texts, 64 * 1024, 3000);
        const UpdateOutcome outcome =
            check.checkAndWait(QStringLiteral("Parlora"), QStringLiteral("1.32"));
        QCOMPARE(int(outcome.kind), int(UpdateOutcome::Failed));
        // section keeps the English text before the first '%', so the check holds whatever detail
        // the message adds after it.
        const QString reason = text(qPrintable(reasonKey)).section(u'%', 0, 0);
        QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
    }

    // The 20 s time limit is long enough that only the 64 KiB size limit should end the check.
    void endlessChunkedAnswerIsCutAtTheLimit()
    {
        // The client takes no more than it reads: the sender is held back by the connection
        // long before the 256 MiB it would send.
        FloodServer server;
        useFeed(server.url());
        UpdateCheck check(texts, 64 * 1024, 20000);
        const UpdateOutcome outcome =
            check.checkAndWait(QStringLiteral("Parlora"), QStringLiteral("1.32"));
        QCOMPARE(outcome.message, failed("novafetch_err_toolarge"));
        // 32 MiB is 33554432 bytes, far below the 256 MiB the server would send if the client kept
        // reading.
        QVERIFY2(server.sent() < (qint64(32) << 20), qPrintable(QString::number(server.sent())));
    }

    // A system package: the package manager brings updates, no feed is asked, and the user
    // learns where faults are reported.
    void packageManagerAsksNoFeed()
    {
        // requests is counted by a second handler on the same newConnection signal, so any contact
        // with the feed shows up.
        FeedServer server;
        int requests = 0;
        connect(&server.listener(), &QTcpServer::newConnection, this, [&requests] { ++requests; });
        // The package manager name has blanks around it, and the expected message shows it
        // trimmed.
        env.writeFile(QStringLiteral("novafetch.ini"),
                      "[novafetch]\r\nFeed=" + server.url().toEncoded() +
                          "\r\nPackageManager= apt \r\n");
        // Replaces shareware.ini so the bug report address shown in the message is known in
        // advance.
        env.writeFile(QStringLiteral("shareware.ini"),
                      "[shareware]\r\nBugReport=https://bugs.debian.org/parlora\r\n");
        UpdateCheck check(texts, 64 * 1024, 3000);
        const UpdateOutcome outcome =
            check.checkAndWait(QStringLiteral("Parlora"), QStringLiteral("1.32"));
        QCOMPARE(int(outcome.kind), int(UpdateOutcome::FromPackageManager));
        QCOMPARE(outcome.message,
                 text("novafetch_packagemanager", {"Parlora", "1.3.2", "apt"}) + u'\n' +
                     text("novafetch_bugreport", {"https://bugs.debian.org/parlora"}));
        QVERIFY(outcome.link.isEmpty());
        // Runs the event loop for 200 ms so that a late connection would still be counted before
        // requests is checked.
        QTest::qWait(200);
        QCOMPARE(requests, 0);

        // A wrong version is still said to be wrong.
        QCOMPARE(int(check.checkAndWait(QStringLiteral("Parlora"), QStringLiteral("latest")).kind),
                 int(UpdateOutcome::Failed));
        // Puts back the shareware.ini copied from the runtime folder, so later slots sharing env
        // do not see this bug report address.
        QFile::remove(env.programFolder() + QStringLiteral("/shareware.ini"));
        QFile::copy(QStringLiteral(PARLORA_RUNTIME_DIR "/shareware.ini"),
                    env.programFolder() + QStringLiteral("/shareware.ini"));
    }

    // Binds a free port and closes it again, so a connection there is expected to be refused. Only
    // the word "refused" is checked, in any letter case.
    void unreachableServer()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        useFeed(QUrl(QStringLiteral("http://127.0.0.1:%1/versions.json").arg(port)));
        UpdateCheck check(texts, 64 * 1024, 5000);
        const UpdateOutcome outcome =
            check.checkAndWait(QStringLiteral("Parlora"), QStringLiteral("1.32"));
        QCOMPARE(int(outcome.kind), int(UpdateOutcome::Failed));
        QVERIFY2(outcome.message.contains(QStringLiteral("refused"), Qt::CaseInsensitive),
                 qPrintable(outcome.message));
    }

    // Only https leaves this machine; files are read whole within the limit.
    void feedAddresses_data()
    {
        // An absolute path becomes a file URL, and a relative one without a scheme is taken from
        // the program folder. Anything else is used as written.
        QTest::addColumn<QString>("address"); // relative: a file of the program folder
        QTest::addColumn<QString>("message");
        QTest::newRow("a file") << "versions.json"
                                << text("novafetch_newversion", {"Parlora", "1.4.0", "1.3.2"});
        // A device and a named pipe are refused by kind before any read; opening a pipe that no
        // one writes to would otherwise block the reader.
        QTest::newRow("a missing file")
            << "gone.json" << failed("novafetch_err_unreachable", {"No such file or directory"});
        QTest::newRow("a folder") << "resources"
                                  << failed("novafetch_err_unreachable", {"Is a directory"});
        // huge.json is 100 KiB of blanks plus the feed, over the 64 KiB limit, so a file is
        // refused as too large just like a network answer.
        QTest::newRow("a file far too large") << "huge.json" << failed("novafetch_err_toolarge");
        QTest::newRow("a device") << "/dev/zero"
                                  << failed("novafetch_err_unreachable",
                                            {"Is a device, not a file"});
        QTest::newRow("a named pipe nobody writes")
            << "pipe.json" << failed("novafetch_err_unreachable", {"Is a named pipe, not a file"});
        // Plain http, other schemes and an empty address all give novafetch_err_nofeed on its own,
        // not wrapped in novafetch_failed.
        QTest::newRow("plain http elsewhere")
            << "http://www.example.com/versions.json" << text("novafetch_err_nofeed");
        QTest::newRow("another scheme")
            << "ftp://www.example.com/v.json" << text("novafetch_err_nofeed");
        QTest::newRow("nothing") << "" << text("novafetch_err_nofeed");
    }
    void feedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        // The two files are rewritten for every row. The pipe is created only when missing, since
        // it remains from earlier rows.
        env.writeFile(QStringLiteral("versions.json"), kJsonFeed);
        env.writeFile(QStringLiteral("huge.json"), QByteArray(100 * 1024, ' ') + kJsonFeed);
        const QString pipe = env.programFolder() + QStringLiteral("/pipe.json");
        if (!SpecialFiles::IsFifo(pipe))
            SpecialFiles::MakeFifo(pipe);
        // For "versions.json" the scheme is empty, so the address becomes a file in the program
        // folder. An empty address stays an empty URL.
        QUrl url(address);
        if (address.startsWith(u'/'))
            url = QUrl::fromLocalFile(address);
        else if (!address.isEmpty() && url.scheme().isEmpty())
            url = QUrl::fromLocalFile(env.programFolder() + u'/' + address);
        useFeed(url);
        UpdateCheck check(texts, 64 * 1024, 3000);
        QCOMPARE(check.checkAndWait(QStringLiteral("Parlora"), QStringLiteral("1.32")).message,
                 message);
    }

    void windowShowsTheOutcome()
    {
        // The launcher records the URLs it is asked to open, so the click can be checked without
        // starting a browser.
        RecordingLauncher launcher;
        NovafetchWindow window(texts, launcher);
        window.show();
        auto *result = window.findChild<QLabel *>(QStringLiteral("lblResult"));
        auto *notes = window.findChild<QPlainTextEdit *>(QStringLiteral("txtNotes"));
        auto *open = window.findChild<QPushButton *>(QStringLiteral("cmdOpenLink"));
        QCOMPARE(window.windowTitle(), text("novafetch_caption"));
        window.showChecking(QStringLiteral("Parlora"));
        QCOMPARE(result->text(), text("novafetch_checking", {"Parlora"}));

        const QUrl page(QStringLiteral("https://www.example.com/parlora/"));
        window.showOutcome({UpdateOutcome::NewVersion, QStringLiteral("<b>1.4</b> is out"),
                            QStringLiteral("Notes"), page});
        // The markup must appear literally, which the PlainText format checked below guarantees.
        QCOMPARE(result->text(), QStringLiteral("<b>1.4</b> is out"));
        QCOMPARE(AccessibleControls::Unnamed(&window), QStringList()); // for a screen reader
        QCOMPARE(result->textFormat(), Qt::PlainText);
        QVERIFY(notes->isVisible());
        QCOMPARE(notes->toPlainText(), QStringLiteral("Notes"));
        QVERIFY(open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);
        // One click must open the outcome's page exactly once.
        QCOMPARE(launcher.urls, QList<QUrl>{page});

        // With no notes and no link, both the notes box and the button are hidden again.
        window.showOutcome({UpdateOutcome::UpToDate, QStringLiteral("fine"), {}, {}});
        QVERIFY(!open->isVisible());
        QVERIFY(!notes->isVisible());
    }

    // The program as the main window starts it, printing, against a feed on 127.0.0.1: it
    // reads novafetch.ini beside itself.
    void programChecksTheFeedBesideIt()
    {
        // Copies the built program into the program folder, beside the novafetch.ini that useFeed
        // writes, with owner read, write and execute rights.
        QVERIFY(QFile::copy(QStringLiteral(PARLORA_RUNTIME_DIR "/novafetch"),
                            env.programFolder() + QStringLiteral("/novafetch")));
        QFile::setPermissions(env.programFolder() + QStringLiteral("/novafetch"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FeedServer server;
        useFeed(server.url());
        QProcess novafetch;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL=C gives the child a fixed locale, so its output does not depend on the machine's
        // settings.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        novafetch.setProcessEnvironment(environment);
        novafetch.start(
            env.programFolder() + QStringLiteral("/novafetch"),
            {QStringLiteral("--text"), QStringLiteral("Parlora"), QStringLiteral("1.32")});
        QVERIFY(novafetch.waitForStarted());
        // The server answers from this event loop.
        QTRY_VERIFY_WITH_TIMEOUT(novafetch.state() == QProcess::NotRunning, 60000);
        QCOMPARE(novafetch.exitCode(), 0);
        const QString printed = QString::fromLocal8Bit(novafetch.readAllStandardOutput());
        // Accepts either the English opening of the new-version message or the feed's version in
        // the output.
        QVERIFY2(printed.startsWith(texts.GetLanguageString(QStringLiteral("novafetch_newversion"))
                                        .section(u'%', 0, 0)) ||
                     printed.contains(QStringLiteral("1.4.0")),
                 qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("https://www.example.com/parlora/")));
        QVERIFY(printed.contains(QStringLiteral("New voices.")));

        // What would steer the terminal or reorder the line is not printed as it is.
        server.body = "{\"products\":{\"Parlora\":{\"version\":\"2\",\"notes\":\"a\\u001b[2Jb"
                      "\\u202Ec\",\"url\":\"https://www.example.com/x%E2%80%AEy/\"}}}";
        novafetch.start(
            env.programFolder() + QStringLiteral("/novafetch"),
            {QStringLiteral("--text"), QStringLiteral("Parlora"), QStringLiteral("1.32")});
        QVERIFY(novafetch.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(novafetch.state() == QProcess::NotRunning, 60000);
        const QString hostile = QString::fromUtf8(novafetch.readAllStandardOutput());
        // The notes print on their own line with the ESC and U+202E characters gone and the rest
        // kept.
        QVERIFY2(hostile.contains(QStringLiteral("\na[2Jbc\n")), qPrintable(hostile));
        QVERIFY2(hostile.contains(QStringLiteral("https://www.example.com/x%E2%80%AEy/")),
                 qPrintable(hostile));
        QVERIFY(!hostile.contains(QChar(0x1B)) && !hostile.contains(QChar(0x202E)));

        // Without the version argument the program must end with exit code 2. Here waitForFinished
        // blocks this event loop, so the server cannot answer during this run.
        novafetch.start(env.programFolder() + QStringLiteral("/novafetch"),
                        {QStringLiteral("--text"), QStringLiteral("Parlora")});
        QVERIFY(novafetch.waitForFinished(60000));
        QCOMPARE(novafetch.exitCode(), 2);
    }
};

// Runs every private slot in declaration order.
QTEST_MAIN(TestNovafetch)
#include "tst_novafetch.moc"
