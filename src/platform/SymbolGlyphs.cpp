/*
 * Draws named icons procedurally in a 24 by 24 coordinate box, without scaling, so the caller's
 * painter transform decides the size. Each name maps to a lambda in glyphTable that draws through
 * an Ink, which carries the painter, the one colour and the fill flag. shape() picks outline or
 * solid from that flag, and knockout() turns inner marks into holes in the solid form. glyphIndex
 * hashes the table once for draw and has, while names keeps the table's order.
 */
#include "platform/SymbolGlyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTransform>

#include <cmath>
#include <functional>

namespace {

// This is the default pen width, in units of the 24-unit box.
constexpr qreal strokeWidth = 2.0;

// Drawing primitives on the 24 x 24 box, all in the glyph's one colour.
class Ink {
public:
    // Antialiasing is switched on for the caller's painter and stays on after the Ink is gone.
    Ink(QPainter &p, const QColor &c, bool fill) : m_p(p), m_color(c), fill(fill)
    {
        m_p.setRenderHint(QPainter::Antialiasing);
    }

    void stroke(const QPainterPath &path, qreal width = strokeWidth)
    {
        QPen pen(m_color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.strokePath(path, pen);
    }
    void solid(const QPainterPath &path)
    {
        // The fill comes first, then a 1-unit stroke in the same colour, so the silhouette grows
        // by half a unit at every edge.
        m_p.fillPath(path, m_color);
        stroke(path, 1.0); // round the silhouette's corners a little, like the outline
    }
    // Outline, or solid when the glyph is drawn filled.
    void shape(const QPainterPath &path)
    {
        if (fill)
            solid(path);
        else
            stroke(path);
    }
    void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width = strokeWidth)
    {
        QPainterPath path;
        path.moveTo(x1, y1);
        path.lineTo(x2, y2);
        stroke(path, width);
    }
    void polyline(std::initializer_list<QPointF> points, qreal width = strokeWidth)
    {
        stroke(open(points), width);
    }
    void dot(qreal x, qreal y, qreal r)
    {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), r, r);
        // The dot is filled without a stroke, so its radius is exactly r, unlike a shape drawn
        // with solid.
        m_p.fillPath(path, m_color);
    }
    // Removes what lies under the path (holes and overlaps), whatever the fill.
    void clear(const QPainterPath &path, qreal grow = 0)
    {
        // Clear mode sets every painted pixel to full transparency. The previous mode is restored
        // afterwards so later drawing paints normally.
        const auto mode = m_p.compositionMode();
        m_p.setCompositionMode(QPainter::CompositionMode_Clear);
        m_p.fillPath(path, Qt::black);
        // A stroke reaches half its width to each side, so a pen of grow * 2 widens the cleared
        // area by grow units. For example, grow 0.8 gives a 1.6-unit pen. Glyphs use this to leave
        // a gap around a shape drawn over another.
        if (grow > 0)
            m_p.strokePath(path, QPen(Qt::black, grow * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.setCompositionMode(mode);
    }
    // Draws `inner` as a hole in a solid shape, or as a plain outline mark on an outline shape.
    template <typename F> void knockout(F inner)
    {
        // On an outline glyph the inner marks are drawn in ink. On a filled glyph the same calls
        // run in Clear mode, so each stroke, dot or fill inside erases the shape beneath it.
        if (!fill) {
            inner();
            return;
        }
        const auto mode = m_p.compositionMode();
        m_p.setCompositionMode(QPainter::CompositionMode_Clear);
        inner();
        m_p.setCompositionMode(mode);
    }

    static QPainterPath open(std::initializer_list<QPointF> points)
    {
        QPainterPath path;
        bool first = true;
        for (const QPointF &pt : points) {
            if (first)
                path.moveTo(pt);
            else
                path.lineTo(pt);
            first = false;
        }
        return path;
    }
    static QPainterPath closed(std::initializer_list<QPointF> points)
    {
        QPainterPath path = open(points);
        path.closeSubpath();
        return path;
    }
    // r is an absolute corner radius in box units, the default size mode of addRoundedRect.
    static QPainterPath rect(qreal x, qreal y, qreal w, qreal h, qreal r = 0)
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(x, y, w, h), r, r);
        return path;
    }
    static QPainterPath circle(qreal x, qreal y, qreal r)
    {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), r, r);
        return path;
    }
    static QPainterPath ellipse(qreal x, qreal y, qreal rx, qreal ry)
    {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), rx, ry);
        return path;
    }
    // An arc of a circle from `from` to `to` degrees, counter-clockwise from three o'clock.
    static QPainterPath arc(qreal cx, qreal cy, qreal r, qreal from, qreal to)
    {
        QPainterPath path;
        // arcMoveTo starts the path on the circle without a line from the origin. A positive sweep
        // of to - from runs counter-clockwise on screen, so from -40 to 40 covers 80 degrees
        // through three o'clock.
        const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
        path.arcMoveTo(box, from);
        path.arcTo(box, from, to - from);
        return path;
    }

    QPainter &painter() { return m_p; }
    const QColor &color() const { return m_color; }

private:
    QPainter &m_p;
    QColor m_color;

public:
    const bool fill;
};

using Glyph = std::function<void(Ink &)>;

// A closed outline through `steps` points around (cx, cy): the i-th at the radius `radius(i)` and the
// angle `angle(i)` (radians, clockwise from the x axis on screen).
template <typename Radius, typename Angle>
QPainterPath radialOutline(qreal cx, qreal cy, int steps, Radius radius, Angle angle)
{
    QPainterPath path;
    // Consecutive points are joined by straight segments, so smooth curves need many steps.
    for (int i = 0; i < steps; ++i) {
        const qreal r = radius(i);
        const qreal a = angle(i);
        const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// The outline has 2 * points vertices that alternate between the outer and inner radius. It starts
// straight up at -pi/2 and turns pi / points per step. For 5 points the tips fall at -90, -18, 54,
// 126 and 198 degrees.
QPainterPath star(qreal cx, qreal cy, qreal outer, qreal inner, int points)
{
    return radialOutline(
        cx, cy, points * 2, [&](int i) { return (i % 2 == 0) ? outer : inner; },
        [&](int i) { return -M_PI / 2 + i * M_PI / points; });
}

// Each tooth takes four vertices: two at the outer radius, then two at the inner one. The first
// vertex sits half a step past the x axis. For 8 teeth there are 32 steps of 11.25 degrees, and
// the first tooth's top spans 5.625 to 16.875 degrees.
QPainterPath gear(qreal cx, qreal cy, qreal outer, qreal inner, int teeth)
{
    const int steps = teeth * 4;
    return radialOutline(
        cx, cy, steps, [&](int i) { return (i % 4 < 2) ? outer : inner; },
        [&](int i) { return 2 * M_PI * (i + 0.5) / steps; });
}

// A small filled arrowhead at the end of an arc, pointing along the direction of travel.
void arcHead(Ink &ink, qreal cx, qreal cy, qreal r, qreal angleDeg, bool counterClockwise)
{
    const qreal a = qDegreesToRadians(angleDeg);
    // Screen y grows downward, so the sine is subtracted, which makes angles run counter-clockwise
    // on screen as in Ink::arc.
    const QPointF tip(cx + r * std::cos(a), cy - r * std::sin(a));
    // dir is the unit tangent in the direction of travel. Example: at 90 degrees the tip is
    // straight above the centre, and a counter-clockwise head points left, (-1, 0).
    QPointF dir = counterClockwise ? QPointF(-std::sin(a), -std::cos(a)) : QPointF(std::sin(a), std::cos(a));
    const QPointF normal(-dir.y(), dir.x());
    // The triangle's base sits 3.5 units back along the tangent and is 6.4 units wide. Its tip
    // lies 1.5 units past the arc's end, beyond the stroke's round cap.
    const QPointF base = tip - dir * 3.5;
    ink.solid(Ink::closed({tip + dir * 1.5, base + normal * 3.2, base - normal * 3.2}));
}

// The head circle's top touches top. The shoulders are a cubic whose control points sit 6 * scale
// above its ends, so it peaks three quarters of that up. With scale 1 and top 3, the head spans y
// 3 to 11 and the shoulders rise from y 20 to 15.5.
void person(Ink &ink, qreal cx, qreal top, qreal scale)
{
    ink.shape(Ink::circle(cx, top + 4 * scale, 4 * scale));
    QPainterPath body;
    const qreal y = top + 17 * scale, w = 8 * scale;
    body.moveTo(cx - w, y);
    body.cubicTo(cx - w, y - 6 * scale, cx + w, y - 6 * scale, cx + w, y);
    body.closeSubpath();
    ink.shape(body);
}

void textLines(Ink &ink)
{
    ink.line(3, 6, 21, 6);
    ink.line(3, 10, 18, 10);
    ink.line(3, 14, 21, 14);
    ink.line(3, 18, 14, 18);
}

// The sheet's top-right corner is cut at 45 degrees over fold units. The outline form adds the
// folded flap as an open polyline, while the solid form shows only the cut silhouette.
void page(Ink &ink, qreal x, qreal y, qreal w, qreal h)
{
    const qreal fold = 5;
    ink.shape(Ink::closed({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}));
    if (!ink.fill)
        ink.polyline({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}});
}

// The mountain line and the sun are placed by fractions of the frame's width and height, so they
// fit any size given.
void photo(Ink &ink, qreal x, qreal y, qreal w, qreal h)
{
    ink.shape(Ink::rect(x, y, w, h, 2));
    ink.knockout([&] {
        ink.polyline({{x + 1, y + h - 2.5},
                      {x + w * 0.33, y + h * 0.45},
                      {x + w * 0.58, y + h * 0.75},
                      {x + w * 0.72, y + h * 0.6},
                      {x + w - 1, y + h - 1.5}});
        ink.dot(x + w * 0.72, y + h * 0.3, 1.7);
    });
}

// A list rather than a map, so names() reports the glyphs in this order and glyphIndex builds its
// lookup from it.
const QList<QPair<QString, Glyph>> &glyphTable()
{
    static const QList<QPair<QString, Glyph>> table = {
        {QStringLiteral("play"),
         [](Ink &i) {
             i.shape(Ink::closed({{7, 4.5}, {19.5, 12}, {7, 19.5}}));
         }},
        {QStringLiteral("pause"),
         [](Ink &i) {
             i.shape(Ink::rect(6, 4.5, 4, 15, 1));
             i.shape(Ink::rect(14, 4.5, 4, 15, 1));
         }},
        {QStringLiteral("stop"), [](Ink &i) { i.shape(Ink::rect(5, 5, 14, 14, 2.5)); }},
        {QStringLiteral("forward"),
         [](Ink &i) {
             i.shape(Ink::closed({{2.5, 6}, {12, 12}, {2.5, 18}}));
             i.shape(Ink::closed({{12, 6}, {21.5, 12}, {12, 18}}));
         }},
        {QStringLiteral("backward"),
         [](Ink &i) {
             i.shape(Ink::closed({{21.5, 6}, {12, 12}, {21.5, 18}}));
             i.shape(Ink::closed({{12, 6}, {2.5, 12}, {12, 18}}));
         }},
        {QStringLiteral("xmark"),
         [](Ink &i) {
             // Lines and polylines are stroked whatever the fill flag, so glyphs built only from
             // them look the same in both forms.
             i.line(6, 6, 18, 18, 2.4);
             i.line(18, 6, 6, 18, 2.4);
         }},
        {QStringLiteral("checkmark"),
         [](Ink &i) {
             i.polyline({{5, 12.5}, {10, 17.5}, {19, 6.5}}, 2.4);
         }},
        {QStringLiteral("chevron.left"),
         [](Ink &i) {
             i.polyline({{15, 4}, {8, 12}, {15, 20}}, 2.4);
         }},
        {QStringLiteral("chevron.right"),
         [](Ink &i) {
             i.polyline({{9, 4}, {16, 12}, {9, 20}}, 2.4);
         }},
        {QStringLiteral("chevron.up"),
         [](Ink &i) {
             i.polyline({{4, 15.5}, {12, 8.5}, {20, 15.5}}, 2.4);
         }},
        {QStringLiteral("chevron.down"),
         [](Ink &i) {
             i.polyline({{4, 8.5}, {12, 15.5}, {20, 8.5}}, 2.4);
         }},
        {QStringLiteral("plus"),
         [](Ink &i) {
             i.line(12, 4.5, 12, 19.5, 2.4);
             i.line(4.5, 12, 19.5, 12, 2.4);
         }},
        {QStringLiteral("minus"), [](Ink &i) { i.line(4.5, 12, 19.5, 12, 2.4); }},
        {QStringLiteral("star"), [](Ink &i) { i.shape(star(12, 12.8, 10, 4.3, 5)); }},
        {QStringLiteral("magnifyingglass"),
         [](Ink &i) {
             i.stroke(Ink::circle(10, 10, 6.5));
             i.line(15, 15, 20.5, 20.5, 2.8);
         }},
        {QStringLiteral("music.note"),
         [](Ink &i) {
             // The head is drawn with solid, so it is filled in both forms. The flag is an open
             // path stroked from the stem's top.
             i.solid(Ink::ellipse(8.5, 18, 3.6, 2.8));
             i.line(11.6, 18, 11.6, 3.5);
             i.stroke(Ink::open({{11.6, 3.5}, {17.5, 6}, {17.5, 9.5}}));
         }},
        {QStringLiteral("music.note.house"),
         [](Ink &i) {
             i.polyline({{2.5, 11.5}, {12, 3.5}, {21.5, 11.5}});
             i.polyline({{5.5, 9.5}, {5.5, 21}, {18.5, 21}, {18.5, 9.5}});
             i.solid(Ink::ellipse(10.3, 17, 2.1, 1.7));
             i.line(12.2, 17, 12.2, 10.5, 1.6);
             i.line(12.2, 10.5, 15, 11.8, 1.6);
         }},
        {QStringLiteral("music.quarternote.3"),
         [](Ink &i) {
             i.solid(Ink::ellipse(6, 18.5, 3, 2.3));
             i.solid(Ink::ellipse(16, 16.5, 3, 2.3));
             i.line(8.6, 18.5, 8.6, 6);
             i.line(18.6, 16.5, 18.6, 4);
             i.line(8.6, 6, 18.6, 4, 3);
         }},
        {QStringLiteral("waveform"),
         [](Ink &i) {
             // Seven bars stand 3 units apart from x 3 to x 21, each centred on y 12. For example,
             // the third bar, at x 9 and 17 tall, runs from y 3.5 to 20.5.
             const qreal heights[] = {4, 10, 17, 8, 14, 6, 3};
             for (int k = 0; k < 7; ++k)
                 i.line(3 + 3 * k, 12 - heights[k] / 2, 3 + 3 * k, 12 + heights[k] / 2);
         }},
        {QStringLiteral("waveform.path"),
         [](Ink &i) {
             // There are 41 samples 0.5 apart, from x 2 to x 22. They follow a sine of 0.75
             // radians per sample under a half-sine envelope, so the wave is flat at both ends and
             // swings up to 8 units from y 12 in the middle.
             QPainterPath path;
             for (int k = 0; k <= 40; ++k) {
                 const qreal x = 2 + k * 0.5;
                 const qreal envelope = std::sin(M_PI * k / 40.0);
                 const QPointF pt(x, 12 - 8 * envelope * std::sin(k * 0.75));
                 k == 0 ? path.moveTo(pt) : path.lineTo(pt);
             }
             i.stroke(path, 1.8);
         }},
        {QStringLiteral("waveform.path.ecg"),
         [](Ink &i) {
             i.polyline({{2, 12}, {7, 12}, {9, 7}, {12, 19}, {14.5, 4}, {16.5, 14}, {18, 12}, {22, 12}});
         }},
        {QStringLiteral("wave.3.right"),
         [](Ink &i) {
             // Three 80-degree arcs are centred at (3, 12) on either side of three o'clock, so
             // they open to the right.
             for (qreal r : {6.0, 11.0, 16.0})
                 i.stroke(Ink::arc(3, 12, r, -40, 40));
         }},
        {QStringLiteral("person"), [](Ink &i) { person(i, 12, 3, 1.0); }},
        {QStringLiteral("person.2"),
         [](Ink &i) {
             // The rear figure is drawn first. A rectangle over the front figure's place is then
             // cleared with a 0.8-unit margin, so the front figure stands in a gap instead of
             // crossing the rear one's strokes.
             person(i, 16, 3.5, 0.8);
             i.clear(Ink::rect(2, 6, 12, 18), 0.8);
             person(i, 8.5, 6, 0.8);
         }},
        {QStringLiteral("building.2"),
         [](Ink &i) {
             i.shape(Ink::rect(3, 3.5, 10, 18, 1));
             i.shape(Ink::rect(13, 10, 8, 11.5, 1));
             // Windows are dots. On the filled buildings they are punched out; on the outlined
             // ones they are drawn as ink dots.
             i.knockout([&] {
                 for (qreal y : {7.5, 11.5, 15.5}) {
                     i.dot(6.3, y, 1);
                     i.dot(9.7, y, 1);
                 }
                 i.dot(17, 14, 1);
             });
         }},
        {QStringLiteral("globe"),
         [](Ink &i) {
             i.stroke(Ink::circle(12, 12, 9.5), 1.7);
             i.stroke(Ink::ellipse(12, 12, 4.2, 9.5), 1.5);
             i.line(2.5, 12, 21.5, 12, 1.5);
             i.line(4, 7, 20, 7, 1.3);
             i.line(4, 17, 20, 17, 1.3);
         }},
        {QStringLiteral("tag"),
         [](Ink &i) {
             i.shape(Ink::closed({{3, 3.5}, {11.5, 3.5}, {21, 13}, {13, 21}, {3, 11.5}}));
             i.knockout([&] { i.dot(7.5, 8, 1.7); });
         }},
        {QStringLiteral("trash"),
         [](Ink &i) {
             // The lid and handle are always strokes. Only the can body follows fill, and its two
             // ribs become slits when it is filled.
             i.line(3.5, 6, 20.5, 6);
             i.polyline({{9, 6}, {9, 3}, {15, 3}, {15, 6}});
             i.shape(Ink::closed({{5.5, 6}, {7, 21}, {17, 21}, {18.5, 6}}));
             i.knockout([&] {
                 i.line(10, 10, 10.3, 17, 1.5);
                 i.line(14, 10, 13.7, 17, 1.5);
             });
         }},
        {QStringLiteral("info"),
         [](Ink &i) {
             i.dot(12, 5.5, 2);
             i.polyline({{9.5, 10}, {12.5, 10}, {12.5, 19}});
             i.line(9, 19, 16, 19);
         }},
        {QStringLiteral("exclamationmark"),
         [](Ink &i) {
             i.line(12, 4, 12, 14.5, 3);
             i.dot(12, 19.5, 1.9);
         }},
        {QStringLiteral("exclamationmark.triangle"),
         [](Ink &i) {
             i.shape(Ink::closed({{12, 2.5}, {22.5, 20.5}, {1.5, 20.5}}));
             i.knockout([&] {
                 i.line(12, 8.5, 12, 13.5, 2.2);
                 i.dot(12, 17, 1.4);
             });
         }},
        {QStringLiteral("list.bullet"),
         [](Ink &i) {
             for (qreal y : {6.0, 12.0, 18.0}) {
                 i.dot(4.5, y, 1.7);
                 i.line(9, y, 20.5, y);
             }
         }},
        {QStringLiteral("headphones"),
         [](Ink &i) {
             // The band's control points sit 15 units above its ends, so it peaks 11.25 units up,
             // at y 5.25. The ear cups are always solid.
             QPainterPath band;
             band.moveTo(4, 16.5);
             band.cubicTo(4, 1.5, 20, 1.5, 20, 16.5);
             i.stroke(band);
             i.solid(Ink::rect(2.5, 13.5, 5, 8, 2));
             i.solid(Ink::rect(16.5, 13.5, 5, 8, 2));
         }},
        {QStringLiteral("speaker.wave.2"),
         [](Ink &i) {
             i.shape(Ink::closed({{2.5, 9}, {6.5, 9}, {11.5, 4.5}, {11.5, 19.5}, {6.5, 15}, {2.5, 15}}));
             i.stroke(Ink::arc(12, 12, 4.5, -50, 50));
             i.stroke(Ink::arc(12, 12, 8.5, -50, 50));
         }},
        {QStringLiteral("hifispeaker"),
         [](Ink &i) {
             i.shape(Ink::rect(5.5, 2.5, 13, 19, 2.5));
             i.knockout([&] {
                 // Stroking the drivers in Clear mode cuts rings, so their centres stay filled on
                 // the solid cabinet.
                 i.stroke(Ink::circle(12, 7, 1.6), 1.6);
                 i.stroke(Ink::circle(12, 15, 3.6), 1.6);
             });
         }},
        {QStringLiteral("laptopcomputer"),
         [](Ink &i) {
             i.shape(Ink::rect(4.5, 5, 15, 10.5, 1.5));
             i.solid(Ink::rect(1.5, 18, 21, 2.2, 1.1));
         }},
        {QStringLiteral("tv"),
         [](Ink &i) {
             i.shape(Ink::rect(2.5, 4, 19, 13, 2));
             i.line(8, 20.5, 16, 20.5);
         }},
        {QStringLiteral("server.rack"),
         [](Ink &i) {
             for (qreal y : {3.0, 9.5, 16.0}) {
                 i.shape(Ink::rect(3, y, 18, 5, 1.5));
                 i.knockout([&] { i.dot(6.5, y + 2.5, 1); });
             }
         }},
        {QStringLiteral("antenna.radiowaves.left.and.right"),
         [](Ink &i) {
             // Two pairs of 90-degree arcs surround the mast's dot, one pair facing left (135 to
             // 225) and one facing right (-45 to 45).
             i.dot(12, 10, 2.2);
             i.line(12, 12, 12, 21.5);
             for (qreal r : {4.5, 8.5}) {
                 i.stroke(Ink::arc(12, 10, r, 135, 225));
                 i.stroke(Ink::arc(12, 10, r, -45, 45));
             }
         }},
        {QStringLiteral("gearshape"),
         [](Ink &i) {
             // The axle ring becomes a ring-shaped hole when filled and a drawn ring when
             // outlined.
             i.shape(gear(12, 12, 10, 7.5, 8));
             i.knockout([&] { i.stroke(Ink::circle(12, 12, 3), 1.8); });
         }},
        {QStringLiteral("gearshape.2"),
         [](Ink &i) {
             // The small gear overlaps the big one. Its own outline, grown by 1.5 units, is
             // cleared before it is drawn, which leaves a gap between the two gears.
             i.shape(gear(9.5, 9.5, 8, 6, 8));
             i.knockout([&] { i.stroke(Ink::circle(9.5, 9.5, 2.4), 1.6); });
             i.clear(gear(17.5, 17.5, 5.5, 4, 6), 1.5);
             i.shape(gear(17.5, 17.5, 5.5, 4, 6));
         }},
        {QStringLiteral("folder"),
         [](Ink &i) {
             i.shape(Ink::closed({{2.5, 5}, {9, 5}, {11, 7.5}, {21.5, 7.5}, {21.5, 19.5}, {2.5, 19.5}}));
         }},
        {QStringLiteral("doc"), [](Ink &i) { page(i, 5, 2.5, 14, 19); }},
        {QStringLiteral("doc.on.doc"),
         [](Ink &i) {
             // The back page is drawn first. The front page's area is then cleared with a 2-unit
             // margin before the front page is drawn on top.
             page(i, 9, 2, 12, 15);
             i.clear(Ink::rect(3, 7, 12, 15), 2);
             page(i, 3, 7, 12, 15);
         }},
        {QStringLiteral("doc.richtext"),
         [](Ink &i) {
             page(i, 4, 2.5, 16, 19);
             i.knockout([&] {
                 // solid inside knockout clears a filled square on the solid page, because both
                 // its fill and its stroke run in Clear mode.
                 i.solid(Ink::rect(7.5, 8.5, 4, 4, 0.5));
                 i.line(13.5, 10.5, 16.5, 10.5, 1.5);
                 i.line(7.5, 15, 16.5, 15, 1.5);
                 i.line(7.5, 18, 14, 18, 1.5);
             });
         }},
        {QStringLiteral("photo"), [](Ink &i) { photo(i, 2.5, 4.5, 19, 15); }},
        {QStringLiteral("pip"),
         [](Ink &i) {
             i.stroke(Ink::rect(2.5, 4.5, 19, 15, 2.5));
             i.solid(Ink::rect(12, 11.5, 6.5, 5, 1));
         }},
        {QStringLiteral("photo.on.rectangle"),
         [](Ink &i) {
             i.stroke(Ink::rect(6.5, 2.5, 15, 12, 2));
             i.clear(Ink::rect(2, 7.5, 15.5, 13), 2);
             photo(i, 2, 7.5, 15.5, 13);
         }},
        {QStringLiteral("photo.on.rectangle.angled"),
         [](Ink &i) {
             // The back frame is drawn about its centre (14, 8.5) with the painter turned 10
             // degrees counter-clockwise. save and restore keep that rotation away from the front
             // photo and from any later drawing.
             QPainter &p = i.painter();
             p.save();
             p.translate(14, 8.5);
             p.rotate(-10);
             i.stroke(Ink::rect(-7.5, -6, 15, 12, 2));
             p.restore();
             i.clear(Ink::rect(2, 8, 15.5, 13), 2);
             photo(i, 2, 8, 15.5, 13);
         }},
        {QStringLiteral("calendar"),
         [](Ink &i) {
             // The header band is a solid rectangle over the outlined page. The two binding posts
             // rise above it, and six dots mark days.
             i.stroke(Ink::rect(3, 4.5, 18, 17, 2.5));
             i.solid(Ink::rect(3, 4.5, 18, 5, 2));
             i.line(8, 2.5, 8, 6.5);
             i.line(16, 2.5, 16, 6.5);
             for (qreal y : {13.0, 17.0})
                 for (qreal x : {7.5, 12.0, 16.5})
                     i.dot(x, y, 1.1);
         }},
        {QStringLiteral("book"),
         [](Ink &i) {
             i.shape(Ink::closed({{12, 6}, {7, 4}, {2.5, 4.5}, {2.5, 19}, {7, 18.5}, {12, 20.5}}));
             i.shape(Ink::closed({{12, 6}, {17, 4}, {21.5, 4.5}, {21.5, 19}, {17, 18.5}, {12, 20.5}}));
         }},
        {QStringLiteral("mappin"),
         [](Ink &i) {
             i.shape(Ink::circle(12, 7, 4.5));
             i.line(12, 11.5, 12, 21.5);
         }},
        {QStringLiteral("chart.bar"),
         [](Ink &i) {
             i.shape(Ink::rect(3.5, 13, 4, 8, 1));
             i.shape(Ink::rect(10, 8, 4, 13, 1));
             i.shape(Ink::rect(16.5, 3.5, 4, 17.5, 1));
         }},
        {QStringLiteral("bolt"),
         [](Ink &i) {
             i.shape(
                 Ink::closed({{13.5, 2}, {4.5, 13.5}, {11.5, 13.5}, {10.5, 22}, {19.5, 10.5}, {12.5, 10.5}}));
         }},
        {QStringLiteral("circle.grid.3x3"),
         [](Ink &i) {
             for (qreal y : {5.0, 12.0, 19.0})
                 for (qreal x : {5.0, 12.0, 19.0}) {
                     // Here the fill flag picks dot or ring directly instead of going through
                     // shape: filled dots have radius 2.5, and rings have radius 2 with a 1.5-unit
                     // stroke.
                     if (i.fill)
                         i.dot(x, y, 2.5);
                     else
                         i.stroke(Ink::circle(x, y, 2), 1.5);
                 }
         }},
        {QStringLiteral("circle.circle"),
         [](Ink &i) {
             i.stroke(Ink::circle(12, 12, 9.5));
             i.shape(Ink::circle(12, 12, 4.5));
         }},
        {QStringLiteral("square.stack"),
         [](Ink &i) {
             i.shape(Ink::rect(9, 2.5, 12.5, 11, 2));
             // Each square after the first clears its own area, grown by 1.6 units, before it is
             // drawn. This sets it in a gap over the one behind.
             i.clear(Ink::rect(6, 5.5, 12.5, 11, 2), 1.6);
             i.shape(Ink::rect(6, 5.5, 12.5, 11, 2));
             i.clear(Ink::rect(2.5, 9, 13, 12.5, 2), 1.6);
             i.shape(Ink::rect(2.5, 9, 13, 12.5, 2));
         }},
        {QStringLiteral("arrow.up"),
         [](Ink &i) {
             i.line(12, 20, 12, 4.5, 2.4);
             i.polyline({{5.5, 11}, {12, 4.5}, {18.5, 11}}, 2.4);
         }},
        {QStringLiteral("arrow.down"),
         [](Ink &i) {
             i.line(12, 4, 12, 19.5, 2.4);
             i.polyline({{5.5, 13}, {12, 19.5}, {18.5, 13}}, 2.4);
         }},
        {QStringLiteral("arrow.left.arrow.right"),
         [](Ink &i) {
             i.line(4, 8, 20, 8);
             i.polyline({{8, 4}, {4, 8}, {8, 12}});
             i.line(4, 16, 20, 16);
             i.polyline({{16, 12}, {20, 16}, {16, 20}});
         }},
        {QStringLiteral("arrow.triangle.swap"),
         [](Ink &i) {
             i.line(8, 20, 8, 4.5);
             i.solid(Ink::closed({{8, 2.5}, {4, 7.5}, {12, 7.5}}));
             i.line(16, 4, 16, 19.5);
             i.solid(Ink::closed({{16, 21.5}, {12, 16.5}, {20, 16.5}}));
         }},
        {QStringLiteral("arrow.triangle.2.circlepath"),
         [](Ink &i) {
             // Two 140-degree arcs lie on one circle, the upper from 20 to 160 and the lower from
             // 200 to 340. Each has a head at its counter-clockwise end, so the pair reads as a
             // loop turning counter-clockwise.
             i.stroke(Ink::arc(12, 12, 8, 20, 160));
             arcHead(i, 12, 12, 8, 160, true);
             i.stroke(Ink::arc(12, 12, 8, 200, 340));
             arcHead(i, 12, 12, 8, 340, true);
         }},
        {QStringLiteral("arrow.trianglehead.clockwise"),
         [](Ink &i) {
             // The arc covers 300 degrees, from -210 (the same point as 150, upper left) round to
             // 90 at the top, which leaves a gap at the upper left. The head at -210 points
             // clockwise, up and to the right.
             i.stroke(Ink::arc(12, 12.5, 8, -210, 90));
             arcHead(i, 12, 12.5, 8, -210, false);
         }},
        {QStringLiteral("quote.bubble"),
         [](Ink &i) {
             // The tail is united with the rounded body into one path, so the outline has no seam
             // where they meet.
             QPainterPath bubble = Ink::rect(2.5, 3, 19, 14.5, 4.5);
             bubble = bubble.united(Ink::closed({{6.5, 16}, {5.5, 21.5}, {12, 16}}));
             i.shape(bubble);
             i.knockout([&] {
                 for (qreal x : {9.0, 15.0}) {
                     i.dot(x, 9.5, 1.8);
                     i.line(x + 1.5, 9.8, x, 13, 1.5);
                 }
             });
         }},
        {QStringLiteral("text"), [](Ink &i) { textLines(i); }},
        {QStringLiteral("text.quote"),
         [](Ink &i) {
             i.dot(4.5, 6.5, 1.8);
             i.line(6, 6.8, 4.2, 10, 1.5);
             i.line(10, 6, 21, 6);
             i.line(10, 10, 21, 10);
             i.line(3, 14, 21, 14);
             i.line(3, 18, 15, 18);
         }},
        {QStringLiteral("paintbrush"),
         [](Ink &i) {
             // Drawn upright about the centre, then tilted so the bristles point to the lower left.
             QTransform tilt;
             tilt.translate(12, 12);
             tilt.rotate(45);
             // Before tilting, the handle runs from y -13 to -3.5 above the centre and is always
             // solid. The ferrule and bristles follow fill.
             i.solid(tilt.map(Ink::rect(-1.4, -13, 2.8, 9.5, 1.4)));
             i.shape(tilt.map(Ink::rect(-3, -2, 6, 3.6, 0.8)));
             QPainterPath bristles;
             bristles.moveTo(-3.2, 3);
             bristles.lineTo(3.2, 3);
             bristles.cubicTo(3.2, 8, 2, 11, -0.5, 13);
             bristles.cubicTo(-2.5, 10.5, -3.2, 7.5, -3.2, 3);
             bristles.closeSubpath();
             i.shape(tilt.map(bristles));
         }},
        {QStringLiteral("wand.and.stars"),
         [](Ink &i) {
             i.line(3.5, 20.5, 15, 9, 2.6);
             i.solid(star(18.5, 5, 3.5, 1.2, 4));
             i.solid(star(9, 4.5, 2.4, 0.8, 4));
             i.solid(star(19.5, 14.5, 2.4, 0.8, 4));
         }},
        {QStringLiteral("pianokeys"),
         [](Ink &i) {
             // Three black keys sit on the white-key boundaries, and the dividers run only below
             // them, from y 13 to 20.
             i.stroke(Ink::rect(2.5, 4, 19, 16, 2));
             for (qreal x : {7.25, 12.0, 16.75}) {
                 i.line(x, 13, x, 20, 1.4);
                 i.solid(Ink::rect(x - 1.5, 4, 3, 9, 0.5));
             }
         }},
        {QStringLiteral("cable.connector"),
         [](Ink &i) {
             i.line(9.5, 1.5, 9.5, 4);
             i.line(14.5, 1.5, 14.5, 4);
             i.shape(Ink::rect(6, 4, 12, 8, 1.5));
             i.shape(Ink::rect(9, 12, 6, 3.5, 1));
             i.line(12, 15.5, 12, 22.5);
         }},
        {QStringLiteral("barcode.viewfinder"),
         [](Ink &i) {
             i.polyline({{3, 8}, {3, 3}, {8, 3}});
             i.polyline({{16, 3}, {21, 3}, {21, 8}});
             i.polyline({{21, 16}, {21, 21}, {16, 21}});
             i.polyline({{8, 21}, {3, 21}, {3, 16}});
             // Seven bars of varying width stand 1.5 units apart, from x 7.5 to x 16.5, inside the
             // four corner brackets.
             const qreal widths[] = {1.6, 0.8, 1.2, 0.8, 1.8, 0.8, 1.2};
             qreal x = 7.5;
             for (qreal w : widths) {
                 i.line(x, 7.5, x, 16.5, w);
                 x += 1.5;
             }
         }},
        {QStringLiteral("ellipsis"),
         [](Ink &i) {
             for (qreal x : {5.5, 12.0, 18.5})
                 i.dot(x, 12, 2);
         }},
        {QStringLiteral("checkmark.seal"),
         [](Ink &i) {
             QPainterPath seal;
             // 97 points are placed, the last one equal to the first, around a radius of 9.5 that
             // swings by 1.1 twelve times. This gives twelve scallops between radius 8.4 and 10.6.
             for (int k = 0; k <= 96; ++k) {
                 const qreal a = 2 * M_PI * k / 96;
                 const qreal r = 9.5 + 1.1 * std::cos(12 * a);
                 const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
                 k == 0 ? seal.moveTo(pt) : seal.lineTo(pt);
             }
             i.shape(seal);
             i.knockout([&] { i.polyline({{7.5, 12.5}, {10.8, 15.5}, {16.5, 8.5}}, 2.2); });
         }},
        {QStringLiteral("key"),
         [](Ink &i) {
             // The bow is always a ring and the bit is always strokes, so this glyph looks the
             // same filled or not.
             i.stroke(Ink::circle(7, 12, 4.5), 2.2);
             i.line(11.5, 12, 21, 12, 2.4);
             i.line(17, 12, 17, 16, 2.4);
             i.line(20.5, 12, 20.5, 15, 2.4);
         }},
    };
    return table;
}

// The hash is built once, on first use, from the table. A name listed twice would keep only its
// last drawer here, while names() would list it twice.
const QHash<QString, Glyph> &glyphIndex()
{
    static const QHash<QString, Glyph> index = [] {
        QHash<QString, Glyph> h;
        for (const auto &[name, glyph] : glyphTable())
            h.insert(name, glyph);
        return h;
    }();
    return index;
}

} // namespace

namespace SymbolGlyphs {

// An unknown name draws nothing and returns false. A known name runs its drawer on a fresh Ink,
// which leaves antialiasing on for the caller's painter.
bool draw(QPainter &painter, const QString &base, bool fill, const QColor &color)
{
    const auto it = glyphIndex().constFind(base);
    if (it == glyphIndex().cend())
        return false;
    Ink ink(painter, color, fill);
    (*it)(ink);
    return true;
}

bool has(const QString &base)
{
    return glyphIndex().contains(base);
}

QStringList names()
{
    QStringList list;
    for (const auto &entry : glyphTable())
        list << entry.first;
    return list;
}

} // namespace SymbolGlyphs
