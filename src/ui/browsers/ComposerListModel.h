#pragma once

#include "core/LibraryRows.h"
#include "core/TrackSelection.h"
#include "ui/browsers/BrowserRowsModel.h"

#include <QList>
#include <QStringList>

#include <optional>

// The rows of the composer list: the library's composers in the order given, narrowed by the search
// text, together with where each composer's tracks lie, so that opening a composer reads its tracks
// without going through the library. Built whole, off the GUI thread for a large library.
class ComposerListModel : public BrowserRowsModel {
    Q_OBJECT

public:
    struct Rows {
        QList<Album> albums; // the library the index points into
        ComposerIndex index;
        QStringList keys; // BrowserFilter::key of each name
    };
    // The rows of a library's albums with their keys and track index. Pure; runs on any thread.
    static Rows build(const QList<Album> &albums);

    using BrowserRowsModel::BrowserRowsModel;

    void setRows(Rows rows);

    // The composer of a shown row.
    const ComposerInfo &composer(int row) const { return m_rows.index.composers.at(sourceRow(row)); }
    // The tracks of the composer with that id, in library order; none when the library has no track of
    // theirs.
    TrackSelection tracksOf(const QString &composerId) const;
    // The composer a page shows as the library holds them now, when that differs from what the page
    // shows; a composer the library no longer holds comes back with their id and name and no track.
    std::optional<ComposerInfo> changed(const ComposerInfo &shown) const;

protected:
    QString nameAt(int sourceRow) const override { return m_rows.index.composers.at(sourceRow).name; }

private:
    Rows m_rows;
};
