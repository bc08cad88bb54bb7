#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

class QImage;

namespace test {

// A picture of one colour, encoded as PNG, as a web fixture serves it.
QByteArray pngBytes(const QColor &colour, QSize size);

// Pictures for review: saves `image` as `fileName` in the folder that QUENLARK_SCREENSHOT_DIR names. True
// when it was saved, or when no folder is named (nothing to do).
bool saveScreenshot(const QImage &image, const QString &fileName);

} // namespace test
