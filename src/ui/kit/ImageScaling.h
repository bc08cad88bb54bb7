#pragma once

#include <QImage>
#include <QSizeF>

// Pictures scaled on the calling thread alone: shrunk by averaging the pixels each new pixel covers,
// enlarged by interpolating between neighbours, the result premultiplied ARGB. QImage::scaled,
// convertToFormat and a QPainter split the work on a large picture over Qt's global thread pool and wait
// for it, and the GUI thread's painting splits its large fills over that same pool, so a background thread
// scaling there would make the next frame wait. Pure; safe on any thread. A null picture or an empty size
// gives a null picture.
namespace ImageScaling {

// `image` scaled to `size`. `whole`, when given, is the size of the whole picture of which `image` is the
// top left part, in `image`'s pixels (at most one pixel larger than it on each axis): a picture decoded
// short of its last rows and columns is scaled as the whole picture would be, the missing part left out
// of the average.
QImage scaled(const QImage &image, QSize size, QSizeF whole = {});

// `image` scaled to cover a square of `side` pixels, the overflow cut off evenly on both sides.
QImage coverSquare(const QImage &image, int side);

} // namespace ImageScaling
