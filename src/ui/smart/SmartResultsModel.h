#pragma once

#include "core/Track.h"
#include "platform/SystemColors.h"

#include <QAbstractTableModel>

#include <optional>

// The matched tracks of a smart playlist as a table, one row per track in the order given. Columns,
// with their widths in points (the title takes what is left):
//   Play (28, the row's play button, no header), Title, Artist (150), Album (150), Label (100),
//   DR (40: "DR" and the value when it is 1 or more, in the DR colour), Dur. (50: minutes and seconds
//   when the duration is above 0; minutes are not split into hours).
// DisplayRole gives a cell's text, ColorRole its SystemColor (as an int), Qt::TextAlignmentRole its
// alignment; TrackRole gives the row's Track.
class SmartResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Play, Title, Artist, Album, Label, DR, Duration, ColumnCount };
    enum Role { ColorRole = Qt::UserRole + 1, TrackRole };

    using QAbstractTableModel::QAbstractTableModel;
    ~SmartResultsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<Track> &tracks() const { return m_tracks; }
    void setTracks(const QList<Track> &tracks);

    // The column's width in points; none for the title, which stretches.
    static std::optional<int> columnWidth(Column column);
    // "DR14" for a value of 1 or more; empty otherwise.
    static QString drText(std::optional<qint64> dr);
    // The DR colour for a value of 1 or more.
    static std::optional<SystemColor> drColor(std::optional<qint64> dr);
    // "62:05" for 3725 s, "0:59" for 59.9 s; empty for 0 or less.
    static QString durationText(double seconds);

private:
    QString text(const Track &track, Column column) const;
    SystemColor color(const Track &track, Column column) const;

    QList<Track> m_tracks;
};
