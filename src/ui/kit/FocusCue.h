#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QPalette;
class QStyle;
class QWidget;

// The one way the program's controls show that they hold the keyboard focus: a ring 2 px wide and, just
// outside it, a halo 1 px wide, together lying inside the edge of the control (or of a part of it). The
// ring takes the desktop's highlight colour where that stands out from what the ring lies on (a contrast
// of 3:1 or more), else black or white, whichever stands out more; the halo takes black or white,
// whichever stands out from the ring. So the cue shows on a light or a dark window, on an accent-coloured
// control and on a picture alike. Sizes are in device-independent pixels.
//
// The program's own controls draw it whenever they hold the focus, also where a style would keep it for
// focus that came from the keyboard: they take the focus only from the keyboard or from the program, and
// Space presses whatever holds it, so the user must always see where it is. The desktop's controls
// (fields, push buttons, radio buttons, combo boxes, tab bars) draw the same cue through style(), as their
// style would draw its focus frame.
namespace FocusCue {

constexpr qreal kRingWidth = 2;
constexpr qreal kHaloWidth = 1;
// Of the cue's outer edge, unless the control's shape asks for another.
constexpr qreal kCornerRadius = 4;
// The least contrast ratio (as the web's accessibility guidelines reckon it) of the ring with its fill.
constexpr qreal kLeastContrast = 3;

struct Colors {
    QColor ring;
    QColor halo;
};

// The cue's colours over `fill`, what the ring lies on; a translucent fill is taken over the palette's
// window colour.
Colors colorsOver(const QColor &fill, const QPalette &palette);

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black and white).
qreal contrast(const QColor &a, const QColor &b);

// Draws the cue inside `edge`, its outer corners rounded by `cornerRadius`, whatever holds the focus, within
// the painter's clip.
void draw(QPainter &painter, const QRectF &edge, const QColor &fill, const QPalette &palette,
          qreal cornerRadius = kCornerRadius);

// Draws the cue inside `area` (all of `widget` when empty) while `widget` holds the focus; nothing
// otherwise. `fill` is what the ring lies on: the control's own fill where it has one (an invalid colour
// for the widget's background). A control that paints itself calls it last in its paint event, over what it
// painted, with the painter in its own coordinates; the painter's state is kept.
void paint(QPainter &painter, const QWidget *widget, const QRect &area = {}, const QColor &fill = {},
           qreal cornerRadius = kCornerRadius);

// Views that scroll (lists, scroll areas) paint no cue of their own: while one of those in `root` holds
// the focus that the keyboard moved there, the cue lies over it, on a layer of its own that takes no clicks.
void coverScrollingViews(QWidget *root);

// The application's style: the desktop's own, with every focus frame it draws made this cue. A new one each
// call; the application owns it once it is set (QApplication::setStyle).
QStyle *style();

} // namespace FocusCue
