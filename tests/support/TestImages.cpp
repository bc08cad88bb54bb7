/*
 * Encodes single-colour PNGs in memory and saves screenshots when an environment variable names a
 * folder.
 */
#include "support/TestImages.h"

#include <QBuffer>
#include <QImage>

namespace test {

QByteArray pngBytes(const QColor &colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

bool saveScreenshot(const QImage &image, const QString &fileName)
{
    const QString folder = qEnvironmentVariable("QUENLARK_SCREENSHOT_DIR");
    // A null image fails only when a folder is named.
    return folder.isEmpty() || (!image.isNull() && image.save(folder + QLatin1Char('/') + fileName));
}

} // namespace test
