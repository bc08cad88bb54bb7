#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

// Decoding and encoding of downloaded pictures on the thread pool, so that a large image never holds up
// the thread that asked for it. Qt's image reader refuses images whose pixels would take more than its
// allocation limit.
namespace ImageDecoder {

// The image the bytes hold, in any format Qt reads; none when they do not decode.
QCoro::Task<std::optional<QImage>> decode(QByteArray bytes);
// The image of a file; none when it cannot be read or does not decode.
QCoro::Task<std::optional<QImage>> decodeFile(QString path);
// The image as JPEG at a quality from 0 to 100; none when encoding fails.
QCoro::Task<std::optional<QByteArray>> encodeJpeg(QImage image, int quality);

} // namespace ImageDecoder
