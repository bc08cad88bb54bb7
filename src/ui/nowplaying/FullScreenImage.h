#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// One gallery image of the full-screen player, decoded for painting: the picture at most as large as the
// screen (device pixels, aspect kept, never enlarged) and a blurred copy for the backdrop, made from a
// reduced copy so it costs little to make and to keep. Painting scales these; it never decodes or blurs.
//
// decode() reads a file (symbolic links resolved) and is meant for the thread pool; it touches no widget.
struct FullScreenImage {
    QImage sharp;   // premultiplied ARGB, at most `maxPixels`
    QImage blurred; // the same picture reduced to at most kBlurredSide on its longer side, then blurred

    // The blurred copy's longer side, in pixels.
    static constexpr int kBlurredSide = 192;

    // The image at `path`, or none when the file is missing or cannot be decoded. `blurRadius` is the
    // blur's radius as it should look on the screen, in device pixels, when the image fills `maxPixels`.
    static std::optional<FullScreenImage> decode(const QString &path, QSize maxPixels, qreal blurRadius);

    // A gaussian-like blur (three box passes) of `image` with the given radius in its own pixels; the
    // result is premultiplied ARGB of the same size.
    static QImage blur(const QImage &image, qreal radius);

    // The bytes both images hold.
    qint64 bytes() const { return sharp.sizeInBytes() + blurred.sizeInBytes(); }
};
