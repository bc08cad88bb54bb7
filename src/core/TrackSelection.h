#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"

#include <QList>

// Some tracks of a library, read where they lie: the albums (shared, not copied) and the positions of
// the chosen tracks among them, in the order given. Copying a selection copies no track, so a view can
// take the thousands of tracks of one composer at once and read only those it shows.
class TrackSelection {
public:
    TrackSelection() = default;
    // Positions that lie outside the albums are dropped.
    TrackSelection(QList<Album> albums, const QList<TrackPosition> &positions);
    // The tracks themselves, in this order.
    static TrackSelection of(const QList<Track> &tracks);

    qsizetype size() const { return m_positions.size(); }
    bool isEmpty() const { return m_positions.isEmpty(); }
    const Track &at(qsizetype i) const
    {
        const TrackPosition &p = m_positions.at(i);
        return m_albums.at(p.album).tracks.at(p.track);
    }
    // Copies of the tracks, in order.
    QList<Track> toList() const;

private:
    QList<Album> m_albums;
    QList<TrackPosition> m_positions;
};
