#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the music library lies on disk: the music folder that MPD serves and the folders its music
// sources (links inside the music folder) lead to. A path that arrives from outside the program is
// checked against these before anything is written there.
namespace LibraryFolders {

// The canonical paths of the music folder and of the folders its top-level links lead to; empty when
// the music folder does not exist.
QStringList roots(const QString &musicFolder);

// The canonical path of `path` when, after every link is resolved, it is an existing folder that is
// one of `roots` or lies inside one; none otherwise ("..", links leading out and look-alike prefixes
// such as "/music-other" for "/music" all count as outside).
std::optional<QString> canonicalFolderInside(const QString &path, const QStringList &roots);

// The names MPD may give the folder at the canonical `path`, relative to the music folder: its place
// inside the music folder, then its place under each top-level link whose target holds it ("" is the
// music folder itself). Empty when it lies in none of them.
QStringList mpdFolders(const QString &path, const QString &musicFolder);

} // namespace LibraryFolders
