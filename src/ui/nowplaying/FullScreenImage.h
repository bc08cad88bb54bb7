#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// One gallery image of the full-screen player, decoded for painting: the picture at most as large as the
// screen (device pixels, aspect kept, never enlarged), a blurred copy made from a reduced copy (so it costs
// little to make and to keep), and the two backdrops made from them for one view size. Painting copies
// these; it never decodes, scales or blurs.
//
// decode() and makeBackdrops() read files and compute pixels: they are meant for the thread pool and
// touch no widget.
struct FullScreenImage {
    QImage sharp;   // premultiplied ARGB, at most `maxPixels`
    QImage blurred; // the same picture reduced to at most kBlurredSide on its longer side, then blurred
    // The backdrops for a view of backdropSize device pixels: the sharp and the blurred picture filling it
    // (aspect fill, centred, cropped), with black at 0.5 over them; opaque. Null until made.
    QImage sharpBackdrop;
    QImage blurredBackdrop;

    // The blurred copy's longer side, in pixels.
    static constexpr int kBlurredSide = 192;

    // The image at `path`, or none when the file is missing or cannot be decoded. `blurRadius` is the
    // blur's radius as it should look on the screen, in device pixels, when the image fills `maxPixels`.
    // The backdrops are not made.
    static std::optional<FullScreenImage> decode(const QString &path, QSize maxPixels, qreal blurRadius);

    // Makes both backdrops for a view of `pixels` device pixels at `ratio` device pixels per point; an
    // empty size drops them.
    void makeBackdrops(QSize pixels, qreal ratio);
    QSize backdropSize() const { return sharpBackdrop.size(); }

    // A gaussian-like blur (three box passes) of `image` with the given radius in its own pixels; the
    // result is premultiplied ARGB of the same size.
    static QImage blur(const QImage &image, qreal radius);

    // The bytes the images hold.
    qint64 bytes() const
    {
        return sharp.sizeInBytes() + blurred.sizeInBytes() + sharpBackdrop.sizeInBytes() +
               blurredBackdrop.sizeInBytes();
    }
};
