#pragma once

#include "audio/SampleRateMatcher.h"
#include "core/Album.h"
#include "core/GenreLookup.h"
#include "core/LibraryReader.h"
#include "core/MPDClient.h"
#include "core/MPDRecord.h"
#include "core/RadioEngine.h"
#include "core/Track.h"
#include "core/TrackVersions.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerPoll.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LibraryFreshness;
class LibraryTitleIndex;
class NowPlayingPublisher;
class PlayStatistics;
class LibraryStore;
class PlayerRadio;

// Progress of the background genre pass of a library load: albums handled and albums to handle.
struct GenreEnrichProgress {
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const GenreEnrichProgress &) const = default;
};

// The observable player state of one main window: what MPD plays, the queue, the library, the outputs,
// whether MPD answers, and the bookkeeping of the features built on it (radio, play counting, analysis
// of the playing file, sample-rate matching, preferred versions, the version index).
//
// It holds the published fields and the queue commands; the work behind them is done by objects it owns,
// each keeping its own bookkeeping: PlayerPoll (the tick), LibraryStore (loading and the genre pass),
// PlayStatistics (plays, ratings, preferred versions), PlayerRadio, NowPlayingPublisher (the desktop's
// media controls), PlayerAnalysis (DR and waveform) and SampleRateMatcher. They write the fields only
// through the writers below.
//
// Every MPD command of the main window and the now-playing views goes through its one MPDClient.
// While polling runs (start() to stop()), a tick every second (refresh) mirrors MPD's "status" and
// "currentsong" (read in one command list) and, when the queue version changed, the queue (in windows
// when it is long) into the fields, and re-reads the outputs on the 1st, 11th, 21st … successful refresh.
//
// Contract:
// - Lives on the GUI thread; every field is written there. Each field has a change signal that is
//   emitted only when its value really changes, so the once-a-second change of `elapsed` redraws only
//   what shows the position.
// - Refreshes never overlap. A timer tick that finds a refresh still running is skipped; a refresh asked
//   for by a command while one runs makes the running one read MPD once more before it ends, and the
//   caller resumes when that reading has been published. A step of the tick itself (sample-rate
//   matching, radio, now-playing) that asks for a refresh gets that extra reading without waiting for it.
// - Operations are QCoro tasks that never throw and report nothing: MPD refusals and connection failures
//   of commands are ignored, and the following refresh shows MPD's actual state. A task may be dropped
//   by its caller; it runs to its end by itself. Work still running when the object is destroyed stops
//   at its next step and writes nothing.
// - A failed poll sets `connected` false and `error` to "Sin conexion a MPD"; a refused password or
//   permission on "status" sets `connected` false with an error that says what MPD refused. The next
//   successful poll clears both. A failed poll also clears what only a reachable MPD can tell (the
//   song, its position, format and bitrate, the play state, which becomes "stop"), so nothing looks as
//   if it still played; the next successful poll reads all of it, the queue included, anew.
// - The library follows MPD's database (LibraryFreshness): loaded when MPD first answers, re-read when
//   MPD's database changed.
class PlayerViewModel : public QObject, public PlayerAnalysis::PlayerState {
    Q_OBJECT
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentTitleChanged)
    Q_PROPERTY(QString currentArtist READ currentArtist NOTIFY currentArtistChanged)
    Q_PROPERTY(QString currentAlbum READ currentAlbum NOTIFY currentAlbumChanged)
    Q_PROPERTY(QString currentFile READ currentFile NOTIFY currentFileChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<Track> playlist READ playlist NOTIFY playlistChanged)
    Q_PROPERTY(QList<Album> albums READ albums NOTIFY albumsChanged)
    Q_PROPERTY(bool libraryLoading READ libraryLoading NOTIFY libraryLoadingChanged)
    Q_PROPERTY(bool libraryLoaded READ libraryLoaded NOTIFY libraryLoadedChanged)
    Q_PROPERTY(std::optional<qint64> currentPos READ currentPos NOTIFY currentPosChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString audioFormat READ audioFormat NOTIFY audioFormatChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString bitrate READ bitrate NOTIFY bitrateChanged)
    Q_PROPERTY(std::optional<qint64> currentTrackDR READ currentTrackDR NOTIFY currentTrackDRChanged)
    Q_PROPERTY(QList<float> waveformPeaks READ waveformPeaks NOTIFY waveformPeaksChanged)
    Q_PROPERTY(QString waveformFile READ waveformFile NOTIFY waveformFileChanged)
    Q_PROPERTY(QList<MPDClient::AudioOutput> audioOutputs READ audioOutputs NOTIFY audioOutputsChanged)
    Q_PROPERTY(bool radioEnabled READ radioEnabled NOTIFY radioEnabledChanged)
    Q_PROPERTY(
        std::optional<RadioEngine::SeedContext> radioContext READ radioContext NOTIFY radioContextChanged)
    Q_PROPERTY(bool sampleRateMatched READ sampleRateMatched NOTIFY sampleRateMatchedChanged)
    Q_PROPERTY(double matchedSampleRate READ matchedSampleRate NOTIFY matchedSampleRateChanged)
    Q_PROPERTY(QString matchedDeviceName READ matchedDeviceName NOTIFY matchedDeviceNameChanged)
    Q_PROPERTY(
        GenreEnrichProgress genreEnrichProgress READ genreEnrichProgress NOTIFY genreEnrichProgressChanged)
    Q_PROPERTY(bool genreEnrichRunning READ genreEnrichRunning NOTIFY genreEnrichRunningChanged)
    Q_PROPERTY(qint64 dr14CacheCount READ dr14CacheCount NOTIFY dr14CacheCountChanged)
    Q_PROPERTY(qint64 waveformCacheCount READ waveformCacheCount NOTIFY waveformCacheCountChanged)
    Q_PROPERTY(QSet<QString> preferredFiles READ preferredFiles NOTIFY preferredFilesChanged)
    Q_PROPERTY(VersionIndex versionIndex READ versionIndex NOTIFY versionIndexChanged)

public:
    // The error text of a poll that could not reach MPD.
    static QString noConnectionText() { return QStringLiteral("Sin conexion a MPD"); }

    // Makes the client from AppSettings' host and port, with the settings' password asked for at every
    // command, and starts listening for "mpdDatabaseRebuilt".
    // Polling starts with start().
    explicit PlayerViewModel(QObject *parent = nullptr);
    ~PlayerViewModel() override;

    // The player state of the main window that appeared last; empty when none. Never keeps it alive.
    static PlayerViewModel *current();
    static void setCurrent(PlayerViewModel *model);

    // --- lifecycle (GUI thread, returns at once) ---

    // Starts polling: a refresh every tick interval, and at once the outputs, one refresh and, while the
    // library is empty, a library load.
    void start();
    // Stops polling (the window closed). Refreshes already running finish.
    void stop();
    // Makes a new client from the current settings and reads everything anew (after the first-run setup).
    void reconnect();
    bool isPolling() const { return m_poll->isPolling(); }

    // One second; tests shorten it. Takes effect at the next start().
    void setTickInterval(std::chrono::milliseconds interval) { m_poll->setTickInterval(interval); }

    // --- polling ---

    // One tick: reads MPD's state and publishes it (see the class comment on overlapping refreshes).
    QCoro::Task<> refresh();
    // Reads MPD's outputs into audioOutputs; a failed read keeps the list last read.
    QCoro::Task<> refreshOutputs();
    // Reads MPD's queue into playlist; a failed read keeps the queue last read.
    QCoro::Task<> refreshPlaylist();

    // --- playback and queue commands ---

    // Pauses while playing; otherwise starts ("play") a stopped, non-empty queue or resumes ("pause 0").
    QCoro::Task<> togglePlayPause();
    // Starts a stopped, non-empty queue or resumes a paused one; a playing song goes on playing.
    QCoro::Task<> play();
    // Pauses; a paused or stopped player stays as it is.
    QCoro::Task<> pause();
    // Stops playback and switches radio off; a queue stopped by the user is never taken over by radio.
    QCoro::Task<> stopPlayback();
    // Seeks the current song to whole seconds (toward zero), held within 0 … duration. A position that
    // is not a finite number is ignored.
    QCoro::Task<> seek(double position);
    QCoro::Task<> next();
    QCoro::Task<> prev();
    // Plays the queue entry at a 0-based position.
    QCoro::Task<> playTrack(qint64 pos);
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

    // --- operations of the features built on the player state ---

    // --- the library ---

    // The error text of a library load that failed.
    static QString libraryErrorText() { return QStringLiteral("Error cargando biblioteca"); }

    // Has MPD rescan its music folder and waits for the rescan to finish; then reads the library, a page
    // of songs at a time, into albums, the queue into playlist, builds the version index and reads the
    // preferred versions, all published together; starts the genre pass and polls once.
    // When MPD cannot be reached, fails or refuses the listing, error becomes libraryErrorText() and
    // nothing else changes; the poll that follows clears it again when MPD answers.
    QCoro::Task<> loadLibrary();
    // A load runs (loadLibrary, or a re-read after MPD's database changed).
    bool libraryLoading() const { return m_libraryLoading; }
    // Some load has read the library (possibly empty) since this player state was made.
    bool libraryLoaded() const { return m_libraryLoaded; }
    // Rescans one path (relative to MPD's music folder), waits for the rescan, and re-reads the whole
    // library into albums and the version index. Reads neither queue nor stickers, starts no genre pass;
    // a failure changes nothing and reports nothing.
    QCoro::Task<> updateDB(QString path);
    // Reads which files carry the "preferred" sticker into preferredFiles; a failed read keeps the set.
    QCoro::Task<> loadPreferredStickers();
    // Rebuilds versionIndex from albums.
    void buildVersionIndex();
    // The version key of a track (see TrackVersions::key).
    static QString normalizeTrackTitle(const QString &title, const QString &artist);
    // How many other tracks of the library are versions of this one; 0 when none or unknown.
    qint64 versionCount(const Track &track) const;
    // The library's tracks by track-title key, for finding the other versions of a track without walking
    // the library (see TrackVersions::TitleIndex). Rebuilt on the thread pool after each change of albums,
    // so until titleIndexChanged it may still index the previous albums (it says which it indexes); a
    // change of one album's analysis values (albumChanged) re-points it at once.
    std::shared_ptr<const TrackVersions::TitleIndex> titleIndex() const;
    // The album that is playing: the first album that holds currentFile, else the first whose title and
    // artist equal currentAlbum and currentArtist, else the first whose title equals currentAlbum.
    std::optional<Album> currentPlayingAlbum() const;

    // Where the genre pass finds extra genres; GenreEnricher::lookup() unless set.
    void setGenreLookup(std::shared_ptr<GenreLookup> lookup);
    // The pause after each web look-up of the genre pass: one second, which keeps the pass to about one
    // look-up a second; tests shorten it.
    void setGenreLookupPause(std::chrono::milliseconds pause);
    // How long a load waits for MPD's rescan, and how often it looks; tests shorten it.
    void setUpdateWait(LibraryReader::UpdateWait wait);
    // Counts one play of the current song's file (the tick calls it once per play past half the length):
    // adds one to its "play_count", sets its "last_played" and appends a line to the play history with
    // the current artist, album, title and duration as they are at the call.
    QCoro::Task<> recordPlay(QString file);
    // Measures the DR of the tracks of albums[albumIdx] that have none, then the album's DR.
    QCoro::Task<> scanDR14ForAlbum(int albumIdx);

    // --- radio ---

    // Seeds radio with the album, replaces the queue with the album's tracks, plays it and appends radio
    // tracks.
    QCoro::Task<> startRadio(Album from);
    // Seeds radio with the last five queued tracks, or with the playing album when the queue is empty
    // (keeping the old seed when neither gives one), and appends radio tracks; the queue stays. Does
    // nothing when there is no seed at all.
    QCoro::Task<> startRadioFromCurrent();
    // Radio off; playback and the queue are left as they are.
    void stopRadio();
    // The random source of radio generations; tests make it repeatable.
    void setRadioRandom(const QRandomGenerator &random);
    // The number of tracks of each radio generation.
    static constexpr qsizetype radioTrackCount() { return 20; }

    // A queue operation that adds songs and then starts playback holds one of these from before its
    // first change to the queue until after its "play": meanwhile MPD stands stopped with a queue that
    // has not run out, and the poll must not take that for the end of the queue.
    class QueueFill {
    public:
        explicit QueueFill(PlayerViewModel *model);
        ~QueueFill();
        QueueFill(const QueueFill &) = delete;
        QueueFill &operator=(const QueueFill &) = delete;

    private:
        QPointer<PlayerPoll> m_poll;
    };

    // --- plays, ratings and preferred versions ---
    //
    // Kept as MPD song stickers on the song's file (as MPD reports it in "file:" lines), so every client
    // of the server shares them: "play_count" (counted plays, decimal), "last_played" (seconds since 1970,
    // UTC, decimal), "rating" ("0" to "5") and "preferred" ("1" on the preferred version of a track, no
    // sticker on the others). A value that is not a decimal integer counts as absent. A write that MPD
    // refuses (no sticker database, no permission) is logged the first time in a run; otherwise failures
    // read as no data, and nothing here changes `error` or `connected`.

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

    // Stores the rating, held within 0 … 5, and sets it on the first track of albums with that file,
    // also when MPD refused the write.
    QCoro::Task<> setRating(Track track, qint64 rating);
    // The album with each track's "rating" sticker read into its rating; a track without a readable rating
    // keeps its own. The ratings of the folder that holds all the album's files are read in one exchange
    // and only the album's own files take theirs; tracks at the top of the music folder, or in a folder MPD
    // refuses to search, are read one exchange per track. albums is not touched.
    QCoro::Task<Album> loadRatings(Album album);
    // Marks the file as the preferred version of its track and removes the mark from every other version
    // of it in albums (same version key of title and artist). preferredFiles follows with the next
    // loadPreferredStickers().
    QCoro::Task<> setPreferredVersion(QString file, QString title, QString artist);
    // Every song played at least once, most played first; empty when the counts cannot be read.
    QCoro::Task<QList<PlayStats>> loadPlayStats();
    // Every song's "play_count" that is a number (0 and below included); empty when it cannot be read.
    QCoro::Task<QHash<QString, qint64>> loadAllPlayCounts();

    // --- fields ---

    QString currentTitle() const { return m_currentTitle; }
    QString currentArtist() const { return m_currentArtist; }
    QString currentAlbum() const { return m_currentAlbum; }
    QString currentFile() const { return m_currentFile; }
    QString state() const { return m_state; }
    QList<Track> playlist() const { return m_playlist; }
    QList<Album> albums() const override { return m_albums; }
    std::optional<qint64> currentPos() const { return m_currentPos; }
    bool connected() const { return m_connected; }
    std::optional<QString> error() const { return m_error; }
    // What went wrong when songs were last added to the queue (playAlbum, enqueueAlbum, enqueueFiles,
    // enqueueAndPlayAll, enqueueAndPlay): how many did not go in and why; none when every song went in.
    // It stays until the next such request, which sets or clears it again; polls leave it alone.
    std::optional<QString> queueError() const { return m_queueError; }
    QString audioFormat() const { return m_audioFormat; }
    double elapsed() const { return m_elapsed; }
    double duration() const { return m_duration; }
    QString bitrate() const { return m_bitrate; }
    std::optional<qint64> currentTrackDR() const { return m_currentTrackDR; }
    QList<float> waveformPeaks() const { return m_waveformPeaks; }
    QString waveformFile() const override { return m_waveformFile; }
    QList<MPDClient::AudioOutput> audioOutputs() const { return m_audioOutputs; }
    bool radioEnabled() const { return m_radioEnabled; }
    std::optional<RadioEngine::SeedContext> radioContext() const { return m_radioContext; }
    bool sampleRateMatched() const { return m_sampleRate.sampleRateMatched(); }
    double matchedSampleRate() const { return m_sampleRate.matchedSampleRate(); }
    QString matchedDeviceName() const { return m_sampleRate.matchedDeviceName(); }
    GenreEnrichProgress genreEnrichProgress() const { return m_genreEnrichProgress; }
    bool genreEnrichRunning() const { return m_genreEnrichRunning; }
    qint64 dr14CacheCount() const { return m_dr14CacheCount; }
    qint64 waveformCacheCount() const { return m_waveformCacheCount; }
    QSet<QString> preferredFiles() const { return m_preferredFiles; }
    VersionIndex versionIndex() const { return m_versionIndex; }

    // The client every MPD command of this player state goes through.
    MPDClient mpd() const { return m_mpd; }
    // The user stopped playback; while set, MPD's stopped state does not start radio.
    bool userStopped() const { return m_poll->userStopped(); }
    // The queue length MPD reported at the last poll, 0 before the first: how the queue is best read.
    qint64 queueLengthSeen() const { return m_poll->queueLengthSeen(); }

    // Writers for the features that fill these fields (library load, plays, radio, analysis).
    // GUI thread only.
    void setPlaylist(const QList<Track> &playlist);
    void setAlbums(const QList<Album> &albums) override;
    // Replaces albums[index] by a value of the same album (same id, tracks, files and texts) that differs
    // only in analysis values: its tracks' DR and ratings, its DR. The library changes in place and
    // albumChanged(index) is emitted instead of albumsChanged, so listeners update that album alone (a DR
    // scan delivers one value at a time). An index out of range or an equal value changes nothing.
    void setAlbumAt(qsizetype index, const Album &album) override;
    // The one thread that copies the library ahead of the next setAlbumAt (another one frees the
    // libraries it replaced). Process-wide, never destroyed.
    static QThreadPool *libraryCopyPool();
    void setLibraryLoading(bool loading);
    void setLibraryLoaded(bool loaded);
    void setError(const std::optional<QString> &error);
    void setCurrentTrackDR(std::optional<qint64> dr) override;
    void setWaveformPeaks(const QList<float> &peaks) override;
    void setRadioEnabled(bool enabled);
    void setRadioContext(const std::optional<RadioEngine::SeedContext> &context);
    void setGenreEnrichProgress(GenreEnrichProgress progress);
    void setGenreEnrichRunning(bool running);
    void setDr14CacheCount(qint64 count);
    void setWaveformCacheCount(qint64 count);
    void setPreferredFiles(const QSet<QString> &files);
    void setVersionIndex(const VersionIndex &index);

Q_SIGNALS:
    void currentTitleChanged();
    void currentArtistChanged();
    void currentAlbumChanged();
    void currentFileChanged();
    void stateChanged();
    void playlistChanged();
    void albumsChanged();
    // albums[index] took new analysis values (see setAlbumAt); the rest of the library is unchanged.
    void albumChanged(qsizetype index);
    void libraryLoadingChanged();
    void libraryLoadedChanged();
    void currentPosChanged();
    void connectedChanged();
    void errorChanged();
    void queueErrorChanged();
    void audioFormatChanged();
    void elapsedChanged();
    void durationChanged();
    void bitrateChanged();
    void currentTrackDRChanged();
    void waveformPeaksChanged();
    void waveformFileChanged();
    void audioOutputsChanged();
    void radioEnabledChanged();
    void radioContextChanged();
    void sampleRateMatchedChanged();
    void matchedSampleRateChanged();
    void matchedDeviceNameChanged();
    void genreEnrichProgressChanged();
    void genreEnrichRunningChanged();
    void dr14CacheCountChanged();
    void waveformCacheCountChanged();
    void preferredFilesChanged();
    void versionIndexChanged();
    void titleIndexChanged();

    // A refresh (with any reading asked for while it ran) has finished, successful or not.
    void refreshFinished();

private:
    QCoro::Task<> startUp();
    QCoro::Task<> reconnectAndReload();
    // Mirrors one reading into the fields, in one go.
    void publish(const PlayerPoll::Reading &reading);
    void publishFailure(const QString &error);
    // Back to what a player state shows before it ever reached MPD, the library and the queue kept.
    void forgetLiveState();
    // The steps that follow a published reading, in order.
    QCoro::Task<> followPoll(PlayerPoll::Reading reading);

    // Sends one command whose outcome the caller does not need: refusals and failures are dropped.
    QCoro::Task<> sendIgnoringErrors(QString command);
    // Sends one such command, then reads back what it changed: the whole state or only the queue.
    enum class Reread { State, Queue };
    QCoro::Task<> sendAndReread(QString command, Reread reread);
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

    // --- steps wired by the features built on the player state ---

    // Output devices: creates the devices that sample-rate matching switches (at start).
    void ensureAggregateDevices();
    // DR of the playing file: measures a file other than the one measured last.
    void analyzeDR14(const QString &file);
    // Waveform of the playing file: fills waveformPeaks once ready, if the file is still waveformFile.
    void generateWaveform(const QString &file);
    // Visualizer feed: keeps the sample feed in step with playback.
    void updateSampleFeed(const QString &file, double elapsed, bool playing);

    // The genre pass added genres to the albums.
    void replaceAlbumsWithGenres(const QList<Album> &albums);

    // Stores a field's new value and announces it, only when it differs from the old one.
    template <typename T> void update(T &field, const T &value, void (PlayerViewModel::*changed)());

    void setCurrentTitle(const QString &title);
    void setCurrentArtist(const QString &artist);
    void setCurrentAlbum(const QString &album);
    void setCurrentFile(const QString &file);
    void setState(const QString &state);
    void setCurrentPos(std::optional<qint64> pos);
    void setConnected(bool connected);
    void setAudioFormat(const QString &format);
    void setElapsed(double elapsed);
    void setDuration(double duration);
    void setBitrate(const QString &bitrate);
    void setWaveformFile(const QString &file);
    void setAudioOutputs(const QList<MPDClient::AudioOutput> &outputs);
    void prepareSpareAlbums(std::function<void()> afterwards);
    void dropSpareAlbums();

    QString m_currentTitle = QStringLiteral("---");
    QString m_currentArtist;
    QString m_currentAlbum;
    QString m_currentFile;
    QString m_state = QStringLiteral("stop");
    QList<Track> m_playlist;
    QList<Album> m_albums;
    // A private copy of m_albums made ahead on a thread of its own after each change of the library, so
    // that the next one-album change writes into it instead of copying the whole library on the GUI thread
    // (see setAlbumAt).
    struct SpareAlbums;
    std::shared_ptr<SpareAlbums> m_spareAlbums;
    bool m_libraryLoading = false;
    bool m_libraryLoaded = false;
    std::optional<qint64> m_currentPos;
    bool m_connected = false;
    std::optional<QString> m_error;
    std::optional<QString> m_queueError;
    QString m_audioFormat;
    double m_elapsed = 0;
    double m_duration = 0;
    QString m_bitrate;
    std::optional<qint64> m_currentTrackDR;
    QList<float> m_waveformPeaks;
    QString m_waveformFile;
    QList<MPDClient::AudioOutput> m_audioOutputs;
    bool m_radioEnabled = false;
    std::optional<RadioEngine::SeedContext> m_radioContext;
    GenreEnrichProgress m_genreEnrichProgress;
    bool m_genreEnrichRunning = false;
    qint64 m_dr14CacheCount = 0;
    qint64 m_waveformCacheCount = 0;
    QSet<QString> m_preferredFiles;
    VersionIndex m_versionIndex;

    MPDClient m_mpd;
    std::unique_ptr<PlayerPoll> m_poll;
    PlayerAnalysis m_analysis{this};
    std::unique_ptr<NowPlayingPublisher> m_nowPlaying;
    std::unique_ptr<PlayStatistics> m_plays;
    std::unique_ptr<LibraryStore> m_library;
    std::unique_ptr<LibraryFreshness> m_libraryFreshness;
    std::unique_ptr<PlayerRadio> m_radio;
    SampleRateMatcher m_sampleRate;
    std::unique_ptr<LibraryTitleIndex> m_titleIndex;
};
