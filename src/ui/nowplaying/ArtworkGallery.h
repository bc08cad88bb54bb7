#pragma once

#include "core/Track.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The image list of the full-screen player's gallery and the position of the image shown. The position
// is below the list's length whenever the list is not empty: a new list starts at 0 and every step wraps
// around. An empty list has position 0 and steps do nothing.
//
// Also the two rules that pick the folder a playing song's images are searched in.
class ArtworkGallery {
public:
    // The file of the queue entry at `currentPos` (the first entry with that position); empty when there
    // is no position or no such entry.
    static QString playingFile(const QList<Track> &queue, std::optional<qint64> currentPos);
    // The folder, relative to the music library, whose images belong to `file`: the path without its last
    // component (empty at the library's top), and for a track listed inside a cue sheet the folder that
    // holds the sheet.
    static QString folderOf(const QString &file);

    const QStringList &paths() const { return m_paths; }
    int index() const { return m_index; }
    qsizetype size() const { return m_paths.size(); }
    bool isEmpty() const { return m_paths.isEmpty(); }
    // The path at the current position; empty for an empty list.
    QString currentPath() const;
    // Whether the list has enough images to step through on its own (two or more).
    bool cycles() const { return m_paths.size() >= 2; }

    // A new list, shown from its first image.
    void setPaths(const QStringList &paths);
    // One step forward or back, wrapping around; false (and nothing changes) for an empty list.
    bool next();
    bool previous();

private:
    QStringList m_paths;
    int m_index = 0;
};
