#pragma once

#include "core/Result.h"
#include "services/ArtworkListener.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>

class QThread;

// Hands one picture of an album's artwork to the pressing-scanner application: a minimal HTTP server
// on 127.0.0.1 serves the picture, and the "velmora:" URL it returns launches the scanner with the
// server's address and the picture's file name.
//
//   velmora://scan?server=http%3A%2F%2F127.0.0.1%3A18923&path=<file name>
//   velmora://identify?server=…&path=…&album=<album folder>&callback=quenlark
//
// The scanner answers an identify hand-off with "quenlark://identify?album=…&discogsId=…".
//
// One picture is served at a time: each hand-off makes its picture (links resolved) the current one,
// and an address handed out earlier then serves the new picture. What is served is the file that was
// there at the hand-off (the same device and inode), opened without following links: a link or another
// file put in its place afterwards gets the 404 answer. The server starts with the first
// hand-off, binds the IPv4 loopback address only, and then runs until the object is destroyed.
//
// Requests: "GET /<file name>" (the name percent-encoded or not, any query ignored) with the Host
// "127.0.0.1:<port>" or "localhost:<port>", while the picture is that regular file, is answered
//   HTTP/1.1 200 OK\r\nContent-Type: <type>\r\nContent-Length: <size>\r\n\r\n<the file's bytes>
// and every other request, a picture that can no longer be read, or one larger than 64 MiB, with
//   HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n
// The connection is closed after the answer. A request head may be at most 8 KiB and must arrive
// within 5 s; a connection lasts at most 60 s; of eight open connections, the oldest that has not yet
// asked gives way to a new one. Connections are served on a thread of the server's
// own, so the GUI thread never reads the picture; the current picture is shared under a lock.
//
// Hand-offs are made on the GUI thread.
class ArtworkServer : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 kPort = 18923;

    // The process-wide server on port 18923, made on first use and destroyed with the application.
    static ArtworkServer *shared();

    // A server on another port, for tests; the program uses shared(). Port 0 takes a free port when the
    // server starts, which serverAddress() and the URLs then name.
    explicit ArtworkServer(quint16 port, QObject *parent = nullptr);
    ~ArtworkServer() override;

    // Makes filePath the current picture and returns the scanner's scan URL, or why the server could
    // not be started (the next hand-off tries again).
    Result<QUrl> serve(const QString &filePath);
    // The same, with the identify URL that carries the album folder's full path as given.
    Result<QUrl> serveForIdentify(const QString &filePath, const QString &albumFullPath);

    bool isListening() const;
    // "http://127.0.0.1:<port>" (port 0 until a server asked for any port has started).
    QString serverAddress() const;

    // The Content-Type sent for a picture, from its extension in any letter case.
    static QString contentType(const QString &filePath);

private:
    // Resolves links, makes the picture current and starts the server; gives the file name.
    Result<QString> prepare(const QString &filePath);
    Result<void> startIfNeeded();
    Result<QUrl> scannerUrl(const QString &host, const QList<QPair<QString, QString>> &items) const;

    quint16 m_port;
    std::shared_ptr<ArtworkListener::Picture> m_picture;
    QThread *m_thread = nullptr;
    ArtworkListener *m_listener = nullptr; // lives in m_thread once started
};
