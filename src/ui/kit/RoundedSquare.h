#pragma once

#include <QImage>

// Pictures as the views draw them in a square: scaled to cover a square of `side` pixels, the overflow
// cut off evenly on both sides, and the corners outside a rounded square of `cornerRadius` pixels made
// transparent (a radius of half the side gives a circle). Pure; safe on any thread.
namespace RoundedSquare {

QImage cut(const QImage &image, int side, qreal cornerRadius);

} // namespace RoundedSquare
