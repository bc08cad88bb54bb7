#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

// A folder of downloaded pictures, one pair of files per key: "<key>.jpg" holds the picture and an empty
// "<key>.notfound" records that no source has one. Entries never expire; a file that cannot be read or
// decoded counts as absent, and writes that fail are ignored.
//
// A key is a file name, never a path: a key holding "/" or a NUL character (or one of "." and "..")
// names no file, so its reads miss and its writes are skipped.
class ImageFolder {
public:
    // The folder "~/.quenlark/<name>", created when missing.
    explicit ImageFolder(const QString &name);

    QString path() const { return m_path; }
    // The file of the key's picture; empty when the key is not a plain file name.
    QString imageFile(const QString &key) const;
    QString markerFile(const QString &key) const;

    // The key's picture decoded on the thread pool; none when there is no file or it does not decode.
    QCoro::Task<std::optional<QImage>> loadImage(QString key) const;
    // Writes the picture's bytes whole (a temporary file renamed over the old one).
    void saveImage(const QString &key, const QByteArray &bytes) const;

    bool isMarkedNotFound(const QString &key) const;
    void markNotFound(const QString &key) const;

    // Removes the key's picture and its marker, each whatever became of the other.
    void remove(const QString &key) const;

private:
    QString fileOf(const QString &key, const QString &suffix) const;

    QString m_path;
};
