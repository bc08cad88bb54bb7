#pragma once

#include <QRect>

class QPainter;
class QWidget;

// The one way the program's controls show that they hold the keyboard focus: the frame the widget's style
// draws for focus, around the control or a part of it. It is drawn whenever the control holds the focus,
// also where the style would keep it for focus that came from the keyboard: these controls take the focus
// only from the keyboard or from the program, and Space presses whatever holds it, so the user must always
// see where it is.
namespace FocusCue {

// Draws the cue around `area` (all of `widget` when empty) while `widget` holds the focus; nothing
// otherwise. A control that paints itself calls it last in its paint event, over what it painted, with the
// painter in its own coordinates; the painter's state is kept.
void paint(QPainter &painter, const QWidget *widget, const QRect &area = {});

// Views that scroll (lists, scroll areas) paint no cue of their own: while one of those in `root` holds
// the focus that the keyboard moved there, the cue lies over it, on a layer of its own that takes no clicks.
void coverScrollingViews(QWidget *root);

} // namespace FocusCue
