#pragma once

#include "core/Album.h"
#include "core/GenreLookup.h"
#include "core/LibraryReader.h"
#include "core/TrackVersions.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LibraryTitleIndex;
class NowPlaying;
class PlayQueue;
class PlayerConnection;
class PlayerPoll;
class QThreadPool;
struct RunningWork;

// Progress of the background genre pass of a library load: albums handled and albums to handle.
struct GenreEnrichProgress {
    qint64 done = 0;
    qint64 total = 0;

    bool operator==(const GenreEnrichProgress &) const = default;
};

// The library of one player state: the albums read from MPD with what is derived from them (the version
// index, the title index), the preferred versions, the counts of the analysis caches, and the work that
// fills them: loading the library from MPD (rescan, the songs a page at a time, the queue, the version
// index, the preferred versions), rescanning one path, and the background genre pass that follows a load.
//
// Owned by the player state, whose connection it reads MPD through, whose poll it refreshes after a load
// and whose queue a load publishes. GUI thread only; parsing and cache reads run on the thread pool. Work
// still running when this object goes away stops at its next step and writes nothing. A queue read by a
// load is dropped when the queue was written meanwhile (PlayQueue::writes), since that one is newer. A
// load that fails sets the connection's error to errorText(). Each field's change signal is emitted only
// when its value really changes.
//
// libraryLoading is true while a load runs, libraryLoaded once one has succeeded. Each load notes MPD's
// database stamp as it was just before the listing was read, so LibraryFreshness can tell when MPD's
// database has changed since. The stamp is made of the "stats" reply's "db_update" (the last change, in
// whole seconds) and its counts of songs, albums and artists and total play time, which tell apart two
// changes made within one second.
//
// The genre pass walks the albums as they were when it began; a newer pass (a newer load) ends an older
// one at its next step, so one pass runs at a time and genreEnrichRunning is true exactly while one runs.
// New genres go to the album with the same id in the current list.
//
// MPD's listing carries no DR values: each read keeps those already measured of the files it still finds
// in the same album (folder), and an album's DR while its files stay the same (see publishRead), as long
// as the music folder is the one of the read before; a rebuild of MPD's database changes no file's audio,
// and the read after it keeps them too (emptyForRebuild).
class LibraryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Album> albums READ albums NOTIFY albumsChanged)
    Q_PROPERTY(bool libraryLoading READ libraryLoading NOTIFY libraryLoadingChanged)
    Q_PROPERTY(bool libraryLoaded READ libraryLoaded NOTIFY libraryLoadedChanged)
    Q_PROPERTY(
        GenreEnrichProgress genreEnrichProgress READ genreEnrichProgress NOTIFY genreEnrichProgressChanged)
    Q_PROPERTY(bool genreEnrichRunning READ genreEnrichRunning NOTIFY genreEnrichRunningChanged)
    Q_PROPERTY(qint64 dr14CacheCount READ dr14CacheCount NOTIFY dr14CacheCountChanged)
    Q_PROPERTY(qint64 waveformCacheCount READ waveformCacheCount NOTIFY waveformCacheCountChanged)
    Q_PROPERTY(QSet<QString> preferredFiles READ preferredFiles NOTIFY preferredFilesChanged)
    Q_PROPERTY(VersionIndex versionIndex READ versionIndex NOTIFY versionIndexChanged)

public:
    // The error text of a library load that failed.
    static QString errorText() { return QStringLiteral("Error cargando biblioteca"); }

    // The genre pass joins the genre look-ups of `work`.
    LibraryStore(PlayerConnection &connection, PlayerPoll &poll, PlayQueue &queue,
                 const NowPlaying &nowPlaying, const RunningWork &work);
    ~LibraryStore() override;

    // --- fields ---

    QList<Album> albums() const { return m_albums; }
    // A load runs (load, or a re-read after MPD's database changed).
    bool libraryLoading() const { return m_loadsRunning > 0; }
    // Some load has read the library (possibly empty) since this library was made.
    bool libraryLoaded() const { return m_libraryLoaded; }
    GenreEnrichProgress genreEnrichProgress() const { return m_genreEnrichProgress; }
    bool genreEnrichRunning() const { return m_genreEnrichRunning; }
    qint64 dr14CacheCount() const { return m_dr14CacheCount; }
    qint64 waveformCacheCount() const { return m_waveformCacheCount; }
    QSet<QString> preferredFiles() const { return m_preferredFiles; }
    VersionIndex versionIndex() const { return m_versionIndex; }
    // How many other tracks of the library are versions of this one; 0 when none or unknown.
    qint64 versionCount(const Track &track) const;
    // The library's tracks by track-title key, for finding the other versions of a track without walking
    // the library (see TrackVersions::TitleIndex). Rebuilt on the thread pool after each change of albums,
    // so until titleIndexChanged it may still index the previous albums (it says which it indexes); a
    // change of one album's analysis values (albumChanged) re-points it at once.
    std::shared_ptr<const TrackVersions::TitleIndex> titleIndex() const;
    // The album that is playing: the first album that holds the current file, else the first whose title
    // and artist equal the current album and artist, else the first whose title equals the current album.
    std::optional<Album> currentPlayingAlbum() const;

    // --- writers (GUI thread; loads and tests) ---

    void setAlbums(const QList<Album> &albums);
    // Empties the library while MPD's database is rebuilt: the views show no album until the next read.
    // The DR values measured of the files stay for that read, which gives them back to the files it
    // still finds in the same albums (folders), as any read again does.
    void emptyForRebuild();
    // Replaces albums[index] by a value of the same album (same id, tracks, files and texts) that differs
    // only in analysis values: its tracks' DR and ratings, its DR. The library changes in place and
    // albumChanged(index) is emitted instead of albumsChanged, so listeners update that album alone (a DR
    // scan delivers one value at a time). An index out of range or an equal value changes nothing.
    void setAlbumAt(qsizetype index, const Album &album);
    // The one thread that copies the library ahead of the next setAlbumAt (another one frees the
    // libraries it replaced). Process-wide, never destroyed.
    static QThreadPool *libraryCopyPool();
    void setLibraryLoaded(bool loaded);
    void setPreferredFiles(const QSet<QString> &files);
    void setVersionIndex(const VersionIndex &index);
    void setGenreEnrichProgress(GenreEnrichProgress progress);
    void setGenreEnrichRunning(bool running);

    // --- work ---

    // Has MPD rescan its music folder and waits for the rescan to finish; then reads the library, a page
    // of songs at a time, into albums, the queue into the queue's playlist, builds the version index and
    // reads the preferred versions, all published together; starts the genre pass and polls once.
    // When MPD cannot be reached, fails or refuses the listing, the connection's error becomes
    // errorText() and nothing else changes; the poll that follows clears it again when MPD answers.

    QCoro::Task<> load();
    // Reads the library as a load does, without asking MPD to rescan first: MPD's database has already
    // changed.
    QCoro::Task<> reload();
    // Rescans one path (relative to MPD's music folder), waits for the rescan, and re-reads the whole
    // library into albums and the version index. Reads neither queue nor stickers, starts no genre pass;
    // a failure changes nothing and reports nothing.
    QCoro::Task<> updateDB(QString path);
    // Reads which files carry the "preferred" sticker into preferredFiles; a failed read keeps the set.
    QCoro::Task<> loadPreferredStickers();

    // MPD's database stamp that the albums were last read at; none before a successful read, or when
    // MPD did not tell it.
    std::optional<QString> loadedStamp() const { return m_loadedStamp; }
    // MPD's database stamp from a "stats" reply; none when the reply has no "db_update".
    static std::optional<QString> databaseStamp(const QStringList &statsLines);

    // Counts the entries of the DR and waveform caches again, off the GUI thread, and publishes the
    // counts: the analyses add entries long after the load counted them. A request while a count runs
    // makes one more count after it, so the last published counts are never older than the request.
    QCoro::Task<> recountCaches();

    // Where the genre pass finds extra genres; GenreEnricher::lookup() with the look-ups of the work given at
    // construction unless set.
    void setGenreLookup(std::shared_ptr<GenreLookup> lookup) { m_genreLookup = std::move(lookup); }
    // The pause after each web look-up of the genre pass: one second, which keeps the pass to about one
    // look-up a second; tests shorten it.
    void setGenreLookupPause(std::chrono::milliseconds pause) { m_genreLookupPause = pause; }
    // How long a load waits for MPD's rescan, and how often it looks; tests shorten it.
    void setUpdateWait(LibraryReader::UpdateWait wait) { m_updateWait = wait; }

Q_SIGNALS:
    void albumsChanged();
    // albums[index] took new analysis values (see setAlbumAt); the rest of the library is unchanged.
    void albumChanged(qsizetype index);
    void libraryLoadingChanged();
    void libraryLoadedChanged();
    void genreEnrichProgressChanged();
    void genreEnrichRunningChanged();
    void dr14CacheCountChanged();
    void waveformCacheCountChanged();
    void preferredFilesChanged();
    void versionIndexChanged();
    void titleIndexChanged();

private:
    enum class Rescan { First, No };
    QCoro::Task<> read(Rescan rescan);
    // Counts one load as running for as long as it lives.
    class LoadRunning {
    public:
        explicit LoadRunning(LibraryStore *store);
        ~LoadRunning();
        LoadRunning(const LoadRunning &) = delete;
        LoadRunning &operator=(const LoadRunning &) = delete;

    private:
        QPointer<LibraryStore> m_store;
    };

    void startGenrePass();
    QCoro::Task<> runGenrePass(quint64 pass);
    // Adds new genre names to the albums with those ids (album id to names), in one change of albums.
    void applyGenres(const QHash<QString, QStringList> &newGenres);

    // Puts a library read from MPD in place, with the DR values already measured of the files it still
    // holds (the listing carries none).
    void publishRead(QList<Album> albums);
    // Puts `albums` in place of the library, without comparing the two, and announces the change.
    void replaceAlbums(const QList<Album> &albums);
    void setCacheCounts(std::pair<qint64, qint64> counts);
    void prepareSpareAlbums(std::function<void()> afterwards);
    void dropSpareAlbums();

    PlayerConnection &m_connection;
    PlayerPoll &m_poll;
    PlayQueue &m_queue;
    const NowPlaying &m_nowPlaying;
    QList<Album> m_albums;
    // A private copy of m_albums made ahead on a thread of its own after each change of the library, so
    // that the next one-album change writes into it instead of copying the whole library on the GUI thread
    // (see setAlbumAt).
    struct SpareAlbums;
    std::shared_ptr<SpareAlbums> m_spareAlbums;
    std::unique_ptr<LibraryTitleIndex> m_titleIndex;
    bool m_libraryLoaded = false;
    GenreEnrichProgress m_genreEnrichProgress;
    bool m_genreEnrichRunning = false;
    qint64 m_dr14CacheCount = 0;
    qint64 m_waveformCacheCount = 0;
    QSet<QString> m_preferredFiles;
    VersionIndex m_versionIndex;
    std::shared_ptr<GenreLookup> m_genreLookup;
    std::chrono::milliseconds m_genreLookupPause{1000};
    LibraryReader::UpdateWait m_updateWait;
    quint64 m_genrePass = 0; // the newest genre pass; the others stop at their next step
    int m_loadsRunning = 0;
    bool m_recounting = false;
    bool m_recountAgain = false;
    std::optional<QString> m_loadedStamp;
    QString m_readLibraryPath;    // the music folder of the last library read
    QList<Album> m_emptiedAlbums; // the library emptyForRebuild took away, until the next read
};
