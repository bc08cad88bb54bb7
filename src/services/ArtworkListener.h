#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// The artwork server's listening socket and its connections, on the server's own thread (see
// ArtworkServer for what it answers). Made on the GUI thread, moved to the server thread and used
// there only: listen() is invoked on that thread.
class ArtworkListener : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxRequestHead = 8 * 1024;
    static constexpr int kHeadTimeLimitMs = 5'000;
    static constexpr int kConnectionTimeLimitMs = 60'000;
    static constexpr qint64 kMaxPictureSize = 64LL * 1024 * 1024;
    // While this many connections are open, a new one takes the place of the oldest that has not sent its
    // request yet, so clients that hold connections without asking cannot lock the others out; when every
    // one of them is being answered, the new one is closed at once.
    static constexpr int kMaxConnections = 8;

    // One handed-over picture: its resolved path, the name it is asked for by, and the file it was at
    // the hand-off (device and inode), so that whatever is put in its place later is never served.
    struct Handed {
        QString path;
        QString fileName;
        std::optional<std::pair<quint64, quint64>> identity; // none: no file was there
    };

    // The picture being served: set on the GUI thread, read on the server thread.
    class Picture {
    public:
        // Takes the picture at `path` as it is now (its device and inode, links followed).
        void set(const QString &path, const QString &fileName);
        // Empty path and name before the first hand-off.
        Handed get() const;

    private:
        mutable QMutex m_mutex;
        Handed m_handed;
    };

    explicit ArtworkListener(std::shared_ptr<const Picture> picture);

    // Binds 127.0.0.1:port (0: any free port); the error text is empty on success.
    QString listen(quint16 port);
    bool isListening() const;
    // The port bound; 0 while not listening.
    quint16 port() const;

    // The whole answer to a request head (the request line and headers, up to the blank line) while
    // `picture` is current, for a server listening on 127.0.0.1:port. The head must name that address
    // as its Host ("127.0.0.1:<port>" or "localhost:<port>"), so a web page that had a name of its own
    // resolved to the loopback address gets nothing. The path is opened without following a link in
    // its place, and only the very file handed over (same device and inode), a regular file of at most
    // kMaxPictureSize bytes, is read: a link, pipe, device or other file put there since is not.
    static QByteArray answer(const QByteArray &head, const Handed &picture, quint16 port);

private:
    void accept();
    void readRequest(QTcpSocket *socket);

    std::shared_ptr<const Picture> m_picture;
    QTcpServer *m_server = nullptr;
    QList<QTcpSocket *> m_open; // oldest first
};
