#pragma once

class QAbstractButton;

namespace ReturnPress {

// Return and Enter press `button` while it holds the focus, as Space does: for a button that selects
// something (a tab), where Return is the key a user tries first. A held key presses it once.
void apply(QAbstractButton *button);

} // namespace ReturnPress
