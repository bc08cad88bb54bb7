#include "ui/nowplaying/FullScreenImage.h"

#include "ui/kit/BandedFill.h"
#include "ui/kit/ImageScaling.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The picture `reader` gives, premultiplied, at most `maxPixels` once turned as its file says.
//
// A large JPEG is decoded at 1/2, 1/4 or 1/8 of its size, the smallest of these that still covers what
// the screen shows, at a fraction of the work of the whole. The reader is asked for exactly the size its
// decoder makes, so that it adds no scaling pass of its own (that would use Qt's global pool); the rows
// and columns past a multiple of the fraction (at most 7 of each) are left out of the decoding, and the
// scaling accounts for them. Turning comes last, so that they are at the end of each row and column.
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
    if (screen.isValid() && (full.width() > screen.width() || full.height() > screen.height())) {
        image = ImageScaling::scaled(image, full.scaled(screen, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)),
                                     QSizeF(full) / fraction);
    } else {
        // In place: for the opaque pictures a JPEG decoder gives, only a change of format, where a converted
        // copy would hand its rows to Qt's global pool.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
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
            const QSizeF filled =
                QSizeF(picture.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatioByExpanding);
            const QRectF target(
                QPointF((pixels.width() - filled.width()) / 2, (pixels.height() - filled.height()) / 2),
                filled);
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
    const QSize reducedSize = result.sharp.size().scaled(kBlurredSide, kBlurredSide, Qt::KeepAspectRatio);
    const QImage reduced = reducedSize.width() < result.sharp.width()
                               ? ImageScaling::scaled(result.sharp, reducedSize.expandedTo(QSize(1, 1)))
                               : result.sharp;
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
