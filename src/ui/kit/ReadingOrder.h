#pragma once

#include <QList>

class QWidget;

// The order in which the Tab key visits a window's controls: the order in which they are drawn, read top to
// bottom and left to right, whatever the order they were made in. A page that fills a section after it is
// built (a list that lands from a search, a badge that comes with a value) thus keeps its controls where
// the eye finds them.
//
// The order follows the widget tree: a widget comes before its children, and the children of one widget
// go by lines. Children whose heights overlap by at least half of the lower one share a line (a row of
// buttons, a text with a button beside it, the columns of a header); the lines go top to bottom and a
// line's widgets left to right (right to left in a right-to-left layout), each with all that lies inside
// it. So a column drawn beside another is read to its end before the next one.
//
// A stop is a widget, in sight on its window, enabled, that takes the focus from the Tab key and hands it
// to no other (focus proxy). A scroll area (QScrollArea) is a stop only while it has something to scroll:
// an area whose whole content shows has nothing to do with the keyboard. GUI thread only.
namespace ReadingOrder {

// The stops under `scope` (and `scope` itself when it is one), in reading order.
QList<QWidget *> stops(QWidget *scope);

// Moves the focus of `scope`'s window from the widget that holds it to the next stop under `scope` in
// reading order (`next`), or the previous one, coming round from the last to the first; a focus outside
// `scope` goes to its first (or last) stop. The scroll areas that hold the new stop scroll it into view.
// False, with nothing changed, when `scope` holds no stop.
bool moveFocus(QWidget *scope, bool next);

} // namespace ReadingOrder
