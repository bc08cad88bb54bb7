#pragma once

#include "core/LibraryRows.h"
#include "ui/browsers/BrowserRowsModel.h"

#include <QList>
#include <QStringList>

// The rows of the artist list: the library's album artists in the order given, narrowed by the search
// text. The rows and their search keys are built together, off the GUI thread for a large library, and
// handed over whole.
class ArtistListModel : public BrowserRowsModel {
    Q_OBJECT

public:
    struct Rows {
        QList<ArtistInfo> artists;
        QStringList keys; // BrowserFilter::key of each name
    };
    // The rows of a library's albums with their keys. Pure; runs on any thread.
    static Rows build(const QList<Album> &albums);

    using BrowserRowsModel::BrowserRowsModel;

    void setRows(Rows rows);

    // The artist of a shown row.
    const ArtistInfo &artist(int row) const { return m_artists.at(sourceRow(row)); }
    int allCount() const { return int(m_artists.size()); }

protected:
    QString nameAt(int sourceRow) const override { return m_artists.at(sourceRow).name; }

private:
    QList<ArtistInfo> m_artists;
};
