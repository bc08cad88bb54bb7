#pragma once

#include "core/PlayHistory.h"

#include <QList>

#include <optional>

// The counted plays whose "play_count" MPD may not hold yet, oldest first. Each is kept from before its
// history line is written until MPD has taken its count, on disk, so that whatever a stopped program (MPD
// away, the connection lost, the program killed) left undone is done at the next chance, in this run or the
// next: the history line written when it is missing, the count sent when MPD does not hold it.
//
// File format: "~/.quenlark/pending_play_counts.tsv", UTF-8, one line per play, each ending with a line
// feed: the six fields of the play's history line (see PlayHistory), then three more, each after a tab:
//   file    the song's file exactly as MPD names it, percent-encoded (the history's field holds a tab or
//           line break of the name as a space); written so that it never reads as a target (a name of
//           digits alone has its first character encoded)
//   server  the server the song played on (MPDClient::server()), percent-encoded
//   target  the count MPD holds once this play is counted, decimal, or nothing while that has not been
//           worked out
// The target stays the last field, where versions that knew only the target read it. Lines of earlier
// versions are read too: the history's fields and the target alone (its file is the history's, its server
// unknown), and the history's fields, target, file and server (told apart from today's lines by a seventh
// field that reads as a target).
//
// A line is taken only when every field reads as its layout writes it; any other line is damaged and
// dropped (one log line counts them): the history's fields as the history reads them, in no more than its
// longest line, with a time from 1970 to the year 9999 and a length that is a number from 0 to a day; a
// target of 1 or more (or nothing); a file and server that decode to UTF-8, the file never empty and the
// same as the history's file but for its tabs and line breaks, the server empty or "<host>:<port>". A file
// of more than kMostBytes is not read: it is renamed aside ("pending_play_counts.tsv.too-large"), with a log
// line, so that its plays are kept for the user and not written over. The file is replaced whole at every
// change, and removed when nothing is pending. Reading and writing take as long as the file is large: the
// program does both off the GUI thread.
namespace PendingPlayCounts {

struct Play {
    PlayHistory::Entry entry;
    // The song's file as MPD names it. The same as entry.file, but for a tab or line break in the name, which
    // the history (and so the file of pending plays) holds as a space.
    QString file;
    std::optional<qint64> target; // the count MPD holds once this play is counted
    // The server the song played on (MPDClient::server()); empty for a play kept by an earlier version,
    // which the first server that answers counts.
    QString server;

    bool operator==(const Play &) const = default;
};

// The largest file of pending plays that is read; a few plays are pending at most times.
inline constexpr qint64 kMostBytes = 16 * 1024 * 1024;

// The pending plays; none when the file is missing, unreadable or too large (then it is moved aside).
QList<Play> load();

// Stores the plays as the pending ones (a failure is logged: the plays are then pending for this run only).
void save(const QList<Play> &plays);

} // namespace PendingPlayCounts
