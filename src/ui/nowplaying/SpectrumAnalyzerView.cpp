/*
 * Draws one bar per band from the smoothed and held-peak levels kept by BandVisualizerView, and
 * encodes what it draws as integers in appendDrawnState(). Both paintEvent() and
 * appendDrawnState() read the same two lists and share peakHeight(), so they agree on which peak
 * markers appear and where. geometry() splits the width evenly into one slot per band: a bar plus
 * a gap, with a white cap whose height scales with the slot.
 */
#include "ui/nowplaying/SpectrumAnalyzerView.h"

#include "platform/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using SystemColors::withOpacity;

namespace {

// A bar with its two top corners rounded (radius 1) and square bottom corners.
QPainterPath barShape(const QRectF &bar)
{
    // The radius is at most 1, at most half the width so the two corners never overlap, and at
    // most the height so a very short bar does not curve below its base. Example: a 1.5 px wide
    // bar gets r = 0.75.
    const qreal r = std::min({1.0, bar.width() / 2, bar.height()});
    QPainterPath path(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    // A quadratic curve with its control point at the corner rounds the corner.
    path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
    path.lineTo(bar.right() - r, bar.top());
    path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

SpectrumAnalyzerView::SpectrumAnalyzerView(qsizetype bandCount, const QColor &barColor,
                                           const QColor &backgroundColor, QWidget *parent)
    : BandVisualizerView(bandCount, /*holdsPeaks=*/true, parent), m_barColor(barColor),
      m_backgroundColor(backgroundColor)
{
}

void SpectrumAnalyzerView::setPeakBands(const QList<float> &peaks)
{
    // The held peaks are replaced wholesale; bands beyond the list's length draw no peak marker.
    bands().setPeakBands(peaks);
    redraw();
}

SpectrumAnalyzerView::Geometry SpectrumAnalyzerView::geometry(qsizetype bandCount) const
{
    // Divides by bandCount, so callers must pass a non-zero count; paintEvent returns early on
    // empty levels before calling this.
    const qreal slot = qreal(width()) / qreal(bandCount);
    const qreal gap = std::max(0.12 * slot, 1.0);
    // Example: 480 px and 32 bands give slot 15, gap max(1.8, 1) = 1.8, bar width 13.2 and cap
    // max(2.25, 2) = 2.25.
    return {slot, gap, slot - gap, std::max(0.15 * slot, 2.0)};
}

qreal SpectrumAnalyzerView::peakHeight(qreal canvasHeight, qreal barHeight, float peak)
{
    const qreal height = canvasHeight * std::min(qreal(peak), 1.0);
    // Example: on a 160 px canvas with an 80 px bar, a peak of 0.52 gives 83.2, which is drawn; a
    // peak of 0.51 gives 81.6, which is not.
    return barHeight + 3 < height ? height : 0; // a peak within 3 pixels of its bar's top is not drawn
}

void SpectrumAnalyzerView::appendDrawnState(QList<qint32> &state) const
{
    // Per band: the bar's height in quarter pixels (also fine enough for its opacity, 0.4 to 1, on
    // canvases from 26 pixels high; below that the opacity's 102 steps decide), and where its peak
    // marker is drawn.
    const qreal h = height();
    const qreal steps = std::max(4 * h, 0.4 * 255);
    const QList<float> &levels = bands().smoothBands();
    const QList<float> &peaks = bands().peakBands();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        state.append(levelCode(levels[i], steps));
        const qreal barHeight = h * std::min(qreal(levels[i]), 1.0);
        // As in paintEvent, a band with no bar, or with no held peak, encodes its marker as 0.
        const bool drawsPeak = barHeight > 0 && i < peaks.size();
        // The marker position is rounded to quarter pixels, the same resolution as the bar
        // heights.
        state.append(drawsPeak ? qint32(std::lround(4 * peakHeight(h, barHeight, peaks[i]))) : 0);
    }
}

void SpectrumAnalyzerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A fully transparent background is not filled at all, so whatever lies behind the view shows
    // through.
    if (m_backgroundColor.alpha() != 0)
        painter.fillRect(rect(), m_backgroundColor);
    const QList<float> &levels = bands().smoothBands();
    const QList<float> &peaks = bands().peakBands();
    if (levels.isEmpty())
        return;
    const qreal h = height();
    const auto [slot, gap, barWidth, capHeight] = geometry(levels.size());
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const qreal v = std::min(qreal(levels[i]), 1.0);
        const qreal barHeight = h * v;
        // The negated comparison also skips bands whose level is NaN or negative, not only zero.
        if (!(barHeight > 0))
            continue;
        // Half the gap on each side centres the bar in its slot.
        const qreal x = gap / 2 + qreal(i) * slot;
        // Opacity goes from 0.6 near silence to 1.0 at full level. For example, v = 0.5 gives 0.8.
        painter.setBrush(withOpacity(m_barColor, 0.4 * v + 0.6));
        painter.drawPath(barShape(QRectF(x, h - barHeight, barWidth, barHeight)));
        painter.fillRect(QRectF(x, h - barHeight, barWidth, capHeight), withOpacity(Qt::white, 0.8));
        if (i < peaks.size()) {
            if (const qreal peak = peakHeight(h, barHeight, peaks[i]); peak > 0)
                painter.fillRect(QRectF(x, h - peak, barWidth, 2), withOpacity(Qt::white, 0.5));
        }
    }
}
