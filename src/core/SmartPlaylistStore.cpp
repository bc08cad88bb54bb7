/*
 * Keeps one list in memory and writes it on a work-pool thread, one write at a time: m_saving
 * marks a running write, m_savePending marks a change that write lacks, and saveFinished or
 * waitForSaves writes that change next.
 */
#include "core/SmartPlaylistStore.h"
#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

SmartPlaylistStore *SmartPlaylistStore::shared()
{
    static SmartPlaylistStore *store = new SmartPlaylistStore;
    return store;
}

SmartPlaylistStore::SmartPlaylistStore() : QObject(QCoreApplication::instance())
{
    m_playlists = SmartPlaylist::loadAll();
    connect(&m_save, &QFutureWatcher<void>::finished, this, &SmartPlaylistStore::saveFinished);
}

SmartPlaylistStore::~SmartPlaylistStore()
{
    waitForSaves();
}

void SmartPlaylistStore::replaceAll(const QList<SmartPlaylist> &playlists)
{
    m_playlists = playlists;
    Q_EMIT playlistsChanged();
    m_savePending = true;
    if (!m_saving)
        startSave();
}

void SmartPlaylistStore::startSave()
{
    m_savePending = false;
    m_saving = true;
    // The lambda captures a copy of the list, so the worker never reads m_playlists while the GUI
    // thread changes it.
    m_save.setFuture(
        QtConcurrent::run(workPool(), [playlists = m_playlists] { SmartPlaylist::saveAll(playlists); }));
}

void SmartPlaylistStore::saveFinished()
{
    m_saving = false;
    if (m_savePending)
        startSave();
}

void SmartPlaylistStore::waitForSaves()
{
    m_save.waitForFinished();
    m_saving = false;
    if (m_savePending) {
        m_savePending = false;
        SmartPlaylist::saveAll(m_playlists);
    }
}

void SmartPlaylistStore::reload()
{
    waitForSaves();
    m_playlists = SmartPlaylist::loadAll();
    Q_EMIT playlistsChanged();
}
