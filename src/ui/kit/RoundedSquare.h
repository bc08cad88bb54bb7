#pragma once

#include <QImage>

// Pictures as the views draw them in a square: scaled to cover a square of `side` pixels (shrunk by
// averaging the pixels each one covers, enlarged by interpolating between neighbours), the overflow cut
// off evenly on both sides, and the corners outside a rounded square of `cornerRadius` pixels made
// transparent, with smooth edges (a radius of half the side gives a circle). The result is premultiplied
// ARGB; a null picture gives a null one. Pure; safe on any thread, and runs on the calling thread alone.
namespace RoundedSquare {

QImage cut(const QImage &image, int side, qreal cornerRadius);

} // namespace RoundedSquare
