/*
 * Holds each album's certified pressing for the run, keyed by its link-resolved folder path. get
 * reads the pressing file only on a cache miss, and set stores a pressing in the cache before
 * writing the file. certify fetches a Discogs release in a detached coroutine, checks that the
 * album folder is still the same one inside the music library, then calls set and emits certified.
 */
#include "services/PressingStore.h"

#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "core/LibraryFolders.h"
#include "services/DiscogsService.h"
#include "services/PressingCertification.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <QCoroTask>

PressingStore *PressingStore::shared()
{
    // The static local is created once, even with concurrent first calls. Its parent is the
    // application object, so it is deleted with the application.
    static PressingStore *store = new PressingStore(QCoreApplication::instance());
    return store;
}

PressingStore::PressingStore(QObject *parent) : QObject(parent) {}

std::optional<PressingInfo> PressingStore::get(const QString &albumFullPath)
{
    const QString key = PressingCertification::resolvedPath(albumFullPath);
    // A hit never touches the disk, so an edit made to the pressing file after the first read is
    // not seen this run.
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd())
        return *cached;
    std::optional<PressingInfo> info = PressingCertification::read(key);
    if (info) {
        m_cache.insert(key, *info);
        Q_EMIT cacheChanged();
    }
    return info;
}

void PressingStore::set(const QString &albumFullPath, const PressingInfo &info)
{
    const QString key = PressingCertification::resolvedPath(albumFullPath);
    // The cache and the signal come before the write, so the album page updates even when writing
    // fails.
    m_cache.insert(key, info);
    Q_EMIT cacheChanged();
    if (const Result<void> written = PressingCertification::write(key, info); !written)
        Diagnostics::write(QStringLiteral("[Pressing] ") + written.error());
}

void PressingStore::certify(const QString &albumFullPath, qint64 discogsId)
{
    // The lambda captures nothing and takes its arguments by value, so the coroutine keeps its own
    // copies after certify returns. The QPointer turns null if the store is deleted during the
    // fetch.
    auto task = [](QPointer<PressingStore> self, QString album, qint64 id) -> QCoro::Task<> {
        // The folder is resolved before the wait so it can be compared with where the album path
        // leads once Discogs answers.
        const QString folder = QFileInfo(album).canonicalFilePath();
        const std::optional<DiscogsRelease> release = co_await DiscogsService::fetchRelease(id);
        if (!self)
            co_return;
        if (!release) {
            Diagnostics::write(QStringLiteral("[Pressing] Discogs release %1 could not be fetched").arg(id));
            // A failure still emits certified with none, so a listener waiting for the end of
            // certification is always told.
            Q_EMIT self->certified(album, std::nullopt);
            co_return;
        }
        // The folder is checked again now: it may have been moved or replaced (by a link to another
        // folder, say) while Discogs answered.
        const QStringList roots = LibraryFolders::roots(AppSettings::shared()->musicLibraryPath());
        const std::optional<QString> now = LibraryFolders::canonicalFolderInside(album, roots);
        if (!now || *now != folder) {
            Diagnostics::write(QStringLiteral(
                "[Pressing] Not certified: the album folder is no longer inside the music folder"));
            Q_EMIT self->certified(album, std::nullopt);
            co_return;
        }
        const PressingInfo info = release->toPressingInfo();
        self->set(album, info);
        Q_EMIT self->certified(album, info);
    };
    // The returned task is not awaited, so certify returns while the fetch is still pending.
    task(this, albumFullPath, discogsId);
}
