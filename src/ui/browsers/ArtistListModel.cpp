#include "ui/browsers/ArtistListModel.h"

#include "core/LibraryModel.h"
#include "ui/browsers/BrowserFilter.h"

ArtistListModel::Rows ArtistListModel::build(const QList<Album> &albums)
{
    Rows rows;
    rows.artists = LibraryModel::allArtists(albums);
    rows.keys.reserve(rows.artists.size());
    for (const ArtistInfo &artist : std::as_const(rows.artists))
        rows.keys.append(BrowserFilter::key(artist.name));
    return rows;
}

ArtistListModel::ArtistListModel(QObject *parent) : QAbstractListModel(parent) {}

void ArtistListModel::setRows(Rows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_shown = BrowserFilter::matching(m_rows.keys, m_searchText);
    endResetModel();
}

int ArtistListModel::setSearchText(const QString &text)
{
    beginResetModel();
    m_searchText = text;
    m_shown = BrowserFilter::matching(m_rows.keys, m_searchText);
    endResetModel();
    return int(m_shown.size());
}

int ArtistListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant ArtistListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size() || role != Qt::DisplayRole)
        return {};
    return artist(index.row()).name;
}
