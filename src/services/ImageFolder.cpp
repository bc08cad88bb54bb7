/*
 * Maps keys to a picture file and a not-found marker inside one folder. Every public method goes
 * through fileOf, so a key that is not a plain file name yields an empty path, and each operation
 * then does nothing or reports a miss. Reads decode on the thread pool through ImageDecoder;
 * writes and removals go through AtomicFile.
 */
#include "services/ImageFolder.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "services/ImageDecoder.h"

#include <QFile>
#include <QFileInfo>

ImageFolder::ImageFolder(const QString &name) : m_path(AppPaths::subDir(name)) {}

QString ImageFolder::fileOf(const QString &key, const QString &suffix) const
{
    // A key with "/" or NUL, or one that is "." or "..", would point outside the folder or at no
    // file, so it maps to no file at all.
    if (key.contains(QLatin1Char('/')) || key.contains(QChar(0)) || key == QLatin1String(".") ||
        key == QLatin1String(".."))
        return {};
    return m_path + QLatin1Char('/') + key + suffix;
}

QString ImageFolder::imageFile(const QString &key) const
{
    return fileOf(key, QStringLiteral(".jpg"));
}

QString ImageFolder::markerFile(const QString &key) const
{
    return fileOf(key, QStringLiteral(".notfound"));
}

QCoro::Task<std::optional<QImage>> ImageFolder::loadImage(QString key) const
{
    const QString file = imageFile(key);
    // Checking for the file first means a key that was never saved needs no trip to the thread
    // pool.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        co_return std::nullopt;
    co_return co_await ImageDecoder::decodeFile(file);
}

void ImageFolder::saveImage(const QString &key, const QByteArray &bytes) const
{
    const QString file = imageFile(key);
    if (!file.isEmpty())
        (void)AtomicFile::write(file, bytes);
}

bool ImageFolder::isMarkedNotFound(const QString &key) const
{
    const QString file = markerFile(key);
    // Only the marker's existence counts; its contents are never read.
    return !file.isEmpty() && QFileInfo::exists(file);
}

void ImageFolder::markNotFound(const QString &key) const
{
    const QString file = markerFile(key);
    if (!file.isEmpty())
        (void)AtomicFile::write(file, QByteArray());
}

void ImageFolder::remove(const QString &key) const
{
    // Each file is removed on its own, so a picture without a marker, or a marker without a
    // picture, is still cleared.
    for (const QString &file : {imageFile(key), markerFile(key)}) {
        if (!file.isEmpty())
            AtomicFile::removeFile(file);
    }
}
