#include "ui/kit/RoundedSquare.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Everything here works on the pixels directly rather than through QImage::scaled, convertToFormat or a
// QPainter: on a large picture those split their work over Qt's global thread pool and wait for it, and the
// GUI thread's painting splits its large fills over that same pool, so a background thread cutting covers
// there would make the next frame wait.

namespace {

// One destination pixel along an axis: the source pixels it takes, from `first`, with their weights (which
// add up to 1).
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// The source pixels behind each of `count` destination pixels, when `length` source pixels are scaled to
// `scaledLength` and the destination starts `offset` pixels into the scaled line. Shrinking averages the
// source pixels each destination pixel covers, weighted by how much of each it covers; enlarging
// interpolates between the two nearest source pixels.
std::vector<Taps> tapsFor(int length, int scaledLength, int offset, int count)
{
    const double scale = double(length) / double(scaledLength);
    std::vector<Taps> taps(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        Taps &tap = taps[std::size_t(n)];
        if (scale <= 1.0) {
            const double centre = (n + offset + 0.5) * scale - 0.5;
            const int below = int(std::floor(centre));
            const float toUpper = float(centre - below);
            const int lower = std::clamp(below, 0, length - 1);
            const int upper = std::clamp(below + 1, 0, length - 1);
            tap.first = lower;
            tap.weights = {1.0F - toUpper};
            if (upper != lower)
                tap.weights.push_back(toUpper);
            else
                tap.weights.front() = 1.0F;
            continue;
        }
        const double start = (n + offset) * scale;
        const double end = std::min(double(length), start + scale);
        tap.first = int(start);
        double total = 0;
        for (int source = tap.first; source < end; ++source) {
            const double covered = std::min(end, source + 1.0) - std::max(start, double(source));
            tap.weights.push_back(float(covered));
            total += covered;
        }
        for (float &weight : tap.weights)
            weight = float(weight / total);
    }
    return taps;
}

// The rows of a picture as premultiplied ARGB pixels, converted a band at a time when the picture has
// another format, each band small enough that the conversion keeps to the calling thread.
class PremultipliedRows {
public:
    explicit PremultipliedRows(const QImage &image)
        : m_image(image)
        , m_direct(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        , m_bandRows(std::max(1, kBandPixels / std::max(1, image.width())))
    {
    }

    const QRgb *row(int y)
    {
        if (m_direct)
            return reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        if (m_band.isNull() || y < m_bandTop || y >= m_bandTop + m_band.height()) {
            m_bandTop = y;
            const int rows = std::min(m_bandRows, m_image.height() - y);
            m_band = m_image.copy(0, y, m_image.width(), rows).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        return reinterpret_cast<const QRgb *>(m_band.constScanLine(y - m_bandTop));
    }

private:
    static constexpr int kBandPixels = 1 << 15;
    const QImage &m_image;
    bool m_direct;
    int m_bandRows;
    QImage m_band;
    int m_bandTop = 0;
};

// One source row shrunk or enlarged to `columns.size()` pixels, as premultiplied channels in the order
// blue, green, red, alpha (the order of the bytes of a pixel in memory).
void scaleRow(const QRgb *pixels, const std::vector<Taps> &columns, float *out)
{
    for (const Taps &tap : columns) {
        const QRgb *source = pixels + tap.first;
        float blue = 0;
        float green = 0;
        float red = 0;
        float alpha = 0;
        for (std::size_t n = 0; n < tap.weights.size(); ++n) {
            const QRgb pixel = source[n];
            const float weight = tap.weights[n];
            blue += weight * float(qBlue(pixel));
            green += weight * float(qGreen(pixel));
            red += weight * float(qRed(pixel));
            alpha += weight * float(qAlpha(pixel));
        }
        out[0] = blue;
        out[1] = green;
        out[2] = red;
        out[3] = alpha;
        out += 4;
    }
}

// The picture scaled to cover a side × side square, its overflow cut off evenly, as premultiplied ARGB:
// each destination row adds up the source rows it lies over, each scaled across once and kept while
// later rows still need it.
QImage scaledSquare(const QImage &image, int side)
{
    const QSize scaled = image.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
    const std::vector<Taps> columns = tapsFor(image.width(), scaled.width(), (scaled.width() - side) / 2, side);
    const std::vector<Taps> rows = tapsFor(image.height(), scaled.height(), (scaled.height() - side) / 2, side);
    // The source rows of one destination row are a window that only moves down, so a ring one longer
    // than the widest window holds every scaled row still needed.
    std::size_t ringSize = 1;
    for (const Taps &tap : rows)
        ringSize = std::max(ringSize, tap.weights.size() + 1);
    const std::size_t lineLength = std::size_t(side) * 4;
    std::vector<float> ring(ringSize * lineLength);
    std::vector<int> ringRow(ringSize, -1);
    std::vector<float> sum(lineLength);
    PremultipliedRows source(image);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        const Taps &tap = rows[std::size_t(y)];
        std::fill(sum.begin(), sum.end(), 0.0F);
        for (std::size_t n = 0; n < tap.weights.size(); ++n) {
            const int sourceRow = tap.first + int(n);
            const std::size_t slot = std::size_t(sourceRow) % ringSize;
            std::vector<float>::iterator line = ring.begin() + std::ptrdiff_t(slot * lineLength);
            if (ringRow[slot] != sourceRow) {
                scaleRow(source.row(sourceRow), columns, &*line);
                ringRow[slot] = sourceRow;
            }
            const float weight = tap.weights[n];
            for (std::size_t c = 0; c < lineLength; ++c)
                sum[c] += line[std::ptrdiff_t(c)] * weight;
        }
        auto *out = reinterpret_cast<QRgb *>(square.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const float *pixel = &sum[std::size_t(x) * 4];
            const auto channel = [](float value) { return std::clamp(int(value + 0.5F), 0, 255); };
            const int alpha = channel(pixel[3]);
            out[x] = qRgba(std::min(channel(pixel[2]), alpha), std::min(channel(pixel[1]), alpha),
                           std::min(channel(pixel[0]), alpha), alpha);
        }
    }
    return square;
}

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
    QImage square = scaledSquare(image, side);
    cutCorners(square, cornerRadius);
    return square;
}

} // namespace RoundedSquare
