#pragma once

#include <QPoint>
#include <functional>

class QWidget;

// Clickable pictures and texts show the pointing hand while the pointer is over them.
namespace PointingHand {

// The whole widget is clickable.
void apply(QWidget *widget);

// Only the parts of a custom-painted widget where `isClickable(position)` holds; the widget gets mouse
// tracking, and the cursor is set and unset as the pointer moves and when it leaves.
void applyWhere(QWidget *widget, std::function<bool(const QPoint &)> isClickable);

} // namespace PointingHand
