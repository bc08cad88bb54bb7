#pragma once

#include "core/Album.h"
#include "core/GenreLookup.h"
#include "core/LibraryReader.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class PlayerViewModel;

// The library of one player state: loading it from MPD (rescan, the songs a page at a time, the queue,
// the version index, the preferred versions), rescanning one path, and the background genre pass that
// follows a load.
//
// Owned by the player state whose client it uses and whose fields it fills through the player state's
// writers (albums, playlist, version index, preferred files, error, genre progress, cache counts). GUI
// thread only; parsing and cache reads run on the thread pool. Work still running when this object goes
// away stops at its next step and writes nothing. A queue read by a load is dropped when the player
// state's queue was written meanwhile (noteQueueWritten), since that one is newer.
//
// Loads report themselves to the player state: libraryLoading is true while one runs, libraryLoaded once
// one has succeeded. Each load notes MPD's database stamp as it was just before the listing was read, so
// LibraryFreshness can tell when MPD's database has changed since. The stamp is made of the "stats"
// reply's "db_update" (the last change, in whole seconds) and its counts of songs, albums and artists
// and total play time, which tell apart two changes made within one second.
//
// The genre pass walks the albums as they were when it began; a newer pass (a newer load) ends an older
// one at its next step, so one pass runs at a time and genreEnrichRunning is true exactly while one runs.
// New genres go to the album with the same id in the player state's current list, announced with
// genresAdded.
class LibraryStore : public QObject {
    Q_OBJECT
public:
    explicit LibraryStore(PlayerViewModel &player);

    // See PlayerViewModel::loadLibrary, updateDB and loadPreferredStickers.
    QCoro::Task<> load();
    // Reads the library as a load does, without asking MPD to rescan first: MPD's database has already
    // changed.
    QCoro::Task<> reload();
    QCoro::Task<> updateDB(QString path);
    QCoro::Task<> loadPreferredStickers();

    // The player state's queue was written (by a poll, a command or a load).
    void noteQueueWritten() { ++m_queueWrites; }

    // A load or reload runs.
    bool isLoading() const { return m_loadsRunning > 0; }
    // MPD's database stamp that the albums were last read at; none before a successful read, or when
    // MPD did not tell it.
    std::optional<QString> loadedStamp() const { return m_loadedStamp; }
    // MPD's database stamp from a "stats" reply; none when the reply has no "db_update".
    static std::optional<QString> databaseStamp(const QStringList &statsLines);

    // Counts the entries of the DR and waveform caches again, off the GUI thread, and publishes the
    // counts: the analyses add entries long after the load counted them. A request while a count runs
    // makes one more count after it, so the last published counts are never older than the request.
    QCoro::Task<> recountCaches();

    void setGenreLookup(std::shared_ptr<GenreLookup> lookup) { m_genreLookup = std::move(lookup); }
    void setGenreLookupPause(std::chrono::milliseconds pause) { m_genreLookupPause = pause; }
    void setUpdateWait(LibraryReader::UpdateWait wait) { m_updateWait = wait; }

Q_SIGNALS:
    // The genre pass added genres: the player state's albums with them, to replace the albums as they are.
    void genresAdded(const QList<Album> &albums);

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

    PlayerViewModel &m_player;
    std::shared_ptr<GenreLookup> m_genreLookup;
    std::chrono::milliseconds m_genreLookupPause{1000};
    LibraryReader::UpdateWait m_updateWait;
    quint64 m_genrePass = 0; // the newest genre pass; the others stop at their next step
    quint64 m_queueWrites = 0;
    int m_loadsRunning = 0;
    bool m_recounting = false;
    bool m_recountAgain = false;
    std::optional<QString> m_loadedStamp;
};
