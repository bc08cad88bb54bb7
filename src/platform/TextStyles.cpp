/*
 * Builds each named text style's font by scaling the application font's pixel size along a fixed
 * ramp. spec gives a style's ramp size and weight. font divides that size by the body's 13,
 * multiplies by bodyPixelSize and applies the floor. fontAt picks the face, rounds the size and
 * sets the weight. A weight option replaces the style's weight through weightFor.
 */
#include "platform/TextStyles.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// The floor applies only to style fonts; systemFont takes its size as given.
constexpr qreal minimumPixelSize = 9.0;

struct StyleSpec {
    qreal size; // on a ramp whose body is 13
    QFont::Weight weight;
};

StyleSpec spec(TextStyle style)
{
    switch (style) {
    case TextStyle::LargeTitle:
        return {26, QFont::Normal};
    case TextStyle::Title:
        return {22, QFont::Normal};
    case TextStyle::Title2:
        return {17, QFont::Normal};
    case TextStyle::Title3:
        return {15, QFont::Normal};
    case TextStyle::Headline:
        return {13, QFont::DemiBold};
    case TextStyle::Subheadline:
        return {11, QFont::Normal};
    case TextStyle::Body:
        return {13, QFont::Normal};
    case TextStyle::Callout:
        return {12, QFont::Normal};
    case TextStyle::Footnote:
        return {10, QFont::Normal};
    case TextStyle::Caption:
        return {10, QFont::Normal};
    case TextStyle::Caption2:
        return {9, QFont::Normal};
    }
    // Reached only for a value outside the enum, which is treated as Body.
    return {13, QFont::Normal};
}

// Options are checked heaviest first, so Bold together with Semibold gives Bold.
QFont::Weight weightFor(TextStyles::FontOptions options, QFont::Weight fallback)
{
    if (options & TextStyles::Bold)
        return QFont::Bold;
    if (options & TextStyles::Semibold)
        return QFont::DemiBold;
    if (options & TextStyles::Medium)
        return QFont::Medium;
    return fallback;
}

QFont fontAt(qreal pixels, QFont::Weight weight, TextStyles::FontOptions options)
{
    QFont font = (options & TextStyles::Monospaced) ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                    : QGuiApplication::font();
    // The size is rounded to whole pixels and kept at least 1, so a zero or negative size still
    // sets a valid pixel size.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

} // namespace

namespace TextStyles {

qreal bodyPixelSize()
{
    const QFont app = QGuiApplication::font();
    if (app.pixelSize() > 0)
        return app.pixelSize();
    // pixelSize is -1 when the application font was set in points; QFontInfo gives the pixel size
    // actually resolved.
    return QFontInfo(app).pixelSize();
}

QFont font(TextStyle style, FontOptions options)
{
    const StyleSpec s = spec(style);
    // With a 15 px body, Caption is 15 × 10 / 13 ≈ 11.54, rounded to 12 px; with an 11 px body it
    // is 8.46, raised to 9.
    const qreal pixels = std::max(minimumPixelSize, bodyPixelSize() * s.size / 13.0);
    return fontAt(pixels, weightFor(options, s.weight), options);
}

QFont systemFont(qreal points, FontOptions options)
{
    return fontAt(points, weightFor(options, QFont::Normal), options);
}

} // namespace TextStyles
