#pragma once

#include <QObject>

#include <QCoroTask>

class AlbumDetailView;

// The album page's two repairs, each a task on the GUI thread that returns at once to its caller and runs
// to its end even when the page changes face meanwhile:
//
//  - refreshTags(): forgets the MusicBrainz and Discogs releases, has the window update MPD's database for
//    the album folder and waits for it (skipped when the window offers no update), then runs the release
//    identification again. The file tags are left for the identification to rewrite.
//  - retryCoverArt(): forgets the album's cover on disk and in memory, asks for it again, and puts what
//    comes back in the carousel's first slot, or makes it the only slot when there were none. When no cover
//    comes back the carousel keeps what it showed.
//
// A second request of a repair while it runs does nothing; refreshingTags() and retryingCover() say which
// run, and busyChanged() announces each start and end.
class AlbumMaintenance : public QObject {
    Q_OBJECT

public:
    explicit AlbumMaintenance(AlbumDetailView *page);

    QCoro::Task<> refreshTags();
    QCoro::Task<> retryCoverArt();

    bool refreshingTags() const { return m_refreshingTags; }
    bool retryingCover() const { return m_retryingCover; }

Q_SIGNALS:
    void busyChanged();

private:
    void setBusy(bool AlbumMaintenance::*flag, bool busy);

    AlbumDetailView *m_page;
    bool m_refreshingTags = false;
    bool m_retryingCover = false;
};
