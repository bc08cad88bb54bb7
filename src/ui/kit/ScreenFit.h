#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>

class QWidget;

// Keeps a top-level window wholly on the screen it appears on: within that screen's available area
// (panels excluded), frame included. A window larger than the area is shrunk to it, its minimum size
// lowered where needed; one that reaches past an edge is moved in.
namespace ScreenFit {

// The screen is the window's own, else its parent's, else the primary screen. Before the window is
// shown its frame is not known yet; the frame of its parent (or, failing that, of any shown top-level
// window) stands in for it.
void fit(QWidget *window);

// Fits the window again, on its next showing, once the window manager has framed it: at `place`, the
// frame's top-left the program asked for, kept there while the manager frames it; with none, where the
// manager put it.
void fitWhenFramed(QWidget *window, std::optional<QPoint> place = std::nullopt);

// Moves a top-level window so that its frame's top-left stands at `place`, by the position of the window
// itself inside the frame (its frame as likelyFrame has it). Given so, the window manager keeps the
// window's own position, the same at every showing, also for a window shown anew after its native window
// was given up: a frame position, before the frame is known, may be read as the window's own.
void moveFrameTo(QWidget *window, QPoint place);

// The window's frame, as the window manager draws it round the window; before the window is shown, the
// frame of its parent or of any shown top-level window stands in for it (none when there is none).
QMargins likelyFrame(const QWidget *window);

} // namespace ScreenFit
