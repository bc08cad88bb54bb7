#include "player/PlayStatistics.h"
#include "core/WorkPool.h"

#include "player/LibraryStore.h"
#include "player/NowPlaying.h"
#include "player/PlayerConnection.h"
#include "player/PlayerStates.h"

#include "core/CountedPlays.h"
#include "core/PendingPlayCounts.h"
#include "core/PlayHistory.h"
#include "core/Text.h"
#include "core/TrackVersions.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcStickers, "quenlark.stickers", QtInfoMsg)

const QString kPlayCount = QStringLiteral("play_count");
const QString kLastPlayed = QStringLiteral("last_played");
const QString kRating = QStringLiteral("rating");
const QString kPreferred = QStringLiteral("preferred");
const QString kPlay = QStringLiteral("play");

constexpr qint64 kHighestRating = 5;

// A refused write usually means the server keeps no stickers at all (no sticker_file) or this client may
// not write; every later write would be refused the same way, so only the first refusal is logged.
void noteRefusedWrite(const MPDClient::Outcome &outcome, const QString &sticker)
{
    static bool reported = false;
    if (!outcome.ack || reported)
        return;
    reported = true;
    qCWarning(lcStickers).noquote() << QStringLiteral(
                                           "MPD refused to store the \"%1\" sticker: %2. Play counts, "
                                           "ratings and preferred versions may not be saved "
                                           "(further refusals are not logged).")
                                           .arg(sticker, outcome.ack->message);
}

// The files of the other versions of a track: every track of the albums with the version key, except the
// chosen file, in album and track order. Folding every title of a large library takes a while, so this
// runs on the thread pool.
QStringList otherVersions(const QList<Album> &albums, const QString &key, const QString &chosen)
{
    QStringList files;
    for (const Album &album : albums) {
        for (const Track &track : album.tracks) {
            if (track.file != chosen && TrackVersions::key(track.title, track.artist) == key)
                files.append(track.file);
        }
    }
    return files;
}

// The length of the playing song: its own, and MPD's status only for a song that gives none (a stream).
double countedLength(const NowPlaying &nowPlaying)
{
    const double own = nowPlaying.songDuration();
    return own > 0 ? own : nowPlaying.duration();
}

// Whether the playing song's play, under way when a server is first read, was counted by an earlier run of
// the program. Later songs began in this run, which counts them as it sees them.
bool countedBeforeThisRun(const NowPlaying &nowPlaying, const QString &file,
                          const std::function<bool(const QString &)> &onServer,
                          const QList<PendingPlayCounts::Play> &pending)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addMSecs(-qint64(nowPlaying.elapsed() * 1000));
    return CountedPlays::countedByAnEarlierRun(file, onServer, start, pending);
}

QString lastPathComponent(const QString &file)
{
    return file.section(QLatin1Char('/'), -1);
}

// The deepest folder that holds every track's file; empty when that is the top of the music folder.
QString sharedFolder(const QList<Track> &tracks)
{
    if (tracks.isEmpty())
        return {};
    QStringList shared = tracks.first().file.text().split(QLatin1Char('/'));
    shared.removeLast();
    for (const Track &track : tracks) {
        const QStringList parts = track.file.text().split(QLatin1Char('/'));
        qsizetype same = 0;
        while (same < shared.size() && same + 1 < parts.size() && parts[same] == shared[same])
            ++same;
        shared.resize(same);
    }
    return shared.join(QLatin1Char('/'));
}

// A stored rating into the track; another client may have stored any number, which reads as the nearest
// rating there is. Nothing stored, or not a number: the track keeps its own.
void applyRating(Track &track, const QString &stored)
{
    if (const std::optional<qint64> rating = Text::toInt64(stored))
        track.rating = std::clamp<qint64>(*rating, 0, kHighestRating);
}

// Every file with a count of at least 1, joined with its library track, most played first (files with
// equal counts in file order).
QList<PlayStatistics::PlayStats> joinPlayStats(const QMap<QString, QString> &counts,
                                               const QMap<QString, QString> &lastPlayed,
                                               const QList<Album> &albums)
{
    QHash<QString, const Track *> library;
    for (const Album &album : albums) {
        for (const Track &track : album.tracks)
            library.insert(track.file, &track);
    }

    QList<PlayStatistics::PlayStats> stats;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const std::optional<qint64> count = Text::toInt64(it.value());
        if (!count || *count < 1)
            continue;
        PlayStatistics::PlayStats song;
        song.file = it.key();
        song.playCount = *count;
        if (const Track *track = library.value(song.file)) {
            song.title = track->title;
            song.artist = track->artist;
            song.album = track->album;
        } else {
            song.title = lastPathComponent(song.file);
        }
        if (const std::optional<qint64> seconds = Text::toInt64(lastPlayed.value(song.file))) {
            const QDateTime when = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
            if (when.isValid())
                song.lastPlayed = when;
        }
        stats.append(std::move(song));
    }
    std::stable_sort(stats.begin(), stats.end(),
                     [](const PlayStatistics::PlayStats &a, const PlayStatistics::PlayStats &b) {
                         return a.playCount > b.playCount;
                     });
    return stats;
}

} // namespace

struct PlayStatistics::PendingCounts {
    QList<PendingPlayCounts::Play> plays; // as on disk
    // The plays a former run left pending: their history lines are looked for before their counts are sent.
    QList<PlayHistory::Entry> unchecked;
    bool sending = false;
    // Plays being kept whose history lines are not written yet: no count is sent meanwhile.
    int recording = 0;
    // The file is read off the GUI thread; until then nothing is counted, and these run once it is read.
    bool loaded = false;
    std::vector<std::function<void()>> whenLoaded;
    // How often MPD failed the commands of a pending play while it answered others (by the play's line).
    QHash<QByteArray, int> failures;
    // The play watched for counting on each server (PlayerStates::serverOf): one per process, whichever
    // window's poll counts it.
    struct Watch {
        QString file;        // the file whose play is watched
        bool marked = false; // its play has been counted
    };
    QHash<QString, Watch> watched;
};

namespace {

// The file of pending plays is read and written on a thread of its own, one job after the other in the
// order asked: a large file never holds the GUI thread, and no write overtakes another.
Q_GLOBAL_STATIC(QThreadPool, thePendingPool)

void drainPendingPool()
{
    if (thePendingPool.exists())
        thePendingPool->waitForDone();
}

QThreadPool *pendingPool()
{
    static const bool made = [] {
        thePendingPool->setMaxThreadCount(1);
        qAddPostRoutine(drainPendingPool);
        return true;
    }();
    Q_UNUSED(made);
    return thePendingPool();
}

// The pending plays as they are now, on disk once this finishes. Writes asked for while an earlier one waits
// are made as one, with the plays of the last.
struct PendingWrites {
    QMutex mutex;
    QList<PendingPlayCounts::Play> latest;
    quint64 asked = 0;
    quint64 written = 0;
};

QCoro::Task<> store(QList<PendingPlayCounts::Play> plays)
{
    static PendingWrites writes;
    quint64 mine = 0;
    {
        const QMutexLocker lock(&writes.mutex);
        writes.latest = std::move(plays);
        mine = ++writes.asked;
    }
    QFuture<void> writing = QtConcurrent::run(pendingPool(), [mine] {
        QList<PendingPlayCounts::Play> latest;
        quint64 asked = 0;
        {
            const QMutexLocker lock(&writes.mutex);
            if (writes.written >= mine)
                return; // a write of later plays came first
            // Taken, not shared: once written, the plays are the GUI thread's alone again, so that changing
            // them copies nothing.
            latest = std::exchange(writes.latest, {});
            asked = writes.asked;
        }
        PendingPlayCounts::save(latest);
        const QMutexLocker lock(&writes.mutex);
        writes.written = std::max(writes.written, asked);
    });
    co_await writing;
}

// Writes the lines of the plays that a program stopped before writing them left out of the history.
void writeMissingLines(const QList<PlayHistory::Entry> &plays)
{
    const QList<PlayHistory::Entry> history = PlayHistory::loadAll();
    for (const PlayHistory::Entry &play : plays) {
        // A pending play's line, when written, is among the last ones.
        if (std::find(history.crbegin(), history.crend(), play) == history.crend())
            PlayHistory::append(play);
    }
}

using ServerMatch = std::function<bool(const QString &)>;

// A play goes to the server it was played on; one kept without its server goes to the first that answers.
bool playedOn(const PendingPlayCounts::Play &play, const ServerMatch &server)
{
    return play.server.isEmpty() || server(play.server);
}

// The oldest pending play of the client's server from `from` on; none when it has none.
std::optional<qsizetype> oldestOn(const QList<PendingPlayCounts::Play> &plays, const ServerMatch &server,
                                  qsizetype from = 0)
{
    for (qsizetype index = from; index < plays.size(); ++index) {
        if (playedOn(plays.at(index), server))
            return index;
    }
    return std::nullopt;
}

// How often MPD may fail the commands of one pending play, while it answers others, before the play is given
// up: a file name it cannot take (one longer than its lines) closes the connection every time.
constexpr int kMostFailures = 5;

enum class Sent {
    Counted, // MPD holds the count, or never can (it refuses to store it)
    Failed,  // MPD failed the play's own command and answers others
    Away,    // MPD cannot be reached: every play waits
};

// Whether a failed command was the play's own fault: MPD answers a command of nothing.
QCoro::Task<Sent> failureOf(const MPDClient::Outcome &outcome, MPDClient mpd)
{
    using Kind = MPDClient::Failure::Kind;
    if (outcome.failure->kind == Kind::InvalidCommand)
        co_return Sent::Failed;
    if (outcome.failure->kind == Kind::Unreachable)
        co_return Sent::Away;
    const MPDClient::Reply ping = co_await mpd.send(QStringLiteral("ping"));
    co_return ping.failed() ? Sent::Away : Sent::Failed;
}

// Brings the count of the pending play at `index` to MPD. Only the sender removes plays, so the play stays
// at its index meanwhile.
QCoro::Task<Sent> countOne(std::shared_ptr<PlayStatistics::PendingCounts> pending, qsizetype index,
                           MPDClient mpd)
{
    const PendingPlayCounts::Play play = pending->plays.at(index);
    const auto read = co_await mpd.getSticker(play.file, kPlayCount);
    // An unknown stored count is never written over. MPD's "no such sticker" is a refusal: a count of 0, and
    // so is a count below 0 that another client stored.
    if (read.failed())
        co_return co_await failureOf(read, mpd);
    const qint64 held = read.value ? std::max<qint64>(0, Text::toInt64(*read.value).value_or(0)) : 0;
    if (play.target && held >= *play.target)
        co_return Sent::Counted; // an earlier write of this count reached MPD
    const qint64 target = held == std::numeric_limits<qint64>::max() ? held : held + 1;
    pending->plays[index].target = target;
    co_await store(pending->plays);
    const MPDClient::Reply written = co_await mpd.setSticker(play.file, kPlayCount, QString::number(target));
    noteRefusedWrite(written, kPlayCount);
    // A refusal (no sticker database) is final: the count is as stored as it can be.
    if (written.failed())
        co_return co_await failureOf(written, mpd);
    co_return Sent::Counted;
}

QByteArray failureKey(const PendingPlayCounts::Play &play)
{
    return PlayHistory::lineOf(play.entry) + '\t' + play.file.toUtf8() + '\t' + play.server.toUtf8();
}

// Counts a failure of the play's commands; true when the play is given up, which is logged.
bool givenUp(PlayStatistics::PendingCounts &pending, const PendingPlayCounts::Play &play)
{
    const QByteArray key = failureKey(play);
    if (++pending.failures[key] < kMostFailures)
        return false;
    pending.failures.remove(key);
    qCWarning(lcStickers).noquote() << QStringLiteral(
                                           "A play of \"%1\" is not counted: MPD failed its commands %2 "
                                           "times while it answered others")
                                           .arg(play.file.left(200))
                                           .arg(kMostFailures);
    return true;
}

// Counts the pending plays of the client's server, oldest first, until MPD cannot be reached, and sets each
// counted song's "last_played" to the time of its play; the plays of other servers wait for theirs. A play
// whose own commands MPD fails is passed over, and given up after a few tries, so that it never holds back
// the plays after it. Needs nothing of the statistics object, so it finishes what it started after that is
// gone.
QCoro::Task<> sendPendingCounts(std::shared_ptr<PlayStatistics::PendingCounts> pending, MPDClient mpd,
                                ServerMatch match)
{
    // Many plays kept for a server far away share its text: each text is matched once in a round, and the
    // text of the play before is compared first.
    struct Known {
        QHash<QString, bool> matches;
        QString last;
        bool lastMatches = false;
    };
    const ServerMatch server = [match = std::move(match),
                                known = std::make_shared<Known>()](const QString &text) {
        if (text == known->last)
            return known->lastMatches;
        const auto found = known->matches.constFind(text);
        known->last = text;
        known->lastMatches =
            found != known->matches.cend() ? *found : *known->matches.insert(text, match(text));
        return known->lastMatches;
    };
    pending->sending = true;
    if (!pending->unchecked.isEmpty()) {
        // Reading the whole history takes a while: done on the pool.
        QFuture<void> writing =
            QtConcurrent::run(workPool(), &writeMissingLines, std::exchange(pending->unchecked, {}));
        co_await writing;
    }
    qsizetype from = 0; // the plays before it were passed over in this round
    while (const std::optional<qsizetype> index = oldestOn(pending->plays, server, from)) {
        // A play being kept is counted once its line is written, by the one who keeps it.
        if (pending->recording > 0)
            break;
        const Sent sent = co_await countOne(pending, *index, mpd);
        if (sent == Sent::Away)
            break;
        if (sent == Sent::Failed && !givenUp(*pending, pending->plays.at(*index))) {
            from = *index + 1;
            continue;
        }
        const PendingPlayCounts::Play play = pending->plays.takeAt(*index);
        pending->failures.remove(failureKey(play));
        co_await store(pending->plays);
        if (sent == Sent::Failed)
            continue;
        const QString lastPlayed = QString::number(play.entry.timestamp.toSecsSinceEpoch());
        const MPDClient::Reply stamped = co_await mpd.setSticker(play.file, kLastPlayed, lastPlayed);
        noteRefusedWrite(stamped, kLastPlayed);
    }
    pending->sending = false;
}

// Returns once the file of pending plays has been read.
QCoro::Task<> untilLoaded(std::shared_ptr<PlayStatistics::PendingCounts> pending)
{
    if (pending->loaded)
        co_return;
    auto read = std::make_shared<QPromise<void>>();
    read->start();
    QFuture<void> done = read->future();
    pending->whenLoaded.push_back([read] { read->finish(); });
    co_await done;
}

// Reads the file of pending plays off the GUI thread, then runs what waited for it.
QCoro::Task<> loadPending(std::shared_ptr<PlayStatistics::PendingCounts> pending)
{
    // Handed over whole, so that the GUI thread neither copies nor frees what a large file holds.
    struct Read {
        QList<PendingPlayCounts::Play> plays;
        QList<PlayHistory::Entry> lines;
    };
    auto read = std::make_shared<Read>();
    QFuture<void> reading = QtConcurrent::run(pendingPool(), [read] {
        read->plays = PendingPlayCounts::load();
        read->lines.reserve(read->plays.size());
        for (const PendingPlayCounts::Play &play : std::as_const(read->plays))
            read->lines.append(play.entry);
    });
    co_await reading;
    pending->plays = std::move(read->plays);
    pending->unchecked = std::move(read->lines);
    pending->loaded = true;
    for (const std::function<void()> &next : std::exchange(pending->whenLoaded, {}))
        next();
}

} // namespace

// The pending plays of the program: every player state (one per window) shares them, so that each play is
// counted once (PlayerStates keeps them).
std::shared_ptr<PlayStatistics::PendingCounts> PlayStatistics::readPendingCounts()
{
    auto pending = std::make_shared<PlayStatistics::PendingCounts>();
    loadPending(pending);
    return pending;
}

PlayStatistics::PlayStatistics(PlayerConnection &connection, const NowPlaying &nowPlaying,
                               LibraryStore &library, PlayerStates &program)
    : m_connection(connection), m_nowPlaying(nowPlaying), m_library(library), m_program(program),
      m_pending(program.pendingPlays())
{
}

// One server however its address is spelled; while the client's name is being looked up, only the same
// spelling is known to be its server.
std::function<bool(const QString &)> PlayStatistics::serverMatch(const MPDClient &mpd) const
{
    const std::optional<QString> own = m_program.serverOf(mpd);
    if (!own)
        return [spelled = mpd.server()](const QString &server) { return server == spelled; };
    return [program = QPointer<PlayerStates>(&m_program), own = *own](const QString &server) {
        return program && program->serverOfText(server) == own;
    };
}

void PlayStatistics::followPlayCount(const QString &file)
{
    const MPDClient mpd = m_connection.client();
    const std::optional<QString> server = m_program.serverOf(mpd);
    // A server whose name is being looked up may be one that another player state counts on.
    if (!server)
        return;
    // The plays an earlier run left are read first: they tell whether the playing song was counted.
    if (!m_pending->loaded) {
        if (!std::exchange(m_waitingForPending, true)) {
            m_pending->whenLoaded.push_back([self = QPointer<PlayStatistics>(this)] {
                if (!self)
                    return;
                self->m_waitingForPending = false;
                self->followPlayCount(self->m_nowPlaying.currentFile());
            });
        }
        return;
    }
    if (!m_pending->plays.isEmpty() && !m_pending->sending && m_pending->recording == 0)
        sendPendingCounts(m_pending, mpd, serverMatch(mpd));
    if (file.isEmpty())
        return;
    PendingCounts::Watch &watch = m_pending->watched[*server];
    if (file != watch.file)
        watch = {file, watch.file.isEmpty() &&
                           countedBeforeThisRun(m_nowPlaying, file, serverMatch(mpd), m_pending->plays)};
    const double duration = countedLength(m_nowPlaying);
    if (!watch.marked && duration > 0 && m_nowPlaying.elapsed() > duration * 0.5 &&
        m_nowPlaying.state() == kPlay) {
        watch.marked = true;
        recordPlay(file);
    }
}

QCoro::Task<> PlayStatistics::recordPlay(QString file)
{
    // The tick starts this task inside the block that counted the play, and a task runs up to its first
    // wait at once: what is read here is the counted song, whatever plays by the time MPD has answered.
    const PlayHistory::Entry play =
        PlayHistory::entryNow(file, m_nowPlaying.currentArtist(), m_nowPlaying.currentAlbum(),
                              m_nowPlaying.currentTitle(), countedLength(m_nowPlaying));
    const MPDClient mpd = m_connection.client();

    // A line the history does not take (a file name longer than any file system holds) is not written, and
    // a count never goes to MPD without its line.
    if (PlayHistory::lineOf(play).size() > PlayHistory::kLongestLine) {
        PlayHistory::append(play);
        co_return;
    }
    const std::shared_ptr<PendingCounts> pending = m_pending;
    const ServerMatch match = serverMatch(mpd);
    co_await untilLoaded(pending);
    CountedPlays::countedHere(play);
    // Pending first, then the line: a program stopped in between leaves the play pending, and the next run
    // writes its line before its count.
    pending->plays.append({play, file, std::nullopt, mpd.server()});
    ++pending->recording;
    co_await store(pending->plays);
    PlayHistory::append(play);
    --pending->recording;
    // A count already on its way takes this one after it.
    if (!pending->sending && pending->recording == 0)
        co_await sendPendingCounts(pending, mpd, match);
}

QCoro::Task<> PlayStatistics::setRating(Track track, qint64 rating)
{
    QPointer<PlayStatistics> self(this);
    const MPDClient mpd = m_connection.client();
    rating = std::clamp<qint64>(rating, 0, kHighestRating);
    noteRefusedWrite(co_await mpd.setSticker(track.file, kRating, QString::number(rating)), kRating);
    if (!self)
        co_return;

    const QList<Album> albums = m_library.albums();
    for (qsizetype index = 0; index < albums.size(); ++index) {
        const QList<Track> &tracks = albums.at(index).tracks;
        const auto rated = std::find_if(tracks.cbegin(), tracks.cend(),
                                        [&](const Track &candidate) { return candidate.file == track.file; });
        if (rated == tracks.cend())
            continue;
        Album album = albums.at(index);
        album.tracks[rated - tracks.cbegin()].rating = rating;
        m_library.setAlbumAt(index, album);
        co_return;
    }
}

QCoro::Task<Album> PlayStatistics::loadRatings(Album album)
{
    const MPDClient mpd = m_connection.client();
    const QString folder = sharedFolder(album.tracks);
    if (!folder.isEmpty()) {
        const auto found = co_await mpd.findSticker(kRating, folder);
        // MPD refuses a folder it does not know (a cue sheet's tracks, say): then each file is asked.
        if (!found.refused()) {
            for (Track &track : album.tracks)
                applyRating(track, found.value.value(track.file));
            co_return album;
        }
    }
    for (Track &track : album.tracks) {
        const auto stored = co_await mpd.getSticker(track.file, kRating);
        applyRating(track, stored.value.value_or(QString()));
    }
    co_return album;
}

QCoro::Task<> PlayStatistics::setPreferredVersion(QString file, QString title, QString artist)
{
    QPointer<PlayStatistics> self(this);
    const MPDClient mpd = m_connection.client();
    noteRefusedWrite(co_await mpd.setSticker(file, kPreferred, QStringLiteral("1")), kPreferred);
    if (!self)
        co_return;

    const QString key = TrackVersions::key(title, artist);
    const QList<Album> albums = m_library.albums();
    QFuture<QStringList> finding = QtConcurrent::run(workPool(), &otherVersions, albums, key, file);
    const QStringList others = co_await finding;
    // MPD refuses to delete a sticker a file does not have; that refusal means there was nothing to do.
    for (const QString &other : others) {
        if (!self)
            co_return;
        co_await mpd.send(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(other) +
                          QLatin1Char(' ') + MPDClient::quoteArgument(kPreferred));
    }
}

QCoro::Task<> PlayStatistics::preferFile(QString file)
{
    QPointer<PlayStatistics> self(this);
    const QList<Album> albums = m_library.albums();
    for (const Album &album : albums) {
        for (const Track &track : album.tracks) {
            if (track.file != file)
                continue;
            const QString title = track.title;
            const QString artist = track.artist;
            co_await setPreferredVersion(file, title, artist);
            if (self)
                co_await self->m_library.loadPreferredStickers();
            co_return;
        }
    }
}

QCoro::Task<QList<PlayStatistics::PlayStats>> PlayStatistics::loadPlayStats()
{
    QPointer<PlayStatistics> self(this);
    const MPDClient mpd = m_connection.client();
    const auto counts = co_await mpd.findSticker(kPlayCount);
    if (!self || counts.failed())
        co_return {};
    const auto lastPlayed = co_await mpd.findSticker(kLastPlayed);
    if (!self)
        co_return {};
    // Joining tens of thousands of counts with a large library would stall the window: done on the pool.
    QFuture<QList<PlayStatistics::PlayStats>> joining =
        QtConcurrent::run(workPool(), &joinPlayStats, counts.value, lastPlayed.value, m_library.albums());
    QList<PlayStatistics::PlayStats> stats = co_await joining;
    co_return stats;
}

QCoro::Task<QHash<QString, qint64>> PlayStatistics::loadAllPlayCounts()
{
    const MPDClient mpd = m_connection.client();
    const auto counts = co_await mpd.findSticker(kPlayCount);
    QHash<QString, qint64> playCounts;
    for (auto it = counts.value.cbegin(); it != counts.value.cend(); ++it) {
        if (const std::optional<qint64> count = Text::toInt64(it.value()))
            playCounts.insert(it.key(), *count);
    }
    co_return playCounts;
}
