#include "ui/nowplaying/SpectrumAnalyzerView.h"

#include "audio/BandSmoothing.h"
#include "platform/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using SystemColors::withOpacity;

namespace {

// A bar with its two top corners rounded (radius 1) and square bottom corners.
QPainterPath barShape(const QRectF &bar)
{
    const qreal r = std::min({1.0, bar.width() / 2, bar.height()});
    QPainterPath path(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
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
    : BandVisualizerView(bandCount, parent)
    , m_barColor(barColor)
    , m_backgroundColor(backgroundColor)
{
}

void SpectrumAnalyzerView::setPeakBands(const QList<float> &peaks)
{
    m_peakBands = peaks;
    update();
}

void SpectrumAnalyzerView::appeared()
{
    BandVisualizerView::appeared();
    m_peakBands = QList<float>(bandCount(), 0.0f);
}

void SpectrumAnalyzerView::smoothed()
{
    BandSmoothing::holdPeaks(m_peakBands, smoothBands());
}

void SpectrumAnalyzerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_backgroundColor.alpha() != 0)
        painter.fillRect(rect(), m_backgroundColor);
    const QList<float> bands = smoothBands();
    if (bands.isEmpty())
        return;
    const qreal w = width();
    const qreal h = height();
    const qreal slot = w / qreal(bands.size());
    const qreal gap = std::max(0.12 * slot, 1.0);
    const qreal barWidth = slot - gap;
    const qreal capHeight = std::max(0.15 * slot, 2.0);
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const qreal v = std::min(qreal(bands[i]), 1.0);
        const qreal barHeight = h * v;
        if (!(barHeight > 0))
            continue;
        const qreal x = gap / 2 + qreal(i) * slot;
        painter.setBrush(withOpacity(m_barColor, 0.4 * v + 0.6));
        painter.drawPath(barShape(QRectF(x, h - barHeight, barWidth, barHeight)));
        painter.fillRect(QRectF(x, h - barHeight, barWidth, capHeight), withOpacity(Qt::white, 0.8));
        if (i < m_peakBands.size()) {
            const qreal peak = h * std::min(qreal(m_peakBands[i]), 1.0);
            if (barHeight + 3 < peak)
                painter.fillRect(QRectF(x, h - peak, barWidth, 2), withOpacity(Qt::white, 0.5));
        }
    }
}
