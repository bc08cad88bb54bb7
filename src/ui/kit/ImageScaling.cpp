#include "ui/kit/ImageScaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One destination pixel along an axis: the source pixels it takes, from `first`, with their weights (which
// add up to 1).
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// The source pixels behind each of `count` destination pixels, when `length` source pixels, which stand
// for `span` pixels of the whole line (see ImageScaling::scaled), are scaled to `scaledLength` and the
// destination starts `offset` pixels into the scaled line. Shrinking averages the source pixels each
// destination pixel covers, weighted by how much of each it covers; enlarging interpolates between the two
// nearest source pixels.
std::vector<Taps> tapsFor(int length, double span, int scaledLength, int offset, int count)
{
    const double scale = span / double(scaledLength);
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
        : m_image(image), m_direct(image.format() == QImage::Format_RGB32 ||
                                   image.format() == QImage::Format_ARGB32_Premultiplied),
          m_bandRows(std::max(1, kBandPixels / std::max(1, image.width())))
    {
    }

    const QRgb *row(int y)
    {
        if (m_direct)
            return reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        if (m_band.isNull() || y < m_bandTop || y >= m_bandTop + m_band.height()) {
            m_bandTop = y;
            const int rows = std::min(m_bandRows, m_image.height() - y);
            m_band = m_image.copy(0, y, m_image.width(), rows)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

// The part of `out` pixels, from `offset` on, of the picture (standing for `span` pixels) scaled to
// `scaled`, as premultiplied ARGB: each destination row adds up the source rows it lies over, each scaled
// across once and kept while later rows still need it.
QImage scaledPart(const QImage &image, QSizeF span, QSize scaled, QPoint offset, QSize out)
{
    const std::vector<Taps> columns =
        tapsFor(image.width(), span.width(), scaled.width(), offset.x(), out.width());
    const std::vector<Taps> rows =
        tapsFor(image.height(), span.height(), scaled.height(), offset.y(), out.height());
    // The source rows of one destination row are a window that only moves down, so a ring one longer
    // than the widest window holds every scaled row still needed.
    std::size_t ringSize = 1;
    for (const Taps &tap : rows)
        ringSize = std::max(ringSize, tap.weights.size() + 1);
    const std::size_t lineLength = std::size_t(out.width()) * 4;
    std::vector<float> ring(ringSize * lineLength);
    std::vector<int> ringRow(ringSize, -1);
    std::vector<float> sum(lineLength);
    PremultipliedRows source(image);
    QImage result(out, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        const Taps &tap = rows[std::size_t(y)];
        std::fill(sum.begin(), sum.end(), 0.0F);
        for (std::size_t n = 0; n < tap.weights.size(); ++n) {
            const int sourceRow = tap.first + int(n);
            const std::size_t slot = std::size_t(sourceRow) % ringSize;
            std::vector<float>::iterator scaledRow = ring.begin() + std::ptrdiff_t(slot * lineLength);
            if (ringRow[slot] != sourceRow) {
                scaleRow(source.row(sourceRow), columns, &*scaledRow);
                ringRow[slot] = sourceRow;
            }
            const float weight = tap.weights[n];
            for (std::size_t c = 0; c < lineLength; ++c)
                sum[c] += scaledRow[std::ptrdiff_t(c)] * weight;
        }
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const float *pixel = &sum[std::size_t(x) * 4];
            const auto channel = [](float value) { return std::clamp(int(value + 0.5F), 0, 255); };
            const int alpha = channel(pixel[3]);
            line[x] = qRgba(std::min(channel(pixel[2]), alpha), std::min(channel(pixel[1]), alpha),
                            std::min(channel(pixel[0]), alpha), alpha);
        }
    }
    return result;
}

} // namespace

namespace ImageScaling {

QImage scaled(const QImage &image, QSize size, QSizeF whole)
{
    if (image.isNull() || size.isEmpty())
        return {};
    return scaledPart(image, whole.isValid() ? whole : QSizeF(image.size()), size, QPoint(0, 0), size);
}

QImage coverSquare(const QImage &image, int side)
{
    if (image.isNull() || side <= 0)
        return {};
    const QSize scaled = image.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
    return scaledPart(image, QSizeF(image.size()), scaled,
                      QPoint((scaled.width() - side) / 2, (scaled.height() - side) / 2), QSize(side, side));
}

} // namespace ImageScaling
