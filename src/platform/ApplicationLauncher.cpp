/*
 * Finds programs and starts them detached from this process, and returns a Failure with a message
 * when a launch cannot happen. findProgram searches PATH for a bare name and checks a name with a
 * slash as a file path, and startDetached relies on it, so both forms work. Each open function
 * checks its own precondition before launching. Folders are shown through the desktop's URL
 * handler.
 */
#include "platform/ApplicationLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ApplicationLauncher {

namespace {

Result<void> startDetached(const QString &program, const QStringList &arguments)
{
    const QString path = findProgram(program);
    if (path.isEmpty())
        return Failure{QStringLiteral("%1 was not found.").arg(programName(program))};
    if (!QProcess::startDetached(path, arguments))
        return Failure{QStringLiteral("%1 could not be started.").arg(programName(program))};
    return {};
}

} // namespace

QString programName(const QString &program)
{
    return QFileInfo(program).fileName();
}

QString findProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(program);
    // A relative path with a slash is resolved against the current folder; a directory or a file
    // that cannot be executed gives the empty text.
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

Result<void> openInPicard(const QString &folder)
{
    // Checked first so the message names the application as well as its command.
    if (findProgram(QStringLiteral("picard")).isEmpty())
        return Failure{QStringLiteral("MusicBrainz Picard (picard) was not found.")};
    return startDetached(QStringLiteral("picard"), {folder});
}

Result<void> openInAnalysisApplication(const QString &program, const QStringList &paths)
{
    if (program.isEmpty())
        return Failure{QStringLiteral("No analysis application is set.")};
    return startDetached(program, paths);
}

Result<void> showInFileManager(const QString &folder)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return Failure{QStringLiteral("The folder could not be shown in the file manager.")};
    return {};
}

} // namespace ApplicationLauncher
