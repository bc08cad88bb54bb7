/*
 * Turns a track list into the view's rows: setTracks gets an index built, a query narrows the
 * tracks that pass, and updateRows filters the index's stored order for the key into m_rows. Large
 * lists are indexed and searched by coroutines on the work pool; m_generation and m_search let a
 * late answer see it was overtaken and drop itself. Values from setTrackValues lie over the
 * indexed tracks by position.
 */
#include "ui/tracks/TrackListModel.h"
#include "core/WorkPool.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <numeric>

TrackListModel::TrackListModel(QObject *parent)
    : QAbstractListModel(parent), m_index(std::make_shared<const TrackListIndex>())
{
}

TrackListModel::~TrackListModel() = default;

int TrackListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TrackListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Track &track = trackAt(index.row());
    if (role == TrackRole)
        return QVariant::fromValue(track);
    if (role == Qt::DisplayRole)
        return track.title;
    return {};
}

const Track &TrackListModel::trackAt(int row) const
{
    const int position = m_rows.at(size_t(row));
    // While a newer list is indexed, the rows are those of the older one, and so are the values.
    if (!m_values.isEmpty() && !m_indexing) {
        const auto changed = m_values.constFind(position);
        if (changed != m_values.cend())
            return *changed;
    }
    return m_index->tracks.at(position);
}

QList<Track> TrackListModel::filteredAndSorted() const
{
    QList<Track> tracks;
    tracks.reserve(qsizetype(m_rows.size()));
    for (int row = 0; row < int(m_rows.size()); ++row)
        tracks.append(trackAt(row));
    return tracks;
}

void TrackListModel::setTracks(const QList<Track> &tracks)
{
    // Raising the generation first makes a background build of an older list drop its result.
    const quint64 generation = ++m_generation;
    m_tracks = tracks;
    m_values.clear();
    // Below 4000 tracks the index is built here on the GUI thread; larger lists keep the old rows
    // until the background build lands.
    if (tracks.size() < backgroundIndexSize) {
        m_indexing = false;
        takeIndex(std::make_shared<const TrackListIndex>(TrackListIndex::build(tracks)));
        return;
    }
    m_indexing = true;
    indexInBackground(tracks, generation);
}

bool TrackListModel::setTrackValues(qsizetype first, const QList<Track> &values)
{
    // Every bound and identity is checked before anything is inserted, so a refusal changes
    // nothing: first 10 with 3 values on 12 tracks fails, as 13 > 12.
    if (first < 0 || first + values.size() > m_tracks.size())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const Track &own = m_tracks.at(first + i);
        if (own.id != values.at(i).id || own.file != values.at(i).file)
            return false;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_values.insert(first + i, values.at(i));
    // Positions are not mapped back to rows, so every row is reported changed.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {TrackRole});
    return true;
}

QCoro::Task<> TrackListModel::indexInBackground(QList<Track> tracks, quint64 generation)
{
    // Lets the resumed coroutine find out whether the model was destroyed during the build.
    QPointer<TrackListModel> self(this);
    QFuture<std::shared_ptr<const TrackListIndex>> building =
        QtConcurrent::run(workPool(), [tracks = std::move(tracks)] {
            return std::make_shared<const TrackListIndex>(TrackListIndex::build(tracks));
        });
    std::shared_ptr<const TrackListIndex> index = co_await building;
    // When dropped for a newer list, m_indexing stays true for that list's build.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_indexing = false;
    self->takeIndex(std::move(index));
}

void TrackListModel::takeIndex(std::shared_ptr<const TrackListIndex> index)
{
    m_index = std::move(index);
    // Both hold indexes into the old list; kept, they would let refilter narrow from the wrong
    // candidates.
    m_shownQuery.clear();
    m_passing.clear();
    // The rows must name tracks of the index they are read from: the new list is searched at once.
    refilter(false);
}

void TrackListModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_query = TrackListIndex::queryForm(text);
    // While indexing the text is only stored; takeIndex searches for it when the index arrives.
    if (!m_indexing)
        refilter(true);
}

void TrackListModel::setSortKey(TrackSortKey key)
{
    if (key == m_sortKey)
        return;
    m_sortKey = key;
    reorder();
}

void TrackListModel::setSortAscending(bool ascending)
{
    if (ascending == m_ascending)
        return;
    m_ascending = ascending;
    reorder();
}

void TrackListModel::refilter(bool inBackground)
{
    // Drops any background search still running, including one over an older index.
    const quint64 search = ++m_search;
    m_searching = false;
    if (m_query.isEmpty()) {
        takeMatches(m_query, {});
        return;
    }
    // A text that contains the one shown can only be found where that one was.
    std::vector<int> candidates;
    // With "bea" shown, "beat" or "abeat" is looked for only among tracks that had "bea".
    if (!m_shownQuery.isEmpty() && m_query.contains(m_shownQuery)) {
        candidates = m_passing;
    } else {
        candidates.resize(size_t(m_index->tracks.size()));
        std::iota(candidates.begin(), candidates.end(), 0);
    }
    if (!inBackground || m_index->tracks.size() < backgroundIndexSize) {
        takeMatches(m_query, m_index->matching(m_query, candidates));
        return;
    }
    m_searching = true;
    searchInBackground(m_query, std::move(candidates), search);
}

QCoro::Task<> TrackListModel::searchInBackground(QString query, std::vector<int> candidates, quint64 search)
{
    QPointer<TrackListModel> self(this);
    QFuture<std::vector<int>> searching =
        QtConcurrent::run(workPool(), [index = m_index, query, candidates = std::move(candidates)] {
            return index->matching(query, candidates);
        });
    std::vector<int> matches = co_await searching;
    if (!self || search != self->m_search)
        co_return;
    self->m_searching = false;
    self->takeMatches(query, std::move(matches));
}

void TrackListModel::takeMatches(const QString &query, std::vector<int> matches)
{
    m_shownQuery = query;
    // One flag per track: all 1 for an empty query, else 1 only for matches; five tracks with
    // matches [1, 3] give [0, 1, 0, 1, 0].
    m_passes.assign(size_t(m_index->tracks.size()), query.isEmpty() ? 1 : 0);
    for (const int i : matches)
        m_passes[size_t(i)] = 1;
    m_passing = std::move(matches);
    updateRows();
}

void TrackListModel::reorder()
{
    updateRows();
}

void TrackListModel::updateRows()
{
    const std::vector<int> &order = m_index->order(m_sortKey, m_ascending);
    beginResetModel();
    // With a query the stored order is walked and passing tracks kept, so rows follow the sort
    // order rather than m_passing's list order.
    if (m_shownQuery.isEmpty()) {
        m_rows = order;
    } else {
        m_rows.clear();
        m_rows.reserve(m_passing.size());
        for (const int i : order) {
            if (m_passes[size_t(i)])
                m_rows.push_back(i);
        }
    }
    endResetModel();
    Q_EMIT rowsChanged();
}
