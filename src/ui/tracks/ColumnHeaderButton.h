#pragma once

#include "ui/tracks/TrackSortKey.h"

#include <QAbstractButton>

// One clickable header of the track list: its text in the smallest caption style, bold, and, on the column
// the list is sorted by, a chevron pointing up (ascending) or down (descending) 2 px after it. The
// sorted column's header is in the primary style, the others in the tertiary one. The text stays at the
// leading edge however wide the column is.
class ColumnHeaderButton : public QAbstractButton {
    Q_OBJECT

public:
    ColumnHeaderButton(TrackSortKey key, QWidget *parent = nullptr);

    TrackSortKey key() const { return m_key; }
    // The list's sort, to mark this header when it is the sorted one.
    void setSort(TrackSortKey key, bool ascending);
    bool isSorted() const { return m_sorted; }
    // The chevron's symbol; empty when this header is not the sorted one.
    QString chevron() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TrackSortKey m_key;
    bool m_sorted = false;
    bool m_ascending = true;
};
