/*
 * Builds selections by checking each position against the albums before keeping it, so at() only
 * reads places that exist, and wraps a plain track list as a one-album selection.
 */
#include "core/TrackSelection.h"

TrackSelection::TrackSelection(QList<Album> albums, const QList<TrackPosition> &positions)
    : m_albums(std::move(albums))
{
    m_positions.reserve(positions.size());
    for (const TrackPosition &p : positions) {
        if (p.album >= 0 && p.album < m_albums.size() && p.track >= 0 &&
            p.track < m_albums.at(p.album).tracks.size())
            m_positions.append(p);
    }
}

TrackSelection TrackSelection::of(const QList<Track> &tracks)
{
    Album holder;
    holder.tracks = tracks;
    QList<TrackPosition> positions;
    positions.reserve(tracks.size());
    for (qsizetype i = 0; i < tracks.size(); ++i)
        positions.append(TrackPosition{0, int(i)});
    // Album 0 holds every track, so position i is track i; an empty list gives one empty album and
    // no positions.
    return TrackSelection({holder}, positions);
}

QList<Track> TrackSelection::toList() const
{
    QList<Track> tracks;
    tracks.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        tracks.append(at(i));
    return tracks;
}
