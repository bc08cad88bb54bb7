#pragma once

#include <functional>

class QVariantAnimation;
class QWidget;

// A fade from 0 to 1, eased in and out, owned by `widget`: each step stores its value in `progress` and
// repaints the widget; at the end `progress` is 1 and `finished` runs (to let go of what faded out) before
// the last repaint. The caller sets the duration and starts it.
QVariantAnimation *newCrossFade(QWidget *widget, double &progress, std::function<void()> finished);
