#pragma once

#include "ui/nowplaying/BandVisualizerView.h"

#include <QColor>

// One bar per band, left to right from low to high frequencies: a bar of the band's smoothed level
// (clamped to full height), more opaque the louder, with a white cap on top and a white peak marker
// that holds the highest level and then sinks. A band at zero draws nothing.
class SpectrumAnalyzerView : public BandVisualizerView {
    Q_OBJECT
public:
    SpectrumAnalyzerView(qsizetype bandCount, const QColor &barColor, const QColor &backgroundColor,
                         QWidget *parent = nullptr);

    QList<float> peakBands() const { return bands().peakBands(); }
    void setPeakBands(const QList<float> &peaks);

    QSize sizeHint() const override { return QSize(480, 160); }

protected:
    void appendDrawnState(QList<qint32> &state) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The layout of the bars on the current canvas.
    struct Geometry {
        qreal slot, gap, barWidth, capHeight;
    };
    Geometry geometry(qsizetype bandCount) const;
    // The height of a band's bar, and of its peak marker (0 when the marker is not drawn).
    static qreal peakHeight(qreal canvasHeight, qreal barHeight, float peak);

    QColor m_barColor;
    QColor m_backgroundColor;
};
