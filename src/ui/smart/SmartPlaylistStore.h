#pragma once

#include "core/SmartPlaylist.h"

#include <QList>
#include <QObject>

// The smart playlists of the whole program, shared by every smart-playlist tab of every main window.
//
// The stored list (the preference "smartPlaylists", see SmartPlaylist) is read once, on first use; every
// change replaces it in full (SmartPlaylist::saveAll) and then announces itself, so each editor shows the
// others' edits at once. Keeping one list in memory is what keeps a second window's older copy from
// overwriting the first one's edits. GUI thread only.
class SmartPlaylistStore : public QObject {
    Q_OBJECT

public:
    static SmartPlaylistStore *shared();

    QList<SmartPlaylist> playlists() const { return m_playlists; }
    // Saves the whole list, then announces it.
    void replaceAll(const QList<SmartPlaylist> &playlists);
    // Reads the stored list again (tests reset the store with it).
    void reload();

Q_SIGNALS:
    void playlistsChanged();

private:
    SmartPlaylistStore();

    QList<SmartPlaylist> m_playlists;
};
