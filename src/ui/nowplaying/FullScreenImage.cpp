#include "ui/nowplaying/FullScreenImage.h"

#include "ui/kit/BandedFill.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// One horizontal box pass of half-width `r` over premultiplied ARGB rows, `from` into `to`.
void boxRows(const QImage &from, QImage &to, int r)
{
    const int w = from.width();
    const int span = 2 * r + 1;
    for (int y = 0; y < from.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(from.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(to.scanLine(y));
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](QRgb p, int sign) {
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // The edge pixels repeat beyond the edges.
        for (int i = -r; i <= r; ++i)
            add(in[std::clamp(i, 0, w - 1)], 1);
        for (int x = 0; x < w; ++x) {
            out[x] = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
            add(in[std::clamp(x - r, 0, w - 1)], -1);
            add(in[std::clamp(x + r + 1, 0, w - 1)], 1);
        }
    }
}

// For each pixel of a row of `to` pixels made from a row of `from` pixels that stands for `span` pixels
// of the whole picture (to <= span; from <= span < from + 1, the rest of the whole picture missing at the
// row's end): the source pixels it covers and the part of each, in 1/65536ths that add up to 65536.
struct Coverage {
    int first = 0;
    std::vector<quint32> weights;
};

std::vector<Coverage> coverages(int from, int to, double span)
{
    std::vector<Coverage> result(static_cast<std::size_t>(to));
    const double scale = span / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * scale;
        const double end = std::min(double(from), (i + 1) * scale);
        Coverage &coverage = result[std::size_t(i)];
        coverage.first = int(start);
        quint32 given = 0;
        std::size_t largest = 0;
        for (int j = coverage.first; j < end; ++j) {
            const double part = (std::min(end, j + 1.0) - std::max(start, double(j))) / (end - start);
            coverage.weights.push_back(quint32(std::lround(part * 65536)));
            given += coverage.weights.back();
            if (coverage.weights.back() > coverage.weights[largest])
                largest = coverage.weights.size() - 1;
        }
        coverage.weights[largest] += 65536 - given; // what rounding left over, where it shows least
    }
    return result;
}

// Adds `weight` times each channel of `pixel` to `sum` (alpha, red, green, blue).
void addWeighted(quint32 *sum, QRgb pixel, quint32 weight)
{
    sum[0] += quint32(qAlpha(pixel)) * weight;
    sum[1] += quint32(qRed(pixel)) * weight;
    sum[2] += quint32(qGreen(pixel)) * weight;
    sum[3] += quint32(qBlue(pixel)) * weight;
}

QRgb weightedPixel(const quint32 *sum)
{
    const auto channel = [](quint32 value) { return int((value + 32768) >> 16); };
    return qRgba(channel(sum[1]), channel(sum[2]), channel(sum[3]), channel(sum[0]));
}

// `image` (premultiplied ARGB), which stands for `whole` pixels of a picture (see coverages()), reduced
// to `size` by averaging the area each new pixel covers, as a smooth scaling does, in two passes on this
// thread: QImage::scaled would hand the rows of a large picture to Qt's global pool, which the window's
// paints use.
QImage shrink(const QImage &image, QSize size, QSizeF whole)
{
    const std::vector<Coverage> across = coverages(image.width(), size.width(), whole.width());
    QImage narrow(size.width(), image.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(narrow.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Coverage &coverage = across[std::size_t(x)];
            quint32 sum[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < coverage.weights.size(); ++k)
                addWeighted(sum, in[coverage.first + int(k)], coverage.weights[k]);
            out[x] = weightedPixel(sum);
        }
    }
    const std::vector<Coverage> down = coverages(image.height(), size.height(), whole.height());
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<quint32> sums(std::size_t(size.width()) * 4);
    for (int y = 0; y < size.height(); ++y) {
        const Coverage &coverage = down[std::size_t(y)];
        std::fill(sums.begin(), sums.end(), 0);
        for (std::size_t k = 0; k < coverage.weights.size(); ++k) {
            const auto *in = reinterpret_cast<const QRgb *>(narrow.constScanLine(coverage.first + int(k)));
            for (int x = 0; x < size.width(); ++x)
                addWeighted(&sums[std::size_t(x) * 4], in[x], coverage.weights[k]);
        }
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = weightedPixel(&sums[std::size_t(x) * 4]);
    }
    return result;
}

// `image` at most `size`, aspect kept, never enlarged.
QImage atMost(QImage image, QSize size)
{
    if (!size.isValid() || (image.width() <= size.width() && image.height() <= size.height()))
        return image;
    return shrink(image, image.size().scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                  image.size());
}

// The picture `reader` gives, premultiplied, at most `maxPixels` once turned as its file says.
//
// A large JPEG is decoded at 1/2, 1/4 or 1/8 of its size, the smallest of these that still covers what
// the screen shows, at a fraction of the work of the whole. The reader is asked for exactly the size its
// decoder makes, so that it adds no scaling pass of its own (that would use Qt's global pool); the rows
// and columns past a multiple of the fraction (at most 7 of each) are left out of the decoding, and the
// reduction accounts for them. Turning comes last, so that they are at the end of each row and column.
QImage readAtMost(QImageReader &reader, QSize maxPixels)
{
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool turned = turn.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize screen = turned ? maxPixels.transposed() : maxPixels;
    QSize full = reader.size();
    int fraction = 1;
    if (full.isValid() && maxPixels.isValid() && reader.format() == "jpeg" &&
        reader.supportsOption(QImageIOHandler::ClipRect) &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize shown = full.scaled(screen, Qt::KeepAspectRatio).boundedTo(full);
        for (int candidate : {8, 4, 2}) {
            const QSize decoded(full.width() / candidate, full.height() / candidate);
            if (decoded.width() >= shown.width() && decoded.height() >= shown.height()) {
                reader.setClipRect(QRect(QPoint(0, 0), decoded * candidate));
                reader.setScaledSize(decoded);
                fraction = candidate;
                break;
            }
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (fraction == 1)
        full = image.size();
    // In place: for the opaque pictures a JPEG decoder gives, only a change of format, where a converted copy
    // would hand its rows to Qt's global pool.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (screen.isValid() && (full.width() > screen.width() || full.height() > screen.height()))
        image = shrink(image, full.scaled(screen, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                       QSizeF(full) / fraction);
    // As the file says: mirrored, flipped, then turned a quarter clockwise.
    image = std::move(image).mirrored(turn.testFlag(QImageIOHandler::TransformationMirror),
                                      turn.testFlag(QImageIOHandler::TransformationFlip));
    if (turned)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// `picture` filling `pixels` (aspect fill, centred, cropped) with black at 0.5 over it, opaque.
//
// Painted in bands: the raster painter would split a fill of the whole frame over Qt's global pool, where
// its pieces would take every core and queue ahead of the window's own fills while the window paints (a
// cross-fade). Band by band it stays on this background thread, with the same pixels.
QImage backdrop(const QImage &picture, QSize pixels, qreal ratio)
{
    QImage frame(pixels, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    BandedFill::inBands(painter, QRectF(frame.rect()), BandedFill::kPlainRows, [&] {
        if (!picture.isNull()) {
            const QSizeF filled = QSizeF(picture.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatioByExpanding);
            const QRectF target(
                QPointF((pixels.width() - filled.width()) / 2, (pixels.height() - filled.height()) / 2), filled);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, picture);
        }
        painter.fillRect(frame.rect(), QColor(0, 0, 0, 128));
    });
    painter.end();
    frame.setDevicePixelRatio(ratio);
    return frame;
}

} // namespace

void FullScreenImage::makeBackdrops(QSize pixels, qreal ratio)
{
    if (pixels.isEmpty()) {
        sharpBackdrop = QImage();
        blurredBackdrop = QImage();
        return;
    }
    sharpBackdrop = backdrop(sharp, pixels, ratio);
    blurredBackdrop = backdrop(blurred, pixels, ratio);
}

std::optional<FullScreenImage> FullScreenImage::decode(const QString &path, QSize maxPixels, qreal blurRadius)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    QImageReader reader(target);
    QImage image = readAtMost(reader, maxPixels);
    if (image.isNull())
        return std::nullopt;

    FullScreenImage result;
    result.sharp = std::move(image);
    const QImage reduced = atMost(result.sharp, QSize(kBlurredSide, kBlurredSide));
    // The backdrop fills the screen (aspect fill): a radius on the screen is radius / fill pixels of the
    // sharp picture, and those are fewer pixels of the reduced copy.
    const QSizeF sharp = result.sharp.size();
    const qreal fill = maxPixels.isValid()
        ? std::max(maxPixels.width() / sharp.width(), maxPixels.height() / sharp.height())
        : 1.0;
    const qreal reducedPerSharp = reduced.width() / sharp.width();
    result.blurred = blur(reduced, blurRadius / fill * reducedPerSharp);
    return result;
}

QImage FullScreenImage::blur(const QImage &image, qreal radius)
{
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || radius <= 0)
        return source;
    // Three box passes approach a gaussian whose standard deviation is half the radius.
    const qreal sigma = radius / 2;
    const int half = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    QImage other(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(source, other, half);
        std::swap(source, other);
    }
    QImage turned = source.transformed(QTransform().rotate(90));
    QImage turnedOther(turned.size(), QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(turned, turnedOther, half);
        std::swap(turned, turnedOther);
    }
    return turned.transformed(QTransform().rotate(-90));
}
