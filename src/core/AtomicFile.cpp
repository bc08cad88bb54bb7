#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

} // namespace AtomicFile
