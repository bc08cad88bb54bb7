#include "core/LibraryFolders.h"

#include <QDir>
#include <QFileInfo>

namespace LibraryFolders {

QStringList roots(const QString &musicFolder)
{
    const QString music = QFileInfo(musicFolder).canonicalFilePath();
    if (musicFolder.isEmpty() || music.isEmpty() || !QFileInfo(music).isDir())
        return {};
    QStringList result{music};
    const QFileInfoList entries =
        QDir(music).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink())
            continue;
        const QString target = entry.canonicalFilePath();
        if (!target.isEmpty() && !result.contains(target))
            result << target;
    }
    return result;
}

std::optional<QString> canonicalFolderInside(const QString &path, const QStringList &roots)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return std::nullopt;
    for (const QString &root : roots) {
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (canonical == root || canonical.startsWith(prefix))
            return canonical;
    }
    return std::nullopt;
}

} // namespace LibraryFolders
