#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>

#include <optional>

// One music source: an entry of the music folder that MPD serves, a link to a folder elsewhere or a
// plain sub-folder.
struct MusicSource {
    QString id;     // the same as name
    QString name;   // the entry's file name inside the music folder
    QString target; // a link's destination as stored in it; a folder's own path
    bool operator==(const MusicSource &) const = default;
};

// The music sources of a music folder: links inside it to folders elsewhere, which MPD follows. Every
// call reads the file system anew and blocks; none throws.
//
// Sources live only in a music folder given by a full path other than the root folder; a source's name
// must be one path component.
class MusicSources {
public:
    // Why `folder` cannot hold sources (empty, not a full path, "/"), for the user; none when it can.
    // Whether it exists is not asked.
    static std::optional<QString> musicFolderProblem(const QString &folder);
    // The sources in the folder, by name in code-point order: links (to anything that exists) and plain
    // folders. Dangling links and plain files are left out; an unreadable folder, or one that
    // musicFolderProblem() refuses, gives none.
    static QList<MusicSource> listMusicSources(const QString &folder);
    // Every entry of the folder that may be a source, by name in code-point order, hidden ones included:
    // every link whatever it points to (a file, a folder, nothing), with its destination as stored, and
    // every plain folder with its own path (folder + "/" + name). Plain files are skipped; an unreadable
    // folder, or one that musicFolderProblem() refuses, gives none.
    static QList<MusicSource> listMusicFolder(const QString &folder);
    // Creates the music folder when missing and links name inside it to targetPath (stored as given). An
    // existing entry of that name is left as it is and refused, and so is a folder that
    // musicFolderProblem() refuses.
    static Result<void> addMusicSource(const QString &folder, const QString &name, const QString &targetPath);
    // Removes the entry name of the music folder when, at that moment and without following it, it is a
    // symbolic link; anything else of that name (a real folder) is left alone without an error. A missing
    // entry, a name that is not one path component, or a music folder that musicFolderProblem() refuses,
    // fails, and nothing is removed.
    static Result<void> removeMusicSource(const QString &folder, const QString &name);
};
