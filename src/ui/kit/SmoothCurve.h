#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Smooth curves through sampled points, for the waveform and the oscilloscope.
namespace SmoothCurve {

// Continues `path` from points[0] (its current position) through every further point with cubic
// Bézier segments whose control points are p[k] + (p[k+1] - p[k-1]) / 6 and
// p[k+1] - (p[k+2] - p[k]) / 6 (a Catmull-Rom curve); the ends repeat the first and last point.
void appendCatmullRom(QPainterPath &path, const QList<QPointF> &points);

} // namespace SmoothCurve
