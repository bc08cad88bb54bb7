#include "services/ImageDecoder.h"
#include "core/AtomicFile.h"
#include "core/WorkPool.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

namespace {

std::optional<QImage> imageOf(QImageReader &reader)
{
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

namespace ImageDecoder {

QCoro::Task<std::optional<QImage>> decode(QByteArray bytes)
{
    // The future is a named local: g++ 12 mishandles temporaries that own data inside a co_await.
    QFuture<std::optional<QImage>> future = QtConcurrent::run(workPool(), [bytes = std::move(bytes)] {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        return imageOf(reader);
    });
    co_return co_await future;
}

QCoro::Task<std::optional<QImage>> decodeFile(QString path)
{
    QFuture<std::optional<QImage>> future = QtConcurrent::run(workPool(), [path = std::move(path)] {
        QFile file(path);
        if (!AtomicFile::openRegular(file))
            return std::optional<QImage>();
        // The format is told by the contents, not by the name: a cover stored as ".jpg" may be a PNG.
        QImageReader reader(&file);
        reader.setDecideFormatFromContent(true);
        return imageOf(reader);
    });
    co_return co_await future;
}

QCoro::Task<std::optional<QByteArray>> encodeJpeg(QImage image, int quality)
{
    QFuture<std::optional<QByteArray>> future =
        QtConcurrent::run(workPool(), [image = std::move(image), quality]() -> std::optional<QByteArray> {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(quality);
            if (!writer.write(image))
                return std::nullopt;
            return bytes;
        });
    co_return co_await future;
}

} // namespace ImageDecoder
