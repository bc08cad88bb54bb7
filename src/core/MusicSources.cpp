/*
 * Manages the entries of an MPD music folder. musicFolderProblem() gates every call on the folder.
 * Listing reads entries in code-point order. Adding or removing touches one direct entry, and
 * errors come back as Failure results, never as exceptions.
 */
#include "core/MusicSources.h"

#include "core/AtomicFile.h"
#include "core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::filesystem::path fsPath(const QString &path)
{
    // Encoded as QFile encodes for the file system, the inverse of the decodeName() in readLink().
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString reason(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message());
}

Result<void> checkSourceName(const QString &name)
{
    // Refuses anything that is not one path component: ".", ".." or a "/" would reach outside the
    // folder, and a NUL would cut the name short at the system call.
    if (name.isEmpty() || name == u'.' || name == QStringLiteral("..") || name.contains(u'/') ||
        name.contains(QChar(0)))
        return Failure{QStringLiteral("\"%1\" is not a valid source name.").arg(name)};
    return {};
}

// A link's destination exactly as stored in it.
std::optional<QString> readLink(const QString &path)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(fsPath(path), error);
    if (error)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(target.string()));
}

} // namespace

std::optional<QString> MusicSources::musicFolderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No music folder is set. Enter its full path under General.");
    if (!QDir::isAbsolutePath(folder))
        return QStringLiteral("The music folder \"%1\" is not a full path. Enter one that starts with \"/\" "
                              "under General.")
            .arg(folder);
    const QFileInfo info(folder);
    // canonicalFilePath() follows links, so a folder that is a link to "/" is refused too; a
    // folder not there yet is only cleaned, so "/music/.." reads as "/".
    const QString resolved = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(folder);
    if (resolved == u'/')
        return QStringLiteral("The music folder cannot be the root folder \"/\".");
    return std::nullopt;
}

QList<MusicSource> MusicSources::listMusicSources(const QString &folder)
{
    QList<MusicSource> sources = listMusicFolder(folder);
    // A link whose destination is gone is no source MPD can read.
    sources.removeIf(
        [&folder](const MusicSource &source) { return !QFileInfo::exists(folder + u'/' + source.name); });
    return sources;
}

QList<MusicSource> MusicSources::listMusicFolder(const QString &folder)
{
    // QDir would read an empty or relative path from the working folder.
    if (musicFolderProblem(folder))
        return {};
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), Text::codePointLess);
    QList<MusicSource> sources;
    for (const QString &name : std::as_const(names)) {
        const QString path = folder + u'/' + name;
        const QFileInfo entry(path);
        // Checked before isDir(), which follows links, so a link to a folder is listed as a link
        // with its stored destination.
        if (entry.isSymLink())
            sources.append({name, name, readLink(path).value_or(path)});
        else if (entry.isDir())
            sources.append({name, name, path});
    }
    return sources;
}

Result<void> MusicSources::addMusicSource(const QString &folder, const QString &name,
                                          const QString &targetPath)
{
    if (const Result<void> valid = checkSourceName(name); !valid)
        return valid;
    if (const std::optional<QString> problem = musicFolderProblem(folder))
        return Failure{*problem};
    // The folder is made before the link, so a first source can be added to a music folder not yet
    // created.
    if (const Result<void> made = AtomicFile::makeFolder(folder); !made)
        return made;
    const QString link = folder + u'/' + name;
    std::error_code error;
    // create_symlink fails when an entry of that name exists, so nothing is replaced; targetPath
    // is stored unresolved.
    std::filesystem::create_symlink(fsPath(targetPath), fsPath(link), error);
    if (error)
        return Failure{QStringLiteral("Could not add \"%1\": %2").arg(link, reason(error))};
    return {};
}

Result<void> MusicSources::removeMusicSource(const QString &folder, const QString &name)
{
    if (const Result<void> valid = checkSourceName(name); !valid)
        return valid;
    if (const std::optional<QString> problem = musicFolderProblem(folder))
        return Failure{*problem};
    const QString link = folder + u'/' + name;
    // Turns an errno value into the user's message; errno is read right after each failing call,
    // before anything else can change it.
    const auto failed = [&link](int code) {
        return Failure{QStringLiteral("Could not remove \"%1\": %2")
                           .arg(link, reason(std::error_code(code, std::generic_category())))};
    };
    // The entry is examined and removed through one handle on the music folder, so what is removed is
    // the entry examined, directly inside that folder, and a link is never followed.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return failed(errno);
    const auto closeDir = qScopeGuard([dir] { ::close(dir); });
    const QByteArray entry = QFile::encodeName(name);
    struct stat status {};
    if (::fstatat(dir, entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    // Read without following, so a link to a folder is seen as a link here and a real folder as a
    // folder.
    if (!S_ISLNK(status.st_mode))
        return {}; // a real folder is never deleted here
    // Flag 0 removes only a non-folder entry: the link itself.
    if (::unlinkat(dir, entry.constData(), 0) != 0)
        return failed(errno);
    return {};
}
