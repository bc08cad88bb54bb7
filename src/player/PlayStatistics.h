#pragma once

#include "core/Album.h"
#include "core/MPDClient.h"
#include "core/Track.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LibraryStore;
class NowPlaying;
class PlayerConnection;
class PlayerStates;

// The per-song data of one player state, kept as MPD song stickers: counting plays as the poll reports the
// playing song, play counts and last-played times, ratings and preferred versions; and the play history line
// of every counted play.
//
// A counted play is kept as pending (PendingPlayCounts, on disk) before its history line is written and
// until MPD holds its count, so the history and the counts agree whenever the program stops: a count never
// goes to MPD without its line, and a play whose count did not reach MPD (MPD was unreachable, the
// connection broke, the program was stopped) is counted when MPD next answers the poll, in this run or the
// next. The pending plays are counted one after the other, oldest first, each on the server it was played
// on: after a switch of server, a play left pending waits for a player state of its own server. A play whose
// own commands MPD fails (it refuses to read them or closes the connection on them) while it answers others
// is passed over, and given up (logged) after a few tries, so it never holds back the plays after it. Each
// count is made by reading the stored count and writing it plus one; the written value is kept with the play
// first, so a play whose write went unanswered is not counted again when MPD is found to hold it.
//
// The stickers sit on the song's file (as MPD reports it in "file:" lines), so every client of the server
// shares them: "play_count" (counted plays, decimal), "last_played" (seconds since 1970, UTC, decimal),
// "rating" ("0" to "5") and "preferred" ("1" on the preferred version of a track, no sticker on the
// others). A value that is not a decimal integer counts as absent. A write that MPD refuses (no sticker
// database, no permission) is logged the first time in a run; otherwise failures read as no data, and
// nothing here changes the connection's error or state.
//
// Owned by the player state, whose connection it reaches MPD through, whose playing song it counts and
// whose library it reads (and whose albums a rating updates); the pending plays, and the play watched on
// each server, are the program's (PlayerStates), which also tells one server from another however its
// address is spelled. GUI thread only. An operation still running
// when this object goes away stops at its next step and touches neither; a play already counted is still
// written to MPD and the history.
class PlayStatistics : public QObject {
    Q_OBJECT
public:
    // One song's play summary.
    struct PlayStats {
        QString file;
        QString title;  // the library track's title; the file's last path component when not in the library
        QString artist; // empty when not in the library
        QString album;  // empty when not in the library
        qint64 playCount = 0;                // at least 1
        std::optional<QDateTime> lastPlayed; // UTC

        bool operator==(const PlayStats &) const = default;
    };

    PlayStatistics(PlayerConnection &connection, const NowPlaying &nowPlaying, LibraryStore &library,
                   PlayerStates &program);

    // Counts one play per arrival of a file, once the player state shows it playing past half its length.
    // The length is the song's own (NowPlaying::songDuration), and MPD's status length only for a song
    // without one. Which file's play is watched, and whether it was counted, is kept once per process and
    // server, so one play is counted once however many player states follow it; only one player state of
    // the server calls this (PlayerStates::countsPlays), and that may pass to another window's mid-song.
    // Called with every reading of MPD that poll publishes: the counts that did not reach MPD are sent
    // then, each to the server the song played on.
    void followPlayCount(const QString &file);

    // Counts one play of the file (the poll calls it once per play past half the length): appends a line to
    // the play history with the playing song's artist, album, title and length (as followPlayCount takes it)
    // as they are at the call, then adds one to its "play_count" and sets its "last_played". Finishes once
    // the count and time are stored or cannot be for now.
    QCoro::Task<> recordPlay(QString file);
    // Stores the rating, held within 0 … 5, and sets it on the first track of the library's albums with
    // that file, also when MPD refused the write.
    QCoro::Task<> setRating(Track track, qint64 rating);
    // The album with each track's "rating" sticker read into its rating; a track without a readable rating
    // keeps its own. The ratings of the folder that holds all the album's files are read in one exchange
    // and only the album's own files take theirs; tracks at the top of the music folder, or in a folder MPD
    // refuses to search, are read one exchange per track. The library is not touched.
    QCoro::Task<Album> loadRatings(Album album);
    // Marks the file as the preferred version of its track and removes the mark from every other version
    // of it in the library (same version key of title and artist). The library's preferredFiles follows
    // with its next loadPreferredStickers().
    QCoro::Task<> setPreferredVersion(QString file, QString title, QString artist);
    // The library's track of `file` becomes the preferred version of its song (setPreferredVersion with
    // the track's title and artist), then the library reads the preferred files again. Does nothing for a
    // file the library does not hold.
    QCoro::Task<> preferFile(QString file);
    // Every song played at least once, most played first; empty when the counts cannot be read.
    QCoro::Task<QList<PlayStats>> loadPlayStats();
    // Every song's "play_count" that is a number (0 and below included); empty when it cannot be read.
    QCoro::Task<QHash<QString, qint64>> loadAllPlayCounts();

    struct PendingCounts;
    // The pending plays as the disk holds them, none of them watched yet. The file is read off the GUI thread
    // (and every later write of it made there, in order): nothing is counted before it has been read.
    static std::shared_ptr<PendingCounts> readPendingCounts();

private:
    // Whether a pending play kept with that server text belongs to the server `mpd` reaches.
    std::function<bool(const QString &)> serverMatch(const MPDClient &mpd) const;

    PlayerConnection &m_connection;
    const NowPlaying &m_nowPlaying;
    LibraryStore &m_library;
    PlayerStates &m_program;
    // The program's, shared with every other player state and with the counting that runs on after this
    // object is gone.
    std::shared_ptr<PendingCounts> m_pending;
    // A reading waits for the pending plays to be read, and is taken again then.
    bool m_waitingForPending = false;
};
