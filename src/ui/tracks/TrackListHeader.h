#pragma once

#include "ui/tracks/TrackSortKey.h"

#include <QList>
#include <QWidget>

class ColumnHeaderButton;

// The header row of the track list, over its columns (TrackListColumns): an empty play column, the
// clickable headers of the six sort keys and, between composer and duration, "DR", which is not clickable.
// 4 px of padding above and below, on the quaternary style at half opacity. The headers of columns that a
// row of the header's width leaves out are hidden with them.
class TrackListHeader : public QWidget {
    Q_OBJECT

public:
    explicit TrackListHeader(QWidget *parent = nullptr);

    void setSort(TrackSortKey key, bool ascending);
    ColumnHeaderButton *header(TrackSortKey key) const;

Q_SIGNALS:
    void headerClicked(TrackSortKey key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showColumnsThatFit();

    QList<ColumnHeaderButton *> m_headers;
};
