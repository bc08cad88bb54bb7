#pragma once

#include "ui/nowplaying/BandVisualizerView.h"

#include <QColor>

// One spoke per band around a ring, band 0 straight up and the bands running clockwise: each spoke
// grows outwards with its smoothed level (clamped to 1), coloured from violet through magenta to red
// across the bands, with a glow above 0.4 and a short line inwards; the ring is drawn in `color`.
// Draws no background.
class CircularVisualizerView : public BandVisualizerView {
    Q_OBJECT
public:
    CircularVisualizerView(qsizetype bandCount, const QColor &color, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(300, 300); }

protected:
    void appendDrawnState(QList<qint32> &state) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
