#pragma once

#include <QFlags>
#include <QFont>

// The named text styles, each a font relative to the application font: Body is the application font
// itself and the others keep the proportions of the desktop type ramp (body 13, caption 10, title 3 15,
// headline 13 semibold, ...). Sizes follow the user's font size, with a floor of 9 px for legibility.
enum class TextStyle {
    LargeTitle,
    Title,
    Title2,
    Title3,
    Headline,
    Subheadline,
    Body,
    Callout,
    Footnote,
    Caption,
    Caption2,
};

namespace TextStyles {

enum FontOption {
    Medium = 0x1,
    Semibold = 0x2,
    Bold = 0x4,
    Monospaced = 0x8, // a fixed-width face at the same size
};
Q_DECLARE_FLAGS(FontOptions, FontOption)

// The font of a text style. A weight option replaces the style's own weight (Headline is semibold).
QFont font(TextStyle style, FontOptions options = {});

// The system face at a fixed size in device-independent pixels (what a layout calls "points").
QFont systemFont(qreal points, FontOptions options = {});

// The application font's size in pixels, the base of the ramp.
qreal bodyPixelSize();

} // namespace TextStyles

Q_DECLARE_OPERATORS_FOR_FLAGS(TextStyles::FontOptions)
