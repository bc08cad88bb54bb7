#include "ui/kit/RoundedSquare.h"

#include "ui/kit/ImageScaling.h"

#include <algorithm>
#include <cmath>

namespace {

// How much of the pixel at (x, y) lies inside a rounded square of `side` with corners of `radius`: 1
// inside, 0 outside, sampled on a fine grid where the pixel crosses the edge of a corner.
float coverage(int x, int y, int side, double radius)
{
    const auto inside = [side, radius](double px, double py) {
        const double dx = px - std::clamp(px, radius, side - radius);
        const double dy = py - std::clamp(py, radius, side - radius);
        return dx * dx + dy * dy <= radius * radius;
    };
    // The shape is convex, so a pixel whose corners are all inside lies wholly inside.
    if (inside(x, y) && inside(x + 1, y) && inside(x, y + 1) && inside(x + 1, y + 1))
        return 1.0F;
    constexpr int kSamples = 16;
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx)
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
    }
    return float(hits) / float(kSamples * kSamples);
}

// Fades the pixels of the square's corners by how much of each lies outside the rounding.
void cutCorners(QImage &square, double radius)
{
    const int side = square.width();
    radius = std::clamp(radius, 0.0, side / 2.0);
    const int reach = int(std::ceil(radius));
    const auto fadeOutside = [&square, side, radius](int x, int y) {
        const float kept = coverage(x, y, side, radius);
        if (kept >= 1.0F)
            return;
        QRgb &pixel = reinterpret_cast<QRgb *>(square.scanLine(y))[x];
        const auto fade = [kept](int channel) { return int(std::lround(float(channel) * kept)); };
        pixel = qRgba(fade(qRed(pixel)), fade(qGreen(pixel)), fade(qBlue(pixel)), fade(qAlpha(pixel)));
    };
    for (int y = 0; y < side; ++y) {
        if (y >= reach && y < side - reach)
            continue;
        for (int x = 0; x < reach; ++x)
            fadeOutside(x, y);
        for (int x = std::max(reach, side - reach); x < side; ++x)
            fadeOutside(x, y);
    }
}

} // namespace

namespace RoundedSquare {

QImage cut(const QImage &image, int side, qreal cornerRadius)
{
    if (image.isNull() || side <= 0)
        return {};
    QImage square = ImageScaling::coverSquare(image, side);
    cutCorners(square, cornerRadius);
    return square;
}

} // namespace RoundedSquare
