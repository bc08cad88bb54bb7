#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace AtomicFile {

namespace {

Result<void> save(const QString &path, const QByteArray &data, std::optional<QFileDevice::Permissions> mode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{QStringLiteral("Could not write \"%1\": %2").arg(path, file.errorString())};
    if (mode)
        file.setPermissions(*mode);
    if (file.write(data) != data.size() || !file.commit())
        return Failure{QStringLiteral("Could not write \"%1\": %2").arg(path, file.errorString())};
    return {};
}

} // namespace

Result<void> write(const QString &path, const QByteArray &data, bool keepBackup)
{
    const QFileInfo existing(path);
    std::optional<QFileDevice::Permissions> mode;
    if (existing.exists()) {
        mode = existing.permissions();
        if (keepBackup) {
            QFile old(path);
            if (!old.open(QIODevice::ReadOnly))
                return Failure{QStringLiteral("Could not read \"%1\": %2").arg(path, old.errorString())};
            const Result<void> backup = save(path + QStringLiteral(".bak"), old.readAll(), mode);
            if (!backup)
                return backup;
        }
    }
    return save(path, data, mode);
}

Result<void> makeFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return Failure{QStringLiteral("Could not create the folder \"%1\": %2")
                           .arg(path, QString::fromLocal8Bit(error.message()))};
    return {};
}

} // namespace AtomicFile
