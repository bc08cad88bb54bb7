#pragma once

#include "core/SmartPlaylist.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>

// The smart playlists of the whole program, shared by every smart-playlist tab of every main window.
//
// The stored list (the preference "smartPlaylists", see SmartPlaylist) is read once, on first use. Every
// change replaces the list in memory, announces itself, and is written in full (SmartPlaylist::saveAll) at
// once, on a background thread: writing the settings file waits for the disk, which would stall typing.
// Writes happen one at a time in the order of the changes; changes made while a write runs are written
// together right after it, so the last write always holds the newest list. Nothing is lost at exit: the
// store waits for its writes when it goes (with the application). Keeping one list in memory is what keeps
// a second window's older copy from overwriting the first one's edits. GUI thread only.
class SmartPlaylistStore : public QObject {
    Q_OBJECT

public:
    static SmartPlaylistStore *shared();
    ~SmartPlaylistStore() override;

    QList<SmartPlaylist> playlists() const { return m_playlists; }
    // Announces the list and writes it.
    void replaceAll(const QList<SmartPlaylist> &playlists);
    // Blocks until every change so far is written.
    void waitForSaves();
    // Reads the stored list again, after the writes so far (tests reset the store with it).
    void reload();

Q_SIGNALS:
    void playlistsChanged();

private:
    SmartPlaylistStore();
    void startSave();
    void saveFinished();

    QList<SmartPlaylist> m_playlists;
    QFutureWatcher<void> m_save;
    bool m_saving = false;
    bool m_savePending = false;
};
