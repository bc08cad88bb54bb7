/*
 * Builds paths under the home folder's data folder; subDir creates a missing sub-folder, then
 * restricts the data folder itself to its owner.
 */
#include "core/AppPaths.h"

#include <QDir>
#include <QFile>

namespace AppPaths {

QString dataDir()
{
    return QDir::homePath() + QStringLiteral("/.quenlark");
}

QString subDir(const QString &name)
{
    const QString path = dataDir() + QLatin1Char('/') + name;
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
        QFile::setPermissions(dataDir(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}

} // namespace AppPaths
