#pragma once

#include "ui/nowplaying/SampleFeedView.h"

#include <QColor>
#include <QList>
#include <QPointF>

// The waveform of the latest block of samples as a glowing trace: a Catmull-Rom curve through at most
// one sample per pixel of width, using 90 % of the half height, stroked three times (wide and faint,
// medium, thin and full) over the background, with a faint centre line on top. Without samples it
// draws a flat line; with fewer than three points only the background. Keeps its last samples while
// hidden. A frame that brings the same samples as the one before (the feed had nothing new) is not
// redrawn.
class OscilloscopeView : public SampleFeedView {
    Q_OBJECT
public:
    OscilloscopeView(const QColor &lineColor, const QColor &backgroundColor, QWidget *parent = nullptr);

    QList<float> samples() const { return m_samples; }
    void setSamples(const QList<float> &samples);

    QSize sizeHint() const override { return QSize(320, 120); }

    // The points of the trace on a canvas of `size`: every step-th sample, step = max(n ÷ ⌊width⌋, 1),
    // at x = width / (n - 1) × index. None for fewer than two samples or a canvas under one pixel wide.
    static QList<QPointF> tracePoints(const QList<float> &samples, QSizeF size);

protected:
    void tick(AudioSampleProvider &feed) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_lineColor;
    QColor m_backgroundColor;
    QList<float> m_samples;
    QList<float> m_next; // the frame being read, kept for its room
};
