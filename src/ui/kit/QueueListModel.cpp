/*
 * Keeps a copy of the queue and an optional current position. setQueue resets the whole model only
 * when the list differs. setCurrentPos re-announces IsCurrentRole just for the rows at the old and
 * new positions.
 */
#include "ui/kit/QueueListModel.h"

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_queue.size());
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_queue.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_queue.at(index.row()).title;
    case TrackRole:
        return QVariant::fromValue(m_queue.at(index.row()));
    case IsCurrentRole:
        return isCurrent(index.row());
    default:
        return {};
    }
}

bool QueueListModel::isCurrent(int row) const
{
    // A row is current by its entry's pos, not by its row index.
    return m_currentPos && m_queue.at(row).pos == *m_currentPos;
}

void QueueListModel::setQueue(const QList<Track> &queue)
{
    if (queue == m_queue)
        return;
    beginResetModel();
    m_queue = queue;
    endResetModel();
}

void QueueListModel::setCurrentPos(std::optional<qint64> pos)
{
    if (pos == m_currentPos)
        return;
    const std::optional<qint64> old = m_currentPos;
    m_currentPos = pos;
    // Both positions are announced, so views repaint the row losing the mark and the row gaining
    // it; every row holding that pos is announced.
    announceRowsAt(old);
    announceRowsAt(pos);
}

void QueueListModel::announceRowsAt(std::optional<qint64> pos)
{
    if (!pos)
        return;
    for (int row = 0; row < m_queue.size(); ++row) {
        if (m_queue.at(row).pos == *pos)
            Q_EMIT dataChanged(index(row), index(row), {IsCurrentRole});
    }
}
