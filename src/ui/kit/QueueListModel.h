#pragma once

#include "core/Track.h"

#include <QAbstractListModel>

#include <optional>

// MPD's play queue as a list model: one row per entry, in queue order, and which entry MPD plays.
// Rows are the entries as last read, so a click addresses the entry the user saw. The entry is under
// TrackRole; DisplayRole is its title.
class QueueListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TrackRole = Qt::UserRole + 1, IsCurrentRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<Track> &queue() const { return m_queue; }
    // Rebuilds the rows when the queue differs from the one shown.
    void setQueue(const QList<Track> &queue);
    // Marks the entry whose position equals `pos` as the current one (none while `pos` is absent).
    void setCurrentPos(std::optional<qint64> pos);

    Track trackAt(int row) const { return m_queue.at(row); }
    bool isCurrent(int row) const;

private:
    void announceRowsAt(std::optional<qint64> pos);

    QList<Track> m_queue;
    std::optional<qint64> m_currentPos;
};
