#pragma once

#include "core/Album.h"
#include "core/GenreLookup.h"
#include "core/LibraryReader.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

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
    QCoro::Task<> updateDB(QString path);
    QCoro::Task<> loadPreferredStickers();

    // The player state's queue was written (by a poll, a command or a load).
    void noteQueueWritten() { ++m_queueWrites; }

    void setGenreLookup(std::shared_ptr<GenreLookup> lookup) { m_genreLookup = std::move(lookup); }
    void setGenreLookupPause(std::chrono::milliseconds pause) { m_genreLookupPause = pause; }
    void setUpdateWait(LibraryReader::UpdateWait wait) { m_updateWait = wait; }

Q_SIGNALS:
    // The genre pass added genres: the player state's albums with them, to replace the albums as they are.
    void genresAdded(const QList<Album> &albums);

private:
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
};
