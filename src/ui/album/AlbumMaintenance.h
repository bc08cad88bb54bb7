#pragma once

#include "core/Album.h"

#include <QObject>

#include <QCoroTask>

#include <functional>

class AlbumPageState;

// The album page's two repairs, each a task on the GUI thread that returns at once to its caller and runs
// to its end even when the page changes face meanwhile:
//
//  - refreshTags(): forgets the MusicBrainz and Discogs releases, asks for MPD's database to be updated for
//    the album folder and waits for it (skipped when there is no updateDatabase), then runs the release
//    identification again (identifyRelease). The file tags are left for the identification to rewrite.
//  - retryCoverArt(): forgets the album's cover on disk and in memory, asks for it again, and puts what
//    comes back in the carousel's first slot, or makes it the only slot when there were none. When no cover
//    comes back the carousel keeps what it showed.
//
// Both act on the album last given (setAlbum) and write what they find into the page state. A second
// request of a repair while it runs does nothing; refreshingTags() and retryingCover() say which run, and
// busyChanged() announces each start and end.
class AlbumMaintenance : public QObject {
    Q_OBJECT

public:
    // What the repairs ask of the page's owner.
    struct Requests {
        // Optional: updates MPD's database for a folder; returns after the library has reloaded.
        std::function<QCoro::Task<>(QString folder)> updateDatabase;
        // Runs the release identification of the album once more; returns when it is done.
        std::function<QCoro::Task<>()> identifyRelease;
    };

    AlbumMaintenance(const Album &album, AlbumPageState *state, Requests requests, QObject *parent = nullptr);

    void setAlbum(const Album &album) { m_album = album; }

    QCoro::Task<> refreshTags();
    QCoro::Task<> retryCoverArt();

    bool refreshingTags() const { return m_refreshingTags; }
    bool retryingCover() const { return m_retryingCover; }

Q_SIGNALS:
    void busyChanged();

private:
    void setBusy(bool AlbumMaintenance::*flag, bool busy);

    Album m_album;
    AlbumPageState *m_state;
    Requests m_requests;
    bool m_refreshingTags = false;
    bool m_retryingCover = false;
};
