#pragma once

#include <QtGlobal>

#include <functional>

class QBrush;
class QPainter;
class QPainterPath;
class QRectF;

// Fills that stay on the painting thread. Qt's raster painter hands a fill of 96 spans or more (a span
// is a run of pixels in one row: a plain shape makes one a row, an antialiased edge one a pixel) to
// QThreadPool::globalInstance() in pieces and waits until all of them are done. On the GUI thread that
// hand-off costs more than the fill, and on a busy machine the wait for the pool's threads holds the
// window. These draw the same thing once per band of a few rows, clipped to it: the pixels are those
// of a single drawing, and the fill of each band is too small to be handed out.
namespace BandedFill {

// Rows of a band in which every row may have a few antialiased pixels at either end.
constexpr int kEdgeRows = 12;
// Rows of a band of plain rows: a run with at most one antialiased pixel at either end.
constexpr int kPlainRows = 30;

// Runs `draw` once per band of `rows` device rows across `area` (in the painter's coordinates), the
// painter clipped to the band; bands outside the painter's clip and the area being painted are skipped.
// With a rotating or shearing transform `draw` runs once, unclipped.
void inBands(QPainter &painter, const QRectF &area, int rows, const std::function<void()> &draw);

void fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush, int rows = kEdgeRows);

// A rectangle with round corners of `radius`: the rows of the corners in short bands, the straight
// rows between them in long ones.
void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &brush);

// Runs `draw` once per band across a rectangle with round corners of `radius`, the painter clipped to each
// band (so no row is drawn twice): bands of `cornerRows` device rows through the corners, of kPlainRows
// between them. For what a rounded clip cuts out, such as a picture drawn into round corners.
void inRoundedRectBands(QPainter &painter, const QRectF &rect, qreal radius, int cornerRows,
                        const std::function<void()> &draw);

} // namespace BandedFill
