/*
 * Paints the waveform from two cached pictures of the same shape, one filled in the played colour
 * and one in the unplayed colour, and shows each through a clip on its side of the playback
 * position. setPeaks and the colour setters drop the pictures, and paintEvent redraws them when
 * they no longer match the widget's device pixel size or ratio. setProgress repaints only the
 * strip the position moved across, so a playing track costs a few columns per repaint.
 */
#include "ui/nowplaying/WaveformView.h"

#include "ui/kit/SmoothCurve.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

WaveformView::WaveformView(QWidget *parent)
    : QWidget(parent), m_playedColor(palette().color(QPalette::Highlight)),
      m_unplayedColor(palette().color(QPalette::Mid))
{
    // Clicks and hovers go to whatever lies beneath the waveform.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void WaveformView::setPeaks(const QList<float> &peaks)
{
    m_peaks = peaks;
    m_shapes = {};
    update();
}

void WaveformView::setProgress(double progress)
{
    // Example: 1.3 is held to 1.0 and NaN to 0.0; an unchanged value returns early so that no
    // repaint is asked for.
    const double held = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    if (held == m_progress)
        return;
    const double before = m_progress;
    m_progress = held;
    // Only the columns the position moved across change colour (a pixel's width each second while playing):
    // those are repainted, with one more on each side for the split's rounding.
    const int left = int(std::floor(width() * std::min(before, held))) - 1;
    const int right = int(std::ceil(width() * std::max(before, held))) + 1;
    update(QRect(left, 0, right - left + 1, height()));
}

void WaveformView::setPlayedColor(const QColor &color)
{
    m_playedColor = color;
    m_shapes = {};
    update();
}

void WaveformView::setUnplayedColor(const QColor &color)
{
    m_unplayedColor = color;
    m_shapes = {};
    update();
}

QPainterPath WaveformView::smoothWaveformPath(const QList<float> &peaks, QSizeF size, qreal midY, bool mirror)
{
    QPainterPath path;
    const qsizetype count = peaks.size();
    if (count < 2)
        return path;
    // Spreads the values from x 0 to the right edge; 5 values on 200 px give a step of 50.
    const qreal step = size.width() / qreal(count - 1);
    const auto point = [&](qsizetype i) {
        // Uses 95% of the half height, at least 1 px; with midY 16, a peak of 0.5 reaches 7.6 px
        // and a peak of 0 reaches 1 px.
        const qreal amplitude = std::max(midY * qreal(peaks[i]) * 0.95, 1.0);
        return QPointF(step * qreal(i), mirror ? midY + amplitude : midY - amplitude);
    };

    QList<QPointF> points(count);
    for (qsizetype i = 0; i < count; ++i)
        points[i] = point(i);
    // Closes the half against the centre line, so that filling it covers everything between the
    // curve and the centre.
    path.moveTo(0, midY);
    path.lineTo(points[0]);
    SmoothCurve::appendCatmullRom(path, points);
    path.lineTo(size.width(), midY);
    path.lineTo(0, midY);
    path.closeSubpath();
    return path;
}

WaveformView::Shapes WaveformView::drawShapes() const
{
    const qreal ratio = devicePixelRatioF();
    const QSizeF size = this->size();
    const qreal midY = size.height() * 0.5;
    QPainterPath shape = smoothWaveformPath(m_peaks, size, midY, false);
    shape.addPath(smoothWaveformPath(m_peaks, size, midY, true));
    // Winding fill keeps the two halves filled where their outlines meet or overlap, instead of
    // cancelling them there.
    shape.setFillRule(Qt::WindingFill);

    const auto filled = [&](const QColor &colour) {
        // The picture is sized in device pixels and carries the ratio, so the painter still works
        // in widget coordinates.
        QImage picture((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, colour);
        painter.end(); // a picture still painted on would be copied whole on return
        return picture;
    };
    return {filled(m_playedColor), filled(m_unplayedColor)};
}

void WaveformView::paintEvent(QPaintEvent *)
{
    if (m_peaks.size() < 2)
        return;
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // Only the played picture is checked; both are always drawn together, so they share size and
    // ratio.
    if (m_shapes.played.size() != pixels || m_shapes.played.devicePixelRatio() != devicePixelRatioF())
        m_shapes = drawShapes();

    const QSizeF size = this->size();
    const qreal split = size.width() * m_progress;
    QPainter painter(this);
    painter.setClipRect(QRectF(0, 0, split, size.height()));
    painter.drawImage(QPointF(0, 0), m_shapes.played);
    painter.setClipRect(QRectF(split, 0, size.width() - split, size.height()));
    painter.drawImage(QPointF(0, 0), m_shapes.unplayed);
}
