#pragma once

#include "core/LibraryRows.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The rows of the artist list: the library's album artists in the order given, narrowed by the search
// text (BrowserFilter). The rows and their search keys are built together, off the GUI thread for a
// large library, and handed over whole. Display role: the name.
class ArtistListModel : public QAbstractListModel {
    Q_OBJECT

public:
    struct Rows {
        QList<ArtistInfo> artists;
        QStringList keys; // BrowserFilter::key of each name
    };
    // The rows of a library's albums with their keys. Pure; runs on any thread.
    static Rows build(const QList<Album> &albums);

    explicit ArtistListModel(QObject *parent = nullptr);

    void setRows(Rows rows);
    // Narrows the rows to those the search text finds; answers how many are shown.
    int setSearchText(const QString &text);

    // The artist of a shown row.
    const ArtistInfo &artist(int row) const { return m_rows.artists.at(m_shown.at(row)); }
    int allCount() const { return int(m_rows.artists.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    Rows m_rows;
    QString m_searchText;
    QList<int> m_shown; // positions in m_rows
};
