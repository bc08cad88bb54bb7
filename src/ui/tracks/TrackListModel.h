#pragma once

#include "core/Track.h"
#include "ui/tracks/TrackListIndex.h"
#include "ui/tracks/TrackSortKey.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>

#include <memory>
#include <vector>

// The track list's rows: the tracks that pass the search, in the chosen order (filteredAndSorted).
//
// Search: a track passes when its title, artist, album, composer or label, lower-cased and canonical,
// contains the search text lower-cased and canonical (not trimmed: spaces are looked for as typed). An
// empty text passes every track. Order: a stable sort by the key, so tracks that compare equal keep their
// order in the list given, ascending and descending alike.
//
// The rows are worked out when the tracks, the text, the key or the direction change, never while rows
// are drawn. A typed text that extends the previous one only narrows the rows that passed before. The
// index behind the search and the order (TrackListIndex) is built at once for a small list and on the
// thread pool for a large one, and a text typed into a large list is searched for on the thread pool
// too; until an answer is there the rows shown stay as they were (none at first), and an answer
// overtaken by a newer list or text is dropped.
//
// GUI thread only. The track is under TrackRole.
class TrackListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TrackRole = Qt::UserRole + 1 };

    // Lists of at least this many tracks are indexed and searched on the thread pool.
    static constexpr qsizetype backgroundIndexSize = 4000;

    explicit TrackListModel(QObject *parent = nullptr);
    ~TrackListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setTracks(const QList<Track> &tracks);
    // New values of tracks that neither the search nor the order reads (their DR and ratings): the
    // tracks from position `first` of the list last given take `values`, shown in place at once, without
    // indexing the list again. Nothing changes, and false is returned, unless each value is of the track
    // at its position (same id and file).
    bool setTrackValues(qsizetype first, const QList<Track> &values);
    void setSearchText(const QString &text);
    void setSortKey(TrackSortKey key);
    void setSortAscending(bool ascending);

    QString searchText() const { return m_searchText; }
    TrackSortKey sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_ascending; }

    // The rows' tracks, in order.
    QList<Track> filteredAndSorted() const;
    const Track &trackAt(int row) const;
    // True while a list given is still being indexed, or a text given still being searched for.
    bool isIndexing() const { return m_indexing; }
    bool isSearching() const { return m_searching; }

Q_SIGNALS:
    // The rows changed (after the model's reset).
    void rowsChanged();

private:
    QCoro::Task<> indexInBackground(QList<Track> tracks, quint64 generation);
    QCoro::Task<> searchInBackground(QString query, std::vector<int> candidates, quint64 search);
    void takeIndex(std::shared_ptr<const TrackListIndex> index);
    // Searches the list for the text; a large one on the thread pool when `inBackground`.
    void refilter(bool inBackground);
    void takeMatches(const QString &query, std::vector<int> matches);
    void reorder();
    void updateRows();

    std::shared_ptr<const TrackListIndex> m_index;
    QList<Track> m_tracks;            // the newest list given
    QHash<qsizetype, Track> m_values; // by position in m_tracks: values given since (setTrackValues)
    quint64 m_generation = 0;         // the newest list given; older indexes are dropped
    bool m_indexing = false;

    QString m_searchText;
    QString m_query;      // the search text's query form
    quint64 m_search = 0; // the newest search; older answers are dropped
    bool m_searching = false;
    QString m_shownQuery;       // the query the rows show
    std::vector<int> m_passing; // tracks that pass the shown query, in list order (with a query)
    std::vector<char> m_passes; // by track: passes the shown query
    TrackSortKey m_sortKey = TrackSortKey::Title;
    bool m_ascending = true;
    std::vector<int> m_rows; // tracks shown, in sort order
};
