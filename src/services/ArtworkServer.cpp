/*
 * Makes a file the one picture being served and builds the scanner's "velmora:" URL for it.
 * serve() and serveForIdentify() go through prepare(), which resolves the path, stores it in the
 * Picture shared with the listener and starts the listener on first use. The listener is moved to
 * a thread of its own, and calls into it from here block until they have run on that thread. The
 * destructor stops that thread before it deletes the listener.
 */
#include "services/ArtworkServer.h"

#include "services/WebClient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

ArtworkServer *ArtworkServer::shared()
{
    // Parented to the application object, so it is destroyed with it; the function-local static is
    // made once, even when first called from several threads.
    static ArtworkServer *server = new ArtworkServer(kPort, QCoreApplication::instance());
    return server;
}

ArtworkServer::ArtworkServer(quint16 port, QObject *parent)
    : QObject(parent), m_port(port), m_picture(std::make_shared<ArtworkListener::Picture>())
{
}

ArtworkServer::~ArtworkServer()
{
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    // Its thread has ended, so nothing runs on it any more. (A deferred delete at the thread's end is not
    // delivered when the server goes with the application object, after the application let go of itself,
    // and the port would stay bound.)
    delete m_listener;
}

Result<QUrl> ArtworkServer::serve(const QString &filePath)
{
    const Result<QString> name = prepare(filePath);
    if (!name)
        return Failure{name.error()};
    return scannerUrl(QStringLiteral("scan"),
                      {{QStringLiteral("server"), serverAddress()}, {QStringLiteral("path"), name.value()}});
}

Result<QUrl> ArtworkServer::serveForIdentify(const QString &filePath, const QString &albumFullPath)
{
    const Result<QString> name = prepare(filePath);
    if (!name)
        return Failure{name.error()};
    return scannerUrl(QStringLiteral("identify"), {{QStringLiteral("server"), serverAddress()},
                                                   {QStringLiteral("path"), name.value()},
                                                   {QStringLiteral("album"), albumFullPath},
                                                   {QStringLiteral("callback"), QStringLiteral("quenlark")}});
}

bool ArtworkServer::isListening() const
{
    if (!m_listener)
        return false;
    bool listening = false;
    // BlockingQueuedConnection runs the lambda on the listener's thread and waits for it, which is
    // why capturing locals by reference works; called from that thread itself, it would deadlock.
    QMetaObject::invokeMethod(
        m_listener, [&] { listening = m_listener->isListening(); }, Qt::BlockingQueuedConnection);
    return listening;
}

QString ArtworkServer::serverAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

Result<QString> ArtworkServer::prepare(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist; the absolute path is then kept,
    // Picture::set finds no identity for it, and requests get the 404 answer.
    const QString path = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    const QString fileName = QFileInfo(path).fileName();
    // The picture becomes current even when starting the server then fails.
    m_picture->set(path, fileName);
    if (const Result<void> started = startIfNeeded(); !started)
        return Failure{started.error()};
    return fileName;
}

Result<void> ArtworkServer::startIfNeeded()
{
    // After a failed start, the thread keeps running and the next hand-off makes a new listener on
    // it.
    if (m_listener)
        return {};
    if (!m_thread) {
        m_thread = new QThread(this);
        m_thread->setObjectName(QStringLiteral("ArtworkServer"));
        m_thread->start();
    }
    auto *listener = new ArtworkListener(m_picture);
    listener->moveToThread(m_thread);
    QString error;
    quint16 bound = 0;
    QMetaObject::invokeMethod(
        listener, [&] { error = listener->listen(m_port), bound = listener->port(); },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        // Deleted by the server thread's event loop, the thread the listener now belongs to.
        listener->deleteLater();
        return Failure{tr("The artwork server could not listen on %1: %2").arg(serverAddress(), error)};
    }
    m_port = bound;
    m_listener = listener;
    return {};
}

Result<QUrl> ArtworkServer::scannerUrl(const QString &host, const QList<QPair<QString, QString>> &items) const
{
    QStringList query;
    for (const auto &[name, value] : items)
        query << name + QLatin1Char('=') + WebClient::encodeQueryValue(value);
    // In StrictMode, a malformed address makes the URL invalid.
    const QUrl url(QStringLiteral("velmora://") + host + QLatin1Char('?') + query.join(QLatin1Char('&')),
                   QUrl::StrictMode);
    if (!url.isValid())
        return Failure{tr("The scanner's address could not be formed.")};
    return url;
}

QString ArtworkServer::contentType(const QString &filePath)
{
    const qsizetype dot = filePath.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    // Comparing with the last slash keeps a dot in a folder name from counting: "/a.b/cover" has
    // its dot at 2 and its slash at 4, so it gets no extension and is sent as
    // application/octet-stream.
    const QString extension = dot > slash ? filePath.mid(dot + 1).toLower() : QString();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("bmp"))
        return QStringLiteral("image/bmp");
    if (extension == QLatin1String("tiff") || extension == QLatin1String("tif"))
        return QStringLiteral("image/tiff");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("application/octet-stream");
}
