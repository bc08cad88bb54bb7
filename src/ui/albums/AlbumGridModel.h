#pragma once

#include "core/Album.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The albums of an album grid, one row each in the order given, with the title of the album that plays.
// Rows are found by album id. Display role: the title.
class AlbumGridModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit AlbumGridModel(QObject *parent = nullptr);

    void setAlbums(const QList<Album> &albums);
    const QList<Album> &albums() const { return m_albums; }
    const Album &album(int row) const { return m_albums.at(row); }
    // The row of the album with that id, or -1.
    int rowOf(const QString &albumId) const { return m_rows.value(albumId, -1); }

    void setCurrentAlbum(const QString &title);
    // Whether the row's album counts as playing: its title equals the playing song's album tag, whole
    // and case-sensitive (so every edition of the playing album is marked); an empty tag marks none.
    bool isPlaying(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Album> m_albums;
    QHash<QString, int> m_rows;
    QString m_currentAlbum;
};
