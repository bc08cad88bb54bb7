#include "ui/kit/BandedFill.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Rows of a band of plain rows whose shape starts and ends on whole pixels: one span a row.
constexpr int kWholePixelRows = 90;

// The part of an area that can be painted, in device pixels, and into how many pieces the region being
// painted may cut a row (each piece of a row is a span of its own).
struct Paintable {
    QRectF device;
    QRegion region; // empty: no region to keep to
    int piecesPerRow = 1;
};

Paintable paintable(const QPainter &painter, const QRectF &area)
{
    const QTransform toDevice = painter.deviceTransform();
    Paintable result;
    result.device = toDevice.mapRect(area);
    if (painter.hasClipping())
        result.device &= toDevice.mapRect(painter.clipBoundingRect());
    if (const QPaintEngine *engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty()) {
        result.region = engine->systemClip();
        result.device &= QRectF(result.region.boundingRect());
        // A region's rectangles come in rows of rectangles with the same top.
        int inRow = 0;
        int rowTop = 0;
        for (const QRect &rect : result.region) {
            inRow = inRow > 0 && rect.top() == rowTop ? inRow + 1 : 1;
            rowTop = rect.top();
            result.piecesPerRow = std::max(result.piecesPerRow, inRow);
        }
    }
    return result;
}

// Runs `draw` once per band of `rows` device rows (fewer where the region cuts rows into pieces) from row
// `top` up to row `bottom`, within the paintable part, clipped to the band.
void drawRows(QPainter &painter, const Paintable &area, int top, int bottom, int rows,
              const std::function<void()> &draw)
{
    const QTransform toLogical = painter.deviceTransform().inverted();
    const int step = std::max(1, rows / area.piecesPerRow);
    const int last = std::min(bottom, int(std::ceil(area.device.bottom())));
    for (int y = std::max(top, int(std::floor(area.device.top()))); y < last; y += step) {
        const QRectF band(area.device.left() - 1, y, area.device.width() + 2, std::min(step, last - y));
        if (!area.region.isEmpty() && !area.region.intersects(band.toAlignedRect()))
            continue;
        painter.save();
        painter.setClipRect(toLogical.mapRect(band), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

bool unclippable(const QPainter &painter)
{
    return !painter.isActive() || painter.deviceTransform().type() > QTransform::TxScale;
}

// The device rows of a rectangle with round corners: [top, straightTop) and [straightBottom, bottom) hold
// the corners.
struct RoundedRows {
    int top = 0;
    int straightTop = 0;
    int straightBottom = 0;
    int bottom = 0;
};

RoundedRows roundedRows(const QPainter &painter, const QRectF &rect, qreal radius)
{
    const QTransform toDevice = painter.deviceTransform();
    const QRectF whole = toDevice.mapRect(rect);
    const double corner = std::max(0.0, radius * std::abs(toDevice.m22())) + 1;
    RoundedRows rows;
    rows.top = int(std::floor(whole.top()));
    rows.bottom = int(std::ceil(whole.bottom()));
    rows.straightTop = std::min(rows.bottom, int(std::ceil(whole.top() + corner)));
    rows.straightBottom = std::max(rows.straightTop, int(std::floor(whole.bottom() - corner)));
    return rows;
}

// Bands of `cornerRows` through the corners and of `straightRows` between them, each clipped to its rows.
void drawRoundedRows(QPainter &painter, const Paintable &part, const RoundedRows &rows, int cornerRows,
                     int straightRows, const std::function<void()> &draw)
{
    drawRows(painter, part, rows.top, rows.straightTop, cornerRows, draw);
    drawRows(painter, part, rows.straightTop, rows.straightBottom, straightRows, draw);
    drawRows(painter, part, rows.straightBottom, rows.bottom, cornerRows, draw);
}

// The part of `area` to paint in bands, or none when there are no bands to paint: a painter that cannot
// clip has had `draw` run as it stands, and an area outside what can be painted needs nothing.
std::optional<Paintable> bandable(QPainter &painter, const QRectF &area, const std::function<void()> &draw)
{
    if (unclippable(painter)) {
        draw();
        return std::nullopt;
    }
    Paintable part = paintable(painter, area);
    if (part.device.isEmpty())
        return std::nullopt;
    return part;
}

} // namespace

namespace BandedFill {

void inBands(QPainter &painter, const QRectF &area, int rows, const std::function<void()> &draw)
{
    const std::optional<Paintable> part = bandable(painter, area, draw);
    if (!part)
        return;
    // One band or less: as it stands.
    if (part->device.height() * part->piecesPerRow <= rows) {
        draw();
        return;
    }
    drawRows(painter, *part, int(std::floor(part->device.top())), int(std::ceil(part->device.bottom())), rows,
             draw);
}

void fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush, int rows)
{
    inBands(painter, path.boundingRect(), rows, [&] { painter.fillPath(path, brush); });
}

void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &brush)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    const std::function<void()> fill = [&] { painter.fillPath(shape, brush); };
    const std::optional<Paintable> part = bandable(painter, rect, fill);
    if (!part)
        return;
    const RoundedRows rows = roundedRows(painter, rect, radius);
    const QRectF whole = painter.deviceTransform().mapRect(rect);
    const auto onPixel = [](double x) { return std::abs(x - std::round(x)) < 1e-6; };
    const int straightRows = onPixel(whole.left()) && onPixel(whole.right()) ? kWholePixelRows : kPlainRows;
    // A shape whose spans surely stay under the painter's threshold is filled as it stands.
    const int straightSpans =
        (rows.straightBottom - rows.straightTop) * (straightRows == kWholePixelRows ? 1 : 3);
    // A row through the corners is a run and its soft pixels, about as many as the four arcs are long.
    const int cornerSpans = (rows.straightTop - rows.top) + (rows.bottom - rows.straightBottom) +
                            int(std::ceil(2 * M_PI * radius * std::abs(painter.deviceTransform().m22()))) + 4;
    if ((straightSpans + cornerSpans) * part->piecesPerRow < kWholePixelRows) {
        fill();
        return;
    }
    drawRoundedRows(painter, *part, rows, kEdgeRows, straightRows, fill);
}

void inRoundedRectBands(QPainter &painter, const QRectF &rect, qreal radius, int cornerRows,
                        const std::function<void()> &draw)
{
    const std::optional<Paintable> part = bandable(painter, rect, draw);
    if (part)
        drawRoundedRows(painter, *part, roundedRows(painter, rect, radius), cornerRows, kPlainRows, draw);
}

} // namespace BandedFill
