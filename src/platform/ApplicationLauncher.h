#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

// Opens album folders in other desktop applications. Programs are started directly with an argument list
// (never through a shell), detached: they are not waited for and outlive Quenlark. A program that cannot
// be found or started is reported as a Failure whose description can be shown to the user as it is.
//
//  - MusicBrainz Picard: the program "picard" found on the PATH, given the folder as its one argument.
//  - The analysis application: a program name (looked up on the PATH) or a path to an executable file,
//    given the paths as its arguments, in order.
//  - The desktop's file manager: the folder opened as a file: URL through QDesktopServices.
namespace ApplicationLauncher {

Result<void> openInPicard(const QString &folder);
Result<void> openInAnalysisApplication(const QString &program, const QStringList &paths);
Result<void> showInFileManager(const QString &folder);

// The name the user knows a program by: its file name ("/opt/ostrelin/bin/ostrelin" -> "ostrelin").
QString programName(const QString &program);

// The full path of an executable program given by name (searched on the PATH) or by path; empty when
// there is none.
QString findProgram(const QString &program);

} // namespace ApplicationLauncher
