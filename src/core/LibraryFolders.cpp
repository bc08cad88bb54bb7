/*
 * Resolves the music folder, and the folders its top-level links lead to, into canonical paths. It
 * checks paths from outside against those roots and maps a canonical folder back to the names MPD
 * may give it. The result of roots is meant to be passed as the second argument of
 * canonicalFolderInside. relativeInside only compares text prefixes, so both of its inputs must
 * already be canonical for its answer to hold.
 */
#include "core/LibraryFolders.h"

#include <QDir>
#include <QFileInfo>

namespace LibraryFolders {

namespace {

// `path` relative to `root` when it is the root or lies inside it.
std::optional<QString> relativeInside(const QString &path, const QString &root)
{
    if (path == root)
        return QString();
    // The added slash makes "/music-other" fail against "/music"; a root that already ends in "/",
    // such as "/", is used as it is.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size());
}

QString joined(const QString &folder, const QString &relative)
{
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

// The music folder's top-level links to folders.
QFileInfoList topLevelLinks(const QString &music)
{
    QFileInfoList links = QDir(music).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // Plain subfolders already lie inside the music folder; only links can lead somewhere else.
    links.removeIf([](const QFileInfo &entry) { return !entry.isSymLink(); });
    return links;
}

} // namespace

QStringList roots(const QString &musicFolder)
{
    // canonicalFilePath is empty for a path that does not exist, so this also catches a missing
    // music folder.
    const QString music = QFileInfo(musicFolder).canonicalFilePath();
    if (musicFolder.isEmpty() || music.isEmpty() || !QFileInfo(music).isDir())
        return {};
    QStringList result{music};
    for (const QFileInfo &entry : topLevelLinks(music)) {
        const QString target = entry.canonicalFilePath();
        // A dangling link resolves to an empty path and is skipped; a target already listed,
        // including the music folder itself, is added only once.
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
    // Resolving every link before the prefix test is what makes ".." and links leading out count
    // as outside.
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return std::nullopt;
    for (const QString &root : roots) {
        if (relativeInside(canonical, root))
            return canonical;
    }
    return std::nullopt;
}

QStringList mpdFolders(const QString &path, const QString &musicFolder)
{
    const QString music = QFileInfo(musicFolder).canonicalFilePath();
    if (musicFolder.isEmpty() || music.isEmpty())
        return {};
    QStringList names;
    if (const std::optional<QString> inside = relativeInside(path, music))
        names << *inside;
    for (const QFileInfo &link : topLevelLinks(music)) {
        const QString target = link.canonicalFilePath();
        if (target.isEmpty())
            continue;
        // For example, a link "jazz" leading to /data/jazz turns /data/jazz/a into "jazz/a", and
        // /data/jazz itself into "jazz".
        if (const std::optional<QString> inside = relativeInside(path, target))
            names << joined(link.fileName(), *inside);
    }
    names.removeDuplicates();
    return names;
}

} // namespace LibraryFolders
