#pragma once

#include <QMargins>

class QWidget;

// Keeps a top-level window wholly on the screen it appears on: within that screen's available area
// (panels excluded), frame included. A window larger than the area is shrunk to it, its minimum size
// lowered where needed; one that reaches past an edge is moved in.
namespace ScreenFit {

// The screen is the window's own, else its parent's, else the primary screen. Before the window is
// shown its frame is not known yet; the frame of its parent (or, failing that, of any shown top-level
// window) stands in for it.
void fit(QWidget *window);

// Fits the window again once the window manager has framed it, on its first showing.
void fitWhenFramed(QWidget *window);

// The window's frame, as the window manager draws it round the window; before the window is shown, the
// frame of its parent or of any shown top-level window stands in for it (none when there is none).
QMargins likelyFrame(const QWidget *window);

} // namespace ScreenFit
