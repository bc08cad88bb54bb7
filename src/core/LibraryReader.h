#pragma once

#include "core/Album.h"
#include "core/ListingPages.h"
#include "core/MPDClient.h"
#include "core/TrackVersions.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// Reads MPD's whole library and groups it into albums, and has MPD rescan its music folder first.
//
// MPD builds a whole reply in its output buffer before it sends it and drops the connection when the
// reply outgrows that buffer (8 MiB by default). The library is therefore read a window of songs at a time
// with a filter that every song passes, the windows sized by bytes (ListingPages) so that a page stays well
// under the buffer however richly the songs are tagged, and a page whose connection MPD closed is asked again
// in halves. The filter matches every path with a regular expression; an MPD built without regular
// expressions refuses it, and the listing then asks for every path that is not empty instead. Each page is
// parsed on the thread pool, in pieces, while the next one is read, and grouped into the albums there as soon
// as its pieces are parsed, so the GUI thread only moves bytes and little is left to do after the last page.
// A page's bytes are freed once its pieces are parsed; the texts the songs repeat are shared across pages.
// Reads take two pools of threads in turn, so that a library is made in other heaps than the one it
// replaces (see LibraryReader.cpp). Once the library is built, the heap the pages took is given back to the
// system.
//
// Functions are QCoro tasks on the GUI thread that keep nothing between calls and never throw.
namespace LibraryReader {

struct Library {
    QList<Album> albums;
    VersionIndex versionIndex;
    qint64 songCount = 0;
    QStringList statsLines; // MPD's "stats" reply, read just before the listing
};

// How a page's filter matches every song: by a pattern every path matches, or, for an MPD that has no
// regular expressions, by comparing every path with the empty one.
enum class Filter { Pattern, Plain };

// The command that lists the songs from `start` (inclusive) to `end` (exclusive), in database order.
QString pageCommand(qint64 start, qint64 end, Filter filter = Filter::Pattern);

struct Paging {
    qint64 firstSongs = ListingPages::kFirstSongs; // songs of the first page
    qint64 pageBytes = ListingPages::kPageBytes;   // what each later page aims to weigh
};

// Every song of the database, grouped into albums (LibraryModel::groupIntoAlbums) with the version index
// of their tracks. None when MPD could not be reached, failed, refused both filters, or closed the
// connection of a page of one song: a refused listing is no empty library. None, too, with a warning in the
// log, when the server breaks the paging contract: a page holds more songs than its window, or the pages
// together more than the song count of MPD's "stats" (asked first) allows, with a margin for songs added
// meanwhile. A server whose "stats" gives no count is held to the first rule only.
QCoro::Task<std::optional<Library>> read(MPDClient mpd, Paging paging = {});

struct UpdateWait {
    std::chrono::milliseconds limit{std::chrono::minutes(2)}; // longest wait for the rescan to finish
    // Between two looks at "status" on a server that does not report its changes; MPD's news of a change
    // wakes the wait otherwise.
    std::chrono::milliseconds interval{std::chrono::milliseconds(25)};
};

// Asks MPD to rescan `path` (relative to the music folder; the whole folder when there is none). MPD's
// answer: when it took the request, "updating_db" names the rescan's job, which may now be running.
QCoro::Task<MPDClient::Reply> requestUpdate(MPDClient mpd, std::optional<QString> path);

// Waits until "status" no longer reports a rescan running, at most `wait.limit`, looking again whenever MPD
// reports a change (and at least every few seconds). A failed look ends the wait at once.
QCoro::Task<> waitForUpdate(MPDClient mpd, UpdateWait wait = {});

// Both in turn: a listing read after it does not show half of what the rescan changed. A refused or failed
// request waits for nothing.
QCoro::Task<> update(MPDClient mpd, std::optional<QString> path, UpdateWait wait = {});

} // namespace LibraryReader
