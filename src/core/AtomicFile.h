#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The program's own files. Only regular files are read, replaced or removed: a folder, pipe, socket or device
// under one of the program's names is someone else's, is passed over and left as it is (and so is a link
// under a temporary name, which no writer makes).
//
// Whole-file writes that a reader never sees half done: the data go to a temporary file beside the
// target, which is then renamed over it. A file that is replaced keeps its mode.
//
// The temporary files of "<name>" have fixed names, ".<name>.quenlark-0" to ".<name>.quenlark-3" (a name too
// long for them is shortened and gains a digest), each locked (flock) by its writer for as long as it exists,
// so up to four writers of one file write at once and more wait for a slot. A slot nobody holds is the
// remnant of a killed write; the next write of the same file removes it. A slot's name that holds anything
// but a regular file is passed over (the other slots serve) and never removed. Safe from any thread and any
// process.
namespace AtomicFile {

// Writes data to path; a link is followed and its destination replaced (only a regular file is replaced).
// With keepBackup, an existing file's current content is first saved (also atomically, with the same mode) as
// "<path>.bak", replacing an older backup. The failure describes the step that failed and the system's
// reason.
Result<void> write(const QString &path, const QByteArray &data, bool keepBackup = false);

// Writes data as the file `name` inside `folder`: a new file is made beside it and renamed over the
// name. Unlike write(), an entry of that name that is a symbolic link is replaced itself, never
// followed, so a link planted in the folder cannot redirect the write. A regular file that is
// replaced keeps its mode; a new file gets the usual mode (the umask applies). The failure describes
// the step that failed and the system's reason.
Result<void> replaceInFolder(const QString &folder, const QString &name, const QByteArray &data);

// Opens the file (named by file.fileName()) when it is a regular file; a link is followed. A folder, pipe,
// socket or device in its place is passed over as a file that cannot be opened, without waiting on it.
// Opened for writing, a missing file is made, readable by the user only. The failure gives the reason.
Result<void> openRegular(QFile &file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Removes the file at path when it is a regular file, or a link in its place (the link itself, never what it
// points to), as a write would replace it; a folder, pipe, socket or device is left. True when removed.
bool removeFile(const QString &path);

// Renames the file at path, when it is a regular file or a link in its place (the link itself, never what
// it points to), to "<path><suffix>", or "<path><suffix>-2" and on when that name is taken: nothing is
// ever renamed over. A folder, pipe, socket or device is left. The new path, or the reason it failed.
Result<QString> moveAside(const QString &path, const QString &suffix);

// Removes what killed writes of path left: its temporary files and its work folder that no writer holds (a
// link is followed, as write() follows it). Any other file is left alone. The next write of the file removes
// them as well.
void removeRemnants(const QString &path);

// A folder of its own beside the file at path, ".<name>.quenlark-work", for a writer of that file to make
// files in that only it uses (a text that a library writes to a named file only, for instance). It depends on
// nothing but the file's own folder. It is held (flock) for as long as the object lives, so writers of one
// file take it in turn, and it is emptied and removed when the object goes; one that a killed writer left is
// emptied and removed by the next writer, and by removeRemnants(). Only regular files inside it are removed,
// and only a folder of this user's under its name is used: anything else there is left alone and fails.
class WorkFolder {
public:
    explicit WorkFolder(const QString &path);
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    // The folder's path while it is held; else why it could not be made or held.
    const Result<QString> &folder() const { return m_folder; }

private:
    int m_parent = -1;
    int m_fd = -1;
    QByteArray m_name;
    Result<QString> m_folder;
};

// Creates the folder with any missing parents; an existing folder is fine. The failure gives the
// system's reason.
Result<void> makeFolder(const QString &path);

} // namespace AtomicFile
