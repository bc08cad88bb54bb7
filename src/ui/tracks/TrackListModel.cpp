#include "ui/tracks/TrackListModel.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <numeric>

TrackListModel::TrackListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_index(std::make_shared<const TrackListIndex>())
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
    return m_index->tracks.at(m_rows.at(size_t(row)));
}

QList<Track> TrackListModel::filteredAndSorted() const
{
    QList<Track> tracks;
    tracks.reserve(qsizetype(m_rows.size()));
    for (const int i : m_rows)
        tracks.append(m_index->tracks.at(i));
    return tracks;
}

void TrackListModel::setTracks(const QList<Track> &tracks)
{
    const quint64 generation = ++m_generation;
    if (tracks.size() < backgroundIndexSize) {
        m_indexing = false;
        takeIndex(std::make_shared<const TrackListIndex>(TrackListIndex::build(tracks)));
        return;
    }
    m_indexing = true;
    indexInBackground(tracks, generation);
}

QCoro::Task<> TrackListModel::indexInBackground(QList<Track> tracks, quint64 generation)
{
    QPointer<TrackListModel> self(this);
    QFuture<std::shared_ptr<const TrackListIndex>> building = QtConcurrent::run([tracks = std::move(tracks)] {
        return std::make_shared<const TrackListIndex>(TrackListIndex::build(tracks));
    });
    std::shared_ptr<const TrackListIndex> index = co_await building;
    if (!self || generation != self->m_generation)
        co_return;
    self->m_indexing = false;
    self->takeIndex(std::move(index));
}

void TrackListModel::takeIndex(std::shared_ptr<const TrackListIndex> index)
{
    m_index = std::move(index);
    m_order = m_index->order(m_sortKey, m_ascending);
    refilter(false);
}

void TrackListModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    const QString query = TrackListIndex::queryForm(text);
    // A text that contains the previous one can only be found where the previous one was.
    const bool narrowing = !m_query.isEmpty() && query.contains(m_query);
    m_searchText = text;
    m_query = query;
    refilter(narrowing);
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

void TrackListModel::refilter(bool narrowing)
{
    const qsizetype count = m_index->tracks.size();
    m_passes.assign(size_t(count), m_query.isEmpty() ? 1 : 0);
    if (m_query.isEmpty()) {
        m_passing.clear();
    } else {
        std::vector<int> candidates;
        if (!narrowing) {
            candidates.resize(size_t(count));
            std::iota(candidates.begin(), candidates.end(), 0);
        }
        const std::vector<int> &from = narrowing ? m_passing : candidates;
        std::vector<int> passing;
        for (const int i : from) {
            if (m_index->matches(i, m_query)) {
                passing.push_back(i);
                m_passes[size_t(i)] = 1;
            }
        }
        m_passing = std::move(passing);
    }
    updateRows();
}

void TrackListModel::reorder()
{
    m_order = m_index->order(m_sortKey, m_ascending);
    updateRows();
}

void TrackListModel::updateRows()
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(m_query.isEmpty() ? m_order.size() : m_passing.size());
    for (const int i : m_order) {
        if (m_passes[size_t(i)])
            m_rows.push_back(i);
    }
    endResetModel();
    Q_EMIT rowsChanged();
}
