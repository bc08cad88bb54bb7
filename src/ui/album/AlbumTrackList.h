#pragma once

#include "core/Album.h"
#include "ui/tracks/TrackRow.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QVBoxLayout;

// The track list of an album page: one TrackRow per track of the shown (live) album, each but the last
// followed by a divider indented 52 px. Ratings come from `ratings` (the page album's tracks, by track id)
// when it holds the track, and from the shown track otherwise; everything else from the shown album.
//
// A row's play and its versions' plays and queueing go to the queue through the window's QueueRequests.
// A change of what plays, of the preferred files, of a rating or of the DR values updates the rows in place;
// only a change of the tracks themselves (other ids, files or titles) builds them anew.
class AlbumTrackList : public QWidget {
    Q_OBJECT

public:
    // What each row's other actions do, by the row's track.
    struct Actions {
        std::function<void(const Track &)> onTap;
        std::function<void(const Track &, int)> onSetRating;
        std::function<void(const QString &)> onSetPreferred; // optional
        std::function<void(const Album &)> onSelectAlbum;
        std::function<qint64(const Track &)> versionCountFor;
    };

    explicit AlbumTrackList(Actions actions, QWidget *parent = nullptr);

    // Shows the tracks of `shown`; `albumArtist` is the page album's artist, `ratings` the page album.
    void setAlbum(const Album &shown, const Album &ratings, const QString &albumArtist);
    void setAllAlbums(const QList<Album> &albums);
    void setCurrentFile(const QString &file);
    void setPreferredFiles(const QSet<QString> &files);

    QList<TrackRow *> rows() const { return m_rows; }

    // The rating a row shows: the page album's track with the same id, else the shown track's own.
    static qint64 shownRating(const Track &track, const Album &ratings);

private:
    void rebuild();
    void updateRows();
    bool sameTracks(const Album &shown) const;

    Actions m_actions;
    Album m_shown;
    Album m_ratings;
    QString m_albumArtist;
    QList<Album> m_allAlbums;
    QString m_currentFile;
    QSet<QString> m_preferredFiles;

    QVBoxLayout *m_column;
    QList<TrackRow *> m_rows;
    QList<QWidget *> m_dividers;
};
