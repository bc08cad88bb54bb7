#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace test {

// A picture of one colour, encoded as PNG, as a web fixture serves it.
QByteArray pngBytes(const QColor &colour, QSize size);

} // namespace test
