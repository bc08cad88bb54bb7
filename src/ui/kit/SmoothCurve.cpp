/*
 * Appends one cubic segment per pair of neighbouring points; fewer than two points append nothing.
 */
#include "ui/kit/SmoothCurve.h"

#include <algorithm>

namespace SmoothCurve {

void appendCatmullRom(QPainterPath &path, const QList<QPointF> &points)
{
    const qsizetype count = points.size();
    for (qsizetype i = 0; i + 1 < count; ++i) {
        // Clamped indices let the first and last point stand as their own outer neighbours.
        const QPointF &p0 = points[std::max<qsizetype>(i - 1, 0)];
        const QPointF &p1 = points[i];
        const QPointF &p2 = points[i + 1];
        const QPointF &p3 = points[std::min<qsizetype>(i + 2, count - 1)];
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
}

} // namespace SmoothCurve
