/*
 * Builds and keeps one TrackRow per track of the shown album, with dividers between the rows.
 * setAlbum compares the incoming tracks with the ones it holds, ignoring ratings and DR. When only
 * those differ, updateRows pushes the new values into the existing rows. Otherwise rebuild deletes
 * every row and divider and creates them again from the stored album, artist, current file,
 * library albums and preferred files. The other setters store their value for future rows and also
 * pass it on to the rows already built.
 */
#include "ui/album/AlbumTrackList.h"

#include "ui/kit/Divider.h"

#include <QVBoxLayout>

namespace {

constexpr int dividerIndent = 52;

} // namespace

AlbumTrackList::AlbumTrackList(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

qint64 AlbumTrackList::shownRating(const Track &track, const Album &ratings)
{
    // Linear search by id, and the first match wins. With an empty ratings album the shown track's
    // own rating is used.
    for (const Track &own : ratings.tracks) {
        if (own.id == track.id)
            return own.rating;
    }
    return track.rating;
}

bool AlbumTrackList::sameTracks(const Album &shown) const
{
    // Comparing against both the rows and the stored album covers the first call, where both are
    // empty. An album with no tracks then counts as the same and only runs the empty updateRows.
    if (shown.tracks.size() != m_rows.size() || shown.tracks.size() != m_shown.tracks.size())
        return false;
    for (qsizetype i = 0; i < shown.tracks.size(); ++i) {
        // Ratings and DR values are updated in place; anything else builds the rows anew.
        Track was = m_shown.tracks.at(i);
        Track now = shown.tracks.at(i);
        // Copies are taken so the two fields can be blanked. Tracks that differ only in rating or
        // DR compare equal. Example: a rating changed from 3 to 5 keeps the rows, while a new file
        // path rebuilds them.
        was.rating = now.rating = 0;
        was.dr = now.dr = std::nullopt;
        if (was != now)
            return false;
    }
    return true;
}

void AlbumTrackList::setAlbum(const Album &shown, const Album &ratings, const QString &albumArtist)
{
    // Decided before m_shown is overwritten, because sameTracks compares against the previous
    // album. The artist change forces a rebuild since it is baked into each row's Inputs at
    // construction.
    const bool rebuildRows = !sameTracks(shown) || albumArtist != m_albumArtist;
    m_shown = shown;
    m_ratings = ratings;
    m_albumArtist = albumArtist;
    if (rebuildRows)
        rebuild();
    else
        updateRows();
}

void AlbumTrackList::setAllAlbums(const QList<Album> &albums)
{
    // Kept for rows built later, and handed to the rows there are: their versions popovers rank by the
    // library's values as they are now (a DR measured elsewhere, a rating set).
    m_allAlbums = albums;
    for (TrackRow *row : std::as_const(m_rows))
        row->setAllAlbums(albums);
}

void AlbumTrackList::setCurrentFile(const QString &file)
{
    // Stored so a later rebuild can mark the playing row.
    m_currentFile = file;
    // An empty file marks no row as current. Otherwise every row whose track has an empty file
    // would match.
    for (TrackRow *row : std::as_const(m_rows))
        row->setCurrentTrack(!file.isEmpty() && row->inputs().track.file == file);
}

void AlbumTrackList::setPreferredFiles(const QSet<QString> &files)
{
    m_preferredFiles = files;
    for (TrackRow *row : std::as_const(m_rows))
        row->setPreferredFiles(files);
}

void AlbumTrackList::updateRows()
{
    // Indexing m_shown by row position relies on setAlbum choosing this path only when sameTracks
    // found equal sizes.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Track &track = m_shown.tracks.at(i);
        m_rows.at(i)->setRating(shownRating(track, m_ratings));
        m_rows.at(i)->setDr(track.dr);
    }
}

void AlbumTrackList::rebuild()
{
    // Deleting the widgets also takes them out of m_column, so the layout starts empty before the
    // new rows are added.
    qDeleteAll(m_rows);
    qDeleteAll(m_dividers);
    m_rows.clear();
    m_dividers.clear();
    const QList<Track> &tracks = m_shown.tracks;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        Track track = tracks.at(i);
        // The row's own track copy carries the displayed rating, so the tap and rating callbacks
        // below receive that copy.
        track.rating = shownRating(track, m_ratings);
        const int position = int(i);
        TrackRow::Inputs inputs;
        inputs.track = track;
        inputs.index = position;
        inputs.albumArtist = m_albumArtist;
        inputs.isCurrentTrack = !m_currentFile.isEmpty() && track.file == m_currentFile;
        // versionCountFor is optional; without it every row gets a version count of 0.
        inputs.versionCount = m_actions.versionCountFor ? m_actions.versionCountFor(track) : 0;
        inputs.allAlbums = m_allAlbums;
        inputs.preferredFiles = m_preferredFiles;
        inputs.onTap = [this, track] {
            if (m_actions.onTap)
                m_actions.onTap(track);
        };
        inputs.onSetRating = [this, track](int stars) { m_actions.onSetRating(track, stars); };
        inputs.onSetPreferred = m_actions.onSetPreferred;
        inputs.canEnqueue = true;
        inputs.onSelectAlbum = m_actions.onSelectAlbum;
        auto *row = new TrackRow(std::move(inputs), this);
        m_column->addWidget(row);
        m_rows.append(row);
        // Only between rows: 3 tracks give 3 rows and 2 dividers.
        if (i + 1 < tracks.size()) {
            QWidget *divider = Divider::indented(dividerIndent, this);
            m_column->addWidget(divider);
            m_dividers.append(divider);
        }
    }
}
