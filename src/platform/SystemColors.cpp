/*
 * Turns SystemColor values into colours from a palette. The four foreground levels are the
 * palette's WindowText at fixed opacities; the named hues are fixed RGB pairs, choosing the dark
 * member when the palette's window colour is dark.
 */
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

struct Hue {
    QRgb light;
    QRgb dark;
};

// A value without a case returns zeros, which QColor's QRgb constructor turns into opaque black.
Hue hue(SystemColor which)
{
    switch (which) {
    case SystemColor::Green:
        return {qRgb(40, 205, 65), qRgb(50, 215, 75)};
    case SystemColor::Yellow:
        return {qRgb(255, 204, 0), qRgb(255, 214, 10)};
    case SystemColor::Orange:
        return {qRgb(255, 149, 0), qRgb(255, 159, 10)};
    case SystemColor::Red:
        return {qRgb(255, 59, 48), qRgb(255, 69, 58)};
    case SystemColor::Blue:
        return {qRgb(0, 122, 255), qRgb(10, 132, 255)};
    case SystemColor::Purple:
        return {qRgb(175, 82, 222), qRgb(191, 90, 242)};
    case SystemColor::Cyan:
        return {qRgb(50, 173, 230), qRgb(100, 210, 255)};
    case SystemColor::Gray:
        return {qRgb(142, 142, 147), qRgb(152, 152, 157)};
    default:
        return {};
    }
}

// Other values keep full opacity.
qreal foregroundOpacity(SystemColor which)
{
    switch (which) {
    case SystemColor::Primary:
        return 0.85;
    case SystemColor::Secondary:
        return 0.55;
    case SystemColor::Tertiary:
        return 0.3;
    case SystemColor::Quaternary:
        return 0.12;
    default:
        return 1.0;
    }
}

} // namespace

namespace SystemColors {

bool isDark(const QPalette &palette)
{
    // Lightness runs 0 to 255; a window of lightness 30 counts as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor color(SystemColor which, const QPalette &palette)
{
    switch (which) {
    case SystemColor::Primary:
    case SystemColor::Secondary:
    case SystemColor::Tertiary:
    case SystemColor::Quaternary:
        // An opaque black WindowText gives Secondary as black at alpha 0.55.
        return withOpacity(palette.color(QPalette::WindowText), foregroundOpacity(which));
    default: {
        const Hue h = hue(which);
        return QColor(isDark(palette) ? h.dark : h.light);
    }
    }
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplies any existing alpha: alpha 0.5 at opacity 0.35 gives 0.175; opacities are clamped,
    // so 2 changes nothing.
    color.setAlphaF(float(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

} // namespace SystemColors
