#pragma once

#include <QHeaderView>

// The column titles over the smart-playlist results: the smallest caption, bold, tertiary, 4 points
// above and below, each title placed as its column's cells are (see SmartResultsLayout).
class SmartResultsHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit SmartResultsHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
