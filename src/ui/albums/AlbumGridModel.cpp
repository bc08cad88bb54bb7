/*
 * Holds the grid's albums, an album-id-to-row index rebuilt on every reset, and the playing
 * album's title. A change of title reports every row as changed, since any tile may gain or lose
 * its playing mark.
 */
#include "ui/albums/AlbumGridModel.h"

AlbumGridModel::AlbumGridModel(QObject *parent) : QAbstractListModel(parent) {}

void AlbumGridModel::setAlbums(const QList<Album> &albums)
{
    beginResetModel();
    m_albums = albums;
    m_rows.clear();
    m_rows.reserve(m_albums.size());
    // Walking from the last row to the first lets an earlier row overwrite a later one's entry:
    // ids a, b, a leave a at row 0.
    for (int row = int(m_albums.size()) - 1; row >= 0; --row)
        m_rows.insert(m_albums.at(row).id, row); // the first of equal ids wins
    endResetModel();
}

void AlbumGridModel::setCurrentAlbum(const QString &title)
{
    if (title == m_currentAlbum)
        return;
    m_currentAlbum = title;
    if (!m_albums.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_albums.size()) - 1));
}

bool AlbumGridModel::isPlaying(int row) const
{
    return !m_currentAlbum.isEmpty() && m_albums.at(row).title == m_currentAlbum;
}

int AlbumGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_albums.size());
}

QVariant AlbumGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_albums.size())
        return {};
    const Album &album = m_albums.at(index.row());
    return role == Qt::DisplayRole ? QVariant(album.title) : QVariant();
}
