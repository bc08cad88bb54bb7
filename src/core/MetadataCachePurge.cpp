/*
 * Empties three cache folders under the home folder on a pool thread, then forgets the remembered
 * cover misses and announces the end; m_running allows only one purge at a time.
 */
#include "core/MetadataCachePurge.h"
#include "core/WorkPool.h"

#include "core/CoverCache.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

void emptyFolder(const QString &folder)
{
    // A missing folder fails isDir(), and a cache folder that is a link is left alone, so nothing
    // outside it is touched.
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo entry(path);
        // removeRecursively() removes the links inside a folder as links too.
        if (entry.isDir() && !entry.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

} // namespace

MetadataCachePurge *MetadataCachePurge::shared()
{
    // Made once, on the first call, and never deleted, so it outlives every window.
    static MetadataCachePurge *purge = new MetadataCachePurge;
    return purge;
}

QStringList MetadataCachePurge::folders(const QString &home)
{
    const QString data = home + QStringLiteral("/.quenlark/");
    return {data + QStringLiteral("metadata"), data + QStringLiteral("genres"),
            data + QStringLiteral("covers")};
}

void MetadataCachePurge::purgeFolders(const QString &home)
{
    for (const QString &folder : folders(home))
        emptyFolder(folder);
}

void MetadataCachePurge::start()
{
    if (m_running)
        return;
    // Set before the work starts, so a second start() during this purge returns at once.
    m_running = true;
    Q_EMIT runningChanged();
    run(QDir::homePath());
}

QCoro::Task<> MetadataCachePurge::run(QString home)
{
    // home is captured by value because the lambda runs on another thread.
    QFuture<void> removal = QtConcurrent::run(workPool(), [home] { purgeFolders(home); });
    co_await removal;
    CoverCache::shared().forgetMissing();
    m_running = false;
    Q_EMIT runningChanged();
    Q_EMIT finished();
}
