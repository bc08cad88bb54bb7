#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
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

    // The picture being served: set on the GUI thread, read on the server thread.
    class Picture {
    public:
        void set(const QString &path, const QString &fileName);
        // The resolved path and the file name; both empty before the first hand-off.
        std::pair<QString, QString> get() const;

    private:
        mutable QMutex m_mutex;
        QString m_path;
        QString m_fileName;
    };

    explicit ArtworkListener(std::shared_ptr<const Picture> picture);

    // Binds 127.0.0.1:port (0: any free port); the error text is empty on success.
    QString listen(quint16 port);
    bool isListening() const;
    // The port bound; 0 while not listening.
    quint16 port() const;

    // The whole answer to a request head (the request line and headers, up to the blank line) while
    // the picture at `path`, named `fileName`, is current, for a server listening on 127.0.0.1:port.
    // The head must name that address as its Host ("127.0.0.1:<port>" or "localhost:<port>"), so a web
    // page that had a name of its own resolved to the loopback address gets nothing. Only a regular file
    // is read (never a pipe or a device, whatever links lead to it), and at most kMaxPictureSize bytes.
    static QByteArray answer(const QByteArray &head, const QString &path, const QString &fileName, quint16 port);

private:
    void accept();
    void readRequest(QTcpSocket *socket);

    std::shared_ptr<const Picture> m_picture;
    QTcpServer *m_server = nullptr;
    QList<QTcpSocket *> m_open; // oldest first
};
