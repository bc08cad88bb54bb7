/*
 * Tests the local HTTP server that hands one picture at a time to an outside scanning app through
 * a custom URL. A shared server on a free port and a temporary folder persist across the test
 * functions, which QtTest runs in declared order: the first relies on nothing listening yet, and
 * later ones reuse files written earlier. Each serve or serveForIdentify call makes one file the
 * only thing answered, under the base name of its resolved target. Only a GET whose Host names the
 * server's loopback address and port gets it; everything else gets the fixed empty 404. Requests
 * go over raw sockets, so whole replies are compared byte for byte.
 */
#include "services/ArtworkServer.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The only failure reply these tests expect: a 404 with no body.
const QByteArray kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

// Aborts the run on a write error, since every later check depends on the file. It returns the
// path so a call can be nested in serve().
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Sends `request` to the server and reads until the server closes the connection.
QByteArray exchange(const QByteArray &request, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Returns text no server reply could equal, so the comparison fails with a readable value.
    if (!socket.waitForConnected(2000))
        return "(not connected)";
    socket.write(request);
    socket.waitForBytesWritten(2000);
    QByteArray reply;
    // Stops when the server closes or 3 s pass without data. The last readAll keeps bytes that
    // arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
        reply += socket.readAll();
    reply += socket.readAll();
    return reply;
}

} // namespace

class ArtworkServerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The server under test takes a free port, so the run never depends on 18923 being free here.
    ArtworkServer server{0};
    // The explicit length of 30 keeps the embedded zero byte, and it matches the "Content-Length:
    // 30" expected below.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0 not much of a picture \x00\x01\xFF\xD9", 30);

    quint16 port() const { return QUrl(server.serverAddress()).port(); }
    QByteArray hostHeader() const { return "127.0.0.1:" + QByteArray::number(port()); }
    // A request shaped as the scanner sends it, with the Host header the server requires.
    QByteArray get(const QByteArray &target) const
    {
        return exchange("GET " + target + " HTTP/1.1\r\nHost: " + hostHeader() +
                            "\r\nUser-Agent: scanner\r\n\r\n",
                        port());
    }

private Q_SLOTS:
    // Must run first: the server starts with the first hand-off of the run.
    void nothingListensBeforeTheFirstHandOff()
    {
        // Port 0 asks for a free port, but nothing is bound until the first hand-off.
        QVERIFY(!server.isListening());
        // The program's server is on 18923.
        QCOMPARE(ArtworkServer::shared()->serverAddress(), QStringLiteral("http://127.0.0.1:18923"));
        QVERIFY(!ArtworkServer::shared()->isListening());
    }

    // The URL carries the server's address and only the file's base name, never its folder.
    void scanHandOffServesThePictureAndNothingElse()
    {
        const QString picture = writeFile(dir.filePath("cover.JPG"), jpeg);
        const Result<QUrl> url = server.serve(picture);
        QVERIFY2(url.ok(), qPrintable(url.error()));
        QCOMPARE(
            url.value().toString(QUrl::FullyEncoded),
            QStringLiteral("velmora://scan?server=http%3A%2F%2F127.0.0.1%3A%1&path=cover.JPG").arg(port()));
        QVERIFY(server.isListening());

        // Content-Type comes from the upper-case "JPG" extension, and the body is exactly the
        // file's bytes.
        QCOMPARE(get("/cover.JPG"),
                 "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 30\r\n\r\n" + jpeg);
        // The name may come percent-encoded, with a query.
        QCOMPARE(get("/cover%2EJPG?size=full").left(15), QByteArray("HTTP/1.1 200 OK"));
    }

    // Each row is a whole raw request. Most rows have no Host at all, so they would be refused on
    // that alone.
    void everyOtherRequestIsNotFound_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("root") << QByteArray("GET / HTTP/1.1\r\n\r\n");
        QTest::newRow("another file") << QByteArray("GET /back.jpg HTTP/1.1\r\n\r\n");
        // Neither a relative path nor the absolute one reaches the file: only "/" plus its exact
        // base name does.
        QTest::newRow("the picture's folder") << QByteArray("GET /../cover.JPG HTTP/1.1\r\n\r\n");
        QTest::newRow("the picture's full path")
            << ("GET " + dir.filePath("cover.JPG").toUtf8() + " HTTP/1.1\r\n\r\n");
        // Name matching is case-sensitive.
        QTest::newRow("other letter case") << QByteArray("GET /cover.jpg HTTP/1.1\r\n\r\n");
        QTest::newRow("POST") << QByteArray("POST /cover.JPG HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        QTest::newRow("HEAD") << QByteArray("HEAD /cover.JPG HTTP/1.1\r\n\r\n");
        QTest::newRow("not HTTP") << QByteArray("hello\r\n\r\n");
        // 9000 header bytes without an end of head get a 404 instead of an open wait.
        QTest::newRow("head over 8 KiB") << ("GET /cover.JPG HTTP/1.1\r\nX-Pad: " + QByteArray(9000, 'a'));
        // The right request, addressed to another host (a web page whose name resolves to 127.0.0.1).
        QTest::newRow("another Host")
            << QByteArray("GET /cover.JPG HTTP/1.1\r\nHost: pictures.example:%PORT%\r\n\r\n");
        QTest::newRow("another port") << QByteArray("GET /cover.JPG HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n");
        QTest::newRow("no Host") << QByteArray("GET /cover.JPG HTTP/1.1\r\nUser-Agent: scanner\r\n\r\n");
    }
    // cover.JPG was written by the scan hand-off test, which runs earlier on the same folder.
    void everyOtherRequestIsNotFound()
    {
        QFETCH(QByteArray, request);
        QVERIFY(server.serve(dir.filePath("cover.JPG")).ok());
        QCOMPARE(exchange(request.replace("%PORT%", QByteArray::number(port())), port()), kNotFound);
        // The same picture, asked for as the scanner does, is served.
        QVERIFY(get("/cover.JPG").startsWith("HTTP/1.1 200 OK"));
    }

    // Every reserved character in the album path must come through percent-encoded in the "album"
    // value.
    void identifyHandOffCarriesTheAlbumFolder()
    {
        const QString album = QStringLiteral("/music/Nova Lux/Blue Hour & Co + 100% #1 (Sigur Rós)");
        const QString picture = writeFile(dir.filePath("front.png"), "png bytes");
        const Result<QUrl> url = server.serveForIdentify(picture, album);
        QVERIFY2(url.ok(), qPrintable(url.error()));
        QCOMPARE(
            url.value().toString(QUrl::FullyEncoded),
            QStringLiteral("velmora://identify?server=http%3A%2F%2F127.0.0.1%3A%1&path=front.png"
                           "&album=%2Fmusic%2FNova%20Lux%2FBlue%20Hour%20%26%20Co%20%2B%20100%25%20%231%20"
                           "%28Sigur%20R%C3%B3s%29&callback=quenlark")
                .arg(port()));
        // A standard URL parser gets every value back as it was.
        const QUrlQuery query(url.value());
        QCOMPARE(query.queryItemValue("album", QUrl::FullyDecoded), album);
        QCOMPARE(query.queryItemValue("server", QUrl::FullyDecoded), server.serverAddress());
        QCOMPARE(query.queryItemValue("callback"), QStringLiteral("quenlark"));
        QCOMPARE(
            get("/front.png"),
            QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 9\r\n\r\npng bytes"));
    }

    // A hand-off replaces the previous picture rather than adding to it, so one.jpg is no longer
    // answered.
    void eachHandOffReplacesThePicture()
    {
        QVERIFY(server.serve(writeFile(dir.filePath("one.jpg"), "one")).ok());
        QVERIFY(server.serve(writeFile(dir.filePath("two.jpg"), "two")).ok());
        QVERIFY(get("/two.jpg").endsWith("\r\n\r\ntwo"));
        QCOMPARE(get("/one.jpg"), kNotFound);
    }

    // The link resolves at hand-off, so the target's name and its webp type are used, and the
    // link's own name is not served.
    void aPictureReachedThroughALinkIsServedFromItsTarget()
    {
        const QString target = writeFile(dir.filePath("scan.webp"), "webp");
        QVERIFY(QFile::link(target, dir.filePath("artwork.dat")));
        const Result<QUrl> url = server.serve(dir.filePath("artwork.dat"));
        QCOMPARE(QUrlQuery(url.value()).queryItemValue("path"), QStringLiteral("scan.webp"));
        QCOMPARE(get("/scan.webp"),
                 QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/webp\r\nContent-Length: 4\r\n\r\nwebp"));
        QCOMPARE(get("/artwork.dat"), kNotFound);
    }

    // A file deleted after its hand-off gets the ordinary 404, not a dropped connection.
    void aPictureGoneSinceItsHandOffIsNotFound()
    {
        const QString picture = writeFile(dir.filePath("gone.jpg"), "soon gone");
        QVERIFY(server.serve(picture).ok());
        QVERIFY(QFile::remove(picture));
        QCOMPARE(get("/gone.jpg"), kNotFound);
    }

    // Whatever takes the picture's place after the hand-off is not served: neither a link to a private
    // file nor another file renamed over it; the picture rewritten in place still is.
    void onlyTheHandedOverFileIsServed_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("served");
        QTest::newRow("a link to a private file") << QStringLiteral("link") << false;
        QTest::newRow("another file renamed over it") << QStringLiteral("renamed") << false;
        QTest::newRow("the same file rewritten") << QStringLiteral("rewritten") << true;
    }
    // A different file at the same path is refused, whether a link or a file renamed over it,
    // while the same file rewritten with new content is served.
    void onlyTheHandedOverFileIsServed()
    {
        QFETCH(QString, replacement);
        QFETCH(bool, served);
        const QString picture = writeFile(dir.filePath("cover.jpg"), "the cover");
        const QString secret = writeFile(dir.filePath("secret.txt"), "private key");
        QVERIFY(server.serve(picture).ok());
        QVERIFY(get("/cover.jpg").endsWith("\r\n\r\nthe cover"));

        if (replacement == QLatin1String("link")) {
            QVERIFY(QFile::remove(picture));
            QVERIFY(QFile::link(secret, picture));
        } else if (replacement == QLatin1String("renamed")) {
            const QString other = writeFile(dir.filePath("other.jpg"), "private key");
            // std::rename replaces the path in one step, so the name never goes missing between
            // the two files.
            QCOMPARE(
                std::rename(QFile::encodeName(other).constData(), QFile::encodeName(picture).constData()), 0);
        } else {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write("private key"), 11);
        }
        const QByteArray reply = get("/cover.jpg");
        QCOMPARE(reply.endsWith("\r\n\r\nprivate key"), served);
        if (!served)
            QCOMPARE(reply, kNotFound);
        // Removes both files so later tests in the shared folder do not meet them.
        QFile::remove(picture);
        QFile::remove(secret);
    }

    // Sends a request line and never ends the head.
    void aSilentConnectionIsClosed()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET /gone.jpg HTTP/1.1\r\n"); // and never the blank line
        QElapsedTimer clock;
        clock.start();
        // The server must close on its own within the head time limit plus 3 s of slack.
        QVERIFY(socket.waitForDisconnected(ArtworkListener::kHeadTimeLimitMs + 3000));
        // The close must not come more than 500 ms before the limit, and nothing may be written
        // back.
        QVERIFY(clock.elapsed() >= ArtworkListener::kHeadTimeLimitMs - 500);
        QCOMPARE(socket.readAll(), QByteArray());
    }

    // A second server fixed on a port another socket holds.
    void aTakenPortIsReportedAndTriedAgain()
    {
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost));
        const quint16 port = squatter.serverPort();
        ArtworkServer taken(port);
        const QString picture = writeFile(dir.filePath("later.png"), "later");

        const Result<QUrl> refused = taken.serve(picture);
        QVERIFY(!refused.ok());
        // The error names the address it tried and starts with a fixed text.
        QVERIFY2(
            refused.error().startsWith(
                QStringLiteral("The artwork server could not listen on http://127.0.0.1:%1: ").arg(port)),
            qPrintable(refused.error()));
        QVERIFY(!taken.isListening());

        squatter.close();
        // Once the port is free the same server binds on the next hand-off; no new object is
        // needed.
        QVERIFY(taken.serve(picture).ok());
        QVERIFY(taken.isListening());
        // "localhost" is accepted as Host as well as 127.0.0.1.
        QVERIFY(
            exchange("GET /later.png HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) + "\r\n\r\n",
                     port)
                .endsWith("later"));
    }

    // Nothing but a regular file is read: a pipe would block the server's thread, a device never end.
    void onlyARegularFileIsServed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("linkedTo");
        QTest::newRow("a pipe") << QStringLiteral("pipe.jpg") << QString();
        QTest::newRow("a link to /dev/zero") << QStringLiteral("zero.jpg") << QStringLiteral("/dev/zero");
    }
    // An empty linkedTo makes a FIFO with mkfifo; otherwise the name is a link to the device.
    void onlyARegularFileIsServed()
    {
        QFETCH(QString, name);
        QFETCH(QString, linkedTo);
        const QString path = dir.filePath(name);
        if (linkedTo.isEmpty())
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(linkedTo, path));
        QVERIFY(server.serve(path).ok());
        // The hand-off itself succeeds; the request for the file gets the 404.
        QCOMPARE(get("/" + name.toUtf8()), kNotFound);
        // The server goes on answering.
        QVERIFY(server.serve(writeFile(dir.filePath("after.jpg"), "after")).ok());
        QVERIFY(get("/after.jpg").endsWith("\r\n\r\nafter"));
    }

    // Fills the server's connection limit with sockets that send one byte and stall.
    void clientsThatNeverAskDoNotLockOthersOut()
    {
        QVERIFY(server.serve(writeFile(dir.filePath("busy.jpg"), "busy")).ok());
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < ArtworkListener::kMaxConnections; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, port());
            QVERIFY(idle.back()->waitForConnected(10000));
            idle.back()->write("G"); // and nothing more
            QVERIFY(idle.back()->waitForBytesWritten(10000));
        }
        // A full request still gets its picture while every stalled connection stays open.
        QVERIFY(get("/busy.jpg").endsWith("\r\n\r\nbusy"));
    }

    // Extension matching ignores case, only the extensions listed map to image types, and a dot in
    // a folder name does not count.
    void contentTypeFollowsTheExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::newRow("JPG") << "/a/cover.JPG"
                             << "image/jpeg";
        QTest::newRow("jpeg") << "/a/cover.jpeg"
                              << "image/jpeg";
        QTest::newRow("png") << "/a/cover.png"
                             << "image/png";
        QTest::newRow("bmp") << "/a/cover.bmp"
                             << "image/bmp";
        QTest::newRow("tif") << "/a/cover.tif"
                             << "image/tiff";
        QTest::newRow("TIFF") << "/a/cover.TIFF"
                              << "image/tiff";
        QTest::newRow("webp") << "/a/cover.webp"
                              << "image/webp";
        QTest::newRow("jp2") << "/a/cover.jp2"
                             << "application/octet-stream";
        QTest::newRow("no extension") << "/a/cover"
                                      << "application/octet-stream";
        QTest::newRow("dot only in the folder") << "/a.jpg/cover"
                                                << "application/octet-stream";
    }
    void contentTypeFollowsTheExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QCOMPARE(ArtworkServer::contentType(path), type);
    }
};

QUENLARK_TEST_MAIN(ArtworkServerTest)
#include "tst_artworkserver.moc"
