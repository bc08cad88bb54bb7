/*
 * Finds the full paths of outside programs: findBinary asks the search's `which` through
 * ProcessRunner with a ten-second limit, then checks each folder in order for an executable file.
 * The paths of mpd, ffmpeg and ffprobe are kept in one process-wide table, guarded by its mutex.
 * Each getter fills its program's entry on first use, and refreshToolPaths replaces the whole
 * table. setToolSearch changes only where later look-ups search.
 */
#include "core/ProgramFinder.h"

#include "core/ProcessRunner.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

ProgramFinder::ToolSearch ProgramFinder::ToolSearch::standard()
{
    // A desktop session's program path often lacks the package managers' folders, hence the folders.
    return {QStringLiteral("/usr/bin/which"),
            {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
             QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/opt/local/bin")}};
}

std::optional<QString> ProgramFinder::findBinary(const QString &name)
{
    return findBinary(name, ToolSearch::standard());
}

std::optional<QString> ProgramFinder::findBinary(const QString &name, const ToolSearch &search)
{
    QByteArray output;
    // A run that fails, times out or prints nothing falls through to the folders; the printed path
    // is taken as it is, trimmed of its line feed.
    if (ProcessRunner::capture(search.which, {name}, &output, std::chrono::seconds(10)).succeeded()) {
        const QString found = QString::fromUtf8(output).trimmed();
        if (!found.isEmpty())
            return found;
    }
    for (const QString &folder : search.folders) {
        const QString path = folder + u'/' + name;
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return std::nullopt;
}

namespace {

// The programs' paths, each looked up at its first use and again at every refresh.
struct ToolPaths {
    QMutex mutex;
    ProgramFinder::ToolSearch search = ProgramFinder::ToolSearch::standard();
    QHash<QString, std::optional<QString>> found; // by program name; absent: not looked up yet
};

ToolPaths &toolPaths()
{
    static ToolPaths paths;
    return paths;
}

std::optional<QString> toolPath(const QString &name)
{
    ToolPaths &paths = toolPaths();
    const QMutexLocker lock(&paths.mutex);
    const auto known = paths.found.constFind(name);
    if (known != paths.found.constEnd())
        return *known;
    // The look-up runs while the mutex is held, so two threads asking for the same program at once
    // search only once; the second waits and reads the stored result.
    const std::optional<QString> path = ProgramFinder::findBinary(name, paths.search);
    paths.found.insert(name, path);
    return path;
}

} // namespace

std::optional<QString> ProgramFinder::ffmpegPath()
{
    return toolPath(QStringLiteral("ffmpeg"));
}

std::optional<QString> ProgramFinder::ffprobePath()
{
    return toolPath(QStringLiteral("ffprobe"));
}

std::optional<QString> ProgramFinder::mpdPath()
{
    return toolPath(QStringLiteral("mpd"));
}

void ProgramFinder::refreshToolPaths()
{
    ToolPaths &paths = toolPaths();
    // The search is copied and the look-ups run outside the lock, so getters whose paths are
    // already known are not held up by the slow `which` runs; the table is then swapped whole
    // under the lock.
    ToolSearch search;
    {
        const QMutexLocker lock(&paths.mutex);
        search = paths.search;
    }
    QHash<QString, std::optional<QString>> found;
    for (const QString &name : {QStringLiteral("mpd"), QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")})
        found.insert(name, findBinary(name, search));
    const QMutexLocker lock(&paths.mutex);
    paths.found = found;
}

void ProgramFinder::setToolSearch(const ToolSearch &search)
{
    ToolPaths &paths = toolPaths();
    const QMutexLocker lock(&paths.mutex);
    paths.search = search;
}

QStringList ProgramFinder::DependencyStatus::missing() const
{
    QStringList names;
    if (!mpd)
        names << QStringLiteral("mpd");
    if (!ffmpeg)
        names << QStringLiteral("ffmpeg");
    if (!ffprobe)
        names << QStringLiteral("ffprobe");
    return names;
}
