/*
 * Holds one application-wide playlist list, owned by the application object and loaded once when
 * created. replaceAll saves every change at once and reload rereads storage; both then emit
 * playlistsChanged.
 */
#include "ui/smart/SmartPlaylistStore.h"

#include <QCoreApplication>

SmartPlaylistStore *SmartPlaylistStore::shared()
{
    static SmartPlaylistStore *store = new SmartPlaylistStore;
    return store;
}

SmartPlaylistStore::SmartPlaylistStore() : QObject(QCoreApplication::instance())
{
    m_playlists = SmartPlaylist::loadAll();
}

void SmartPlaylistStore::replaceAll(const QList<SmartPlaylist> &playlists)
{
    m_playlists = playlists;
    SmartPlaylist::saveAll(m_playlists);
    Q_EMIT playlistsChanged();
}

void SmartPlaylistStore::reload()
{
    m_playlists = SmartPlaylist::loadAll();
    Q_EMIT playlistsChanged();
}
