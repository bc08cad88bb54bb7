#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

// The named colours of the desktop: fixed hues that carry a meaning (a DR value's scale, a file format,
// a warning) and the four hierarchical foreground levels used for text and symbols of lesser weight.
//
// Hues have a light and a dark variant, picked from the palette's window colour, so they keep their
// contrast under dark desktop themes. Foreground levels are the palette's window-text colour at falling
// opacity: primary 0.85, secondary 0.55, tertiary 0.3, quaternary 0.12.
enum class SystemColor {
    Green,
    Yellow,
    Orange,
    Red,
    Blue,
    Purple,
    Cyan,
    Gray,
    Primary,
    Secondary,
    Tertiary,
    Quaternary,
};

namespace SystemColors {

// True when the palette's window background is dark.
bool isDark(const QPalette &palette = QGuiApplication::palette());

QColor color(SystemColor which, const QPalette &palette = QGuiApplication::palette());

// The colour with its alpha multiplied by opacity (0 to 1).
QColor withOpacity(QColor color, qreal opacity);

} // namespace SystemColors
