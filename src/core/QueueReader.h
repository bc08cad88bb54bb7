#pragma once

#include "core/ListingPages.h"
#include "core/MPDClient.h"
#include "core/Track.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Reads MPD's queue whole, whatever its length.
//
// MPD builds a whole reply in its output buffer before it sends it and drops the connection when the reply
// outgrows that buffer (8 MiB by default), which a long, richly tagged queue does. A queue that the caller
// expects to be short (at most `Paging::firstSongs` entries) is read with one "playlistinfo"; a longer one,
// or one whose single read MPD dropped, is read a window of entries at a time ("playlistinfo START:END"),
// the windows sized by bytes as library pages are (ListingPages) and a window whose connection MPD closed
// asked again in halves. Each window is read in one command list with "status", which MPD runs as one step,
// so every window tells the queue version it belongs to: windows of different versions never make one queue.
// A queue that changed while its windows were read is read again from its start, a few times at most.
//
// The entries are made into tracks (LibraryModel::parseTracks) on the thread pool. Functions are QCoro tasks
// on the GUI thread that keep nothing between calls and never throw.
namespace QueueReader {

struct Paging {
    qint64 firstSongs = ListingPages::kFirstSongs; // the longest queue read with one "playlistinfo"
    qint64 pageBytes = ListingPages::kPageBytes;   // what each later window aims to weigh
};

// A queue read whole.
struct Queue {
    QList<Track> tracks; // in queue order; an empty queue when MPD refused the read
    QString version;     // the status "playlist" of a queue read in windows; empty for a single read
};

struct Reading {
    std::optional<Queue> queue; // none when the queue could not be read whole
    bool unreachable = false;   // why not: MPD could not be reached or dropped a window of one entry
};

// The command that lists the queue's entries from position `start` (inclusive) to `end` (exclusive).
QString windowCommand(qint64 start, qint64 end);

// The whole queue. `expectedLength` is the queue length as last seen (status "playlistlength"); it only
// chooses between the single read and windows. None in `queue` and `unreachable` false: the queue kept
// changing while it was read (the next read will do).
QCoro::Task<Reading> read(MPDClient mpd, qint64 expectedLength, Paging paging = {});

} // namespace QueueReader
