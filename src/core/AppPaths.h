#pragma once

#include <QString>

// Where Quenlark keeps its own files: the ".quenlark" folder in the home folder and its sub-folders
// (caches, the play history). Read from $HOME at every call, so tests can point it elsewhere.
namespace AppPaths {

// "~/.quenlark"; not created here.
QString dataDir();

// "~/.quenlark/<name>", created (readable by the user only) when missing. Returns the path even when
// creating it failed: writes there then fail and are treated as cache misses by the callers.
QString subDir(const QString &name);

} // namespace AppPaths
