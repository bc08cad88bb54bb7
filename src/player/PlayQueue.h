#pragma once

#include "core/Album.h"
#include "core/Track.h"
#include "player/PlayerPoll.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class NowPlaying;
class PlayerConnection;

// MPD's queue as one player state sees it: the queue as last read (`playlist`), what went wrong when songs
// were last added (`queueError`), the commands that change the queue and those that play through it.
//
// Owned by the player state, whose connection it sends through, whose playing song it reads, and whose
// poll it re-reads MPD with and holds queue fills on. GUI thread only. The commands are QCoro tasks that
// never throw and report nothing but queueError: MPD refusals and connection failures are ignored, and the
// reading that follows shows MPD's actual state. A command still running when this object goes away stops at
// its next step and writes nothing. Each field's change signal is emitted only when its value really changes.
class PlayQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Track> playlist READ playlist NOTIFY playlistChanged)
    Q_PROPERTY(std::optional<QString> queueError READ queueError NOTIFY queueErrorChanged)

public:
    PlayQueue(PlayerConnection &connection, PlayerPoll &poll, const NowPlaying &nowPlaying);

    QList<Track> playlist() const { return m_playlist; }
    // What went wrong when songs were last added to the queue (playAlbum, enqueueAlbum, enqueueFiles,
    // enqueueAndPlayAll, enqueueAndPlay): how many did not go in and why; none when every song went in.
    // It stays until the next such request, which sets or clears it again; polls leave it alone.
    std::optional<QString> queueError() const { return m_queueError; }

    // Publishes a queue as the newest: as a read that began now.
    void setPlaylist(const QList<Track> &playlist);
    // Publishes the queue of the read with that ticket (PlayerPoll::beginQueueRead: a poll, a command or a
    // library load), unless a read that began after it has already published its queue, which is the newer.
    void setPlaylist(const QList<Track> &playlist, quint64 readTicket);

    // Reads MPD's queue into playlist; a failed read keeps the queue last read.
    QCoro::Task<> refreshPlaylist();

    // --- playback: each command reads MPD's whole state back ---

    // Pauses while playing; otherwise starts ("play") a stopped, non-empty queue or resumes ("pause 0").
    QCoro::Task<> togglePlayPause();
    // Starts a stopped, non-empty queue or resumes a paused one; a playing song goes on playing.
    QCoro::Task<> play();
    // Pauses; a paused or stopped player stays as it is.
    QCoro::Task<> pause();
    // Seeks the current song to whole seconds (toward zero), held within 0 … duration. A position that
    // is not a finite number is ignored.
    QCoro::Task<> seek(double position);
    QCoro::Task<> next();
    QCoro::Task<> prev();
    // Plays the queue entry at a 0-based position.
    QCoro::Task<> playTrack(qint64 pos);

    // --- the queue's commands ---

    // Replaces the queue with the album and plays it.
    QCoro::Task<> playAlbum(Album album);
    // Appends the album to the queue.
    QCoro::Task<> enqueueAlbum(Album album);
    // Appends one song file (relative to MPD's music folder) to the queue.
    QCoro::Task<> enqueueTrack(QString file);
    // Appends one song file and plays it.
    QCoro::Task<> enqueueAndPlay(QString file);
    QCoro::Task<> removeFromQueue(qint64 pos);
    QCoro::Task<> clearQueue();
    // Play or remove an entry that a view of the queue shows (from `playlist` as last read). The entry is
    // addressed by MPD's song id, so a queue changed since by anyone never makes the command hit another
    // song; an entry that left the queue meanwhile is not found and nothing happens. An entry without an
    // id is addressed by its position.
    QCoro::Task<> playQueueEntry(Track entry);
    QCoro::Task<> removeQueueEntry(Track entry);
    // Replaces the queue with the files, in order, and plays it.
    QCoro::Task<> enqueueAndPlayAll(QStringList files);
    // Appends the files to the queue, in order.
    QCoro::Task<> enqueueFiles(QStringList files);
    // Appends the files after the queue's tracks, plays, and re-reads the queue.
    QCoro::Task<> appendAndPlay(QStringList files) { return addAndPlay(std::move(files), QueueStart::Kept); }

    // Sends one command whose outcome the caller does not need: refusals and failures are dropped.
    QCoro::Task<> sendIgnoringErrors(QString command);
    // Sends one such command, then reads back what it changed: the whole state or only the queue.
    enum class Reread { State, Queue };
    QCoro::Task<> sendAndReread(QString command, Reread reread);
    // Reads the queue back, then the whole state (what plays now): the end of a fill that starts playback.
    QCoro::Task<> rereadQueueAndState();

Q_SIGNALS:
    void playlistChanged();
    void queueErrorChanged();

private:
    void setQueueError(const std::optional<QString> &error);
    // Adds an album's songs to the queue: its folder, or its files one by one when the album lies at
    // the top of the music folder (an empty folder would add the whole library).
    QCoro::Task<> addAlbum(Album album);
    // Adds the files one by one after the queue's tracks or in place of them, plays, and re-reads the queue.
    enum class QueueStart { Kept, Cleared };
    QCoro::Task<> addAndPlay(QStringList files, QueueStart start);
    // Appends the files in order, in command lists of at most kAddListCommands adds and kAddListBytes
    // bytes, one connection each and one after another, so that a queue of the whole library needs a few
    // hundred connections rather than one per file. A file MPD refuses on its own (not in the database,
    // a bad path) is left out and the others are still added. Any other failure (no answer, a refused
    // password) stops the adds there, so that the songs that did go in keep their order with nothing
    // after a gap. What did not go in is published as queueError; a request that added all clears it.
    QCoro::Task<> addFiles(QStringList files);
    // Publishes the outcome of adding `total` songs of which `missed` did not go in, for `reason`.
    void reportQueueAdds(qsizetype missed, qsizetype total, const QString &reason);
    static constexpr qsizetype kAddListCommands = 1000;
    static constexpr qsizetype kAddListBytes = 256 * 1024; // MPD accepts lists of up to 2 MiB by default

    PlayerConnection &m_connection;
    PlayerPoll &m_poll;
    const NowPlaying &m_nowPlaying;
    QList<Track> m_playlist;
    std::optional<QString> m_queueError;
    quint64 m_newestTicketShown = 0; // of the newest read whose queue was published
};
