/*
 * Draws the samples of the shared audio feed as a glowing trace. tick() reads each frame into the
 * spare list m_next and swaps it in only when it differs from the frame shown. setSamples()
 * replaces the samples directly. paintEvent() turns the samples into points with tracePoints() and
 * strokes a smoothed curve through them. The two lists take turns, so each read reuses the room of
 * the list it fills.
 */
#include "ui/nowplaying/OscilloscopeView.h"

#include "audio/AudioSampleProvider.h"
#include "platform/SystemColors.h"
#include "ui/kit/SmoothCurve.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using SystemColors::withOpacity;

OscilloscopeView::OscilloscopeView(const QColor &lineColor, const QColor &backgroundColor, QWidget *parent)
    : SampleFeedView(parent), m_lineColor(lineColor), m_backgroundColor(backgroundColor)
{
    // Marked opaque only when the background is fully opaque, since paintEvent then covers every
    // pixel; a translucent background must let the parent show through.
    setAttribute(Qt::WA_OpaquePaintEvent, backgroundColor.alpha() == 255);
}

void OscilloscopeView::setSamples(const QList<float> &samples)
{
    m_samples = samples;
    update();
}

void OscilloscopeView::tick(AudioSampleProvider &feed)
{
    feed.readSamplesInto(m_next);
    // An unchanged frame asks for no repaint; the swap leaves the old list in m_next, ready for
    // the next read.
    if (m_next == m_samples)
        return;
    m_samples.swap(m_next);
    update();
}

QList<QPointF> OscilloscopeView::tracePoints(const QList<float> &samples, QSizeF size)
{
    const qsizetype count = samples.size();
    const qsizetype columns = qsizetype(std::floor(size.width()));
    if (count < 2 || columns < 1)
        return {};
    // Example: 1024 samples on a 300 px canvas give step 1024 / 300 = 3, so points at 0, 3 … 1023
    // (342 of them), and the last lands at x = 300 / 1023 × 1023 = 300. With fewer samples than
    // columns the step is 1.
    const qsizetype step = std::max<qsizetype>(count / columns, 1);
    const qreal mid = size.height() / 2;
    const qreal xScale = size.width() / qreal(count - 1);
    QList<QPointF> points;
    points.reserve(count / step + 1);
    for (qsizetype j = 0; j < count; j += step)
        points.append(QPointF(xScale * qreal(j), mid + mid * qreal(samples[j]) * 0.9));
    return points;
}

void OscilloscopeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();
    const qreal mid = height() / 2.0;
    painter.fillRect(rect(), m_backgroundColor);
    const auto centreLine = [&](qreal opacity, qreal lineWidth) {
        painter.setPen(QPen(withOpacity(m_lineColor, opacity), lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(0, mid), QPointF(width, mid));
    };
    if (m_samples.isEmpty()) {
        centreLine(0.3, 1);
        return;
    }
    const QList<QPointF> points = tracePoints(m_samples, size());
    if (points.size() < 3)
        return;
    QPainterPath trace(points.first());
    SmoothCurve::appendCatmullRom(trace, points);
    painter.setBrush(Qt::NoBrush);
    // The wide, faint stroke goes first, so the narrower and brighter strokes land on top of it.
    for (const auto &[opacity, lineWidth] : {std::pair{0.3, 4.0}, std::pair{0.6, 2.0}, std::pair{1.0, 1.0}}) {
        painter.setPen(
            QPen(withOpacity(m_lineColor, opacity), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(trace);
    }
    centreLine(0.1, 0.5);
}
