#include "player/PlayerAnalysis.h"

#include "audio/DR14Analyzer.h"
#include "audio/WaveformGenerator.h"
#include "core/AppSettings.h"
#include "core/ChangeNotice.h"
#include "player/LibraryStore.h"
#include "player/RunningWork.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

QString libraryFile(const QString &libraryPath, const QString &file)
{
    return libraryPath + QLatin1Char('/') + file;
}

// The album list may have been reloaded while a scan ran: its results go only onto the album scanned.
bool holdsAlbum(const QList<Album> &albums, int albumIdx, const QString &albumId)
{
    return albumIdx < albums.size() && albums[albumIdx].id == albumId;
}

QCoro::Task<> nothingToDo()
{
    co_return;
}

// Track values found for an album: track position, DR.
using TrackDRs = QList<QPair<int, int>>;

// The DR values the cache holds for the tracks of `album` that have none, each read from its entry alone.
TrackDRs cachedTrackDRs(const Album &album, const QString &libraryPath)
{
    TrackDRs found;
    for (int pos = 0; pos < album.tracks.size(); ++pos) {
        const Track &track = album.tracks.at(pos);
        if (track.dr)
            continue;
        if (const auto result = DR14Analyzer::cachedResult(libraryFile(libraryPath, track.file)))
            found.append({pos, result->dr});
    }
    return found;
}

// The album's DR once every track's value is known, from the album's own values and those found; none
// while a track has none.
std::optional<int> wholeAlbumDR(const Album &album, const TrackDRs &found)
{
    QList<int> drs;
    for (int pos = 0; pos < album.tracks.size(); ++pos) {
        if (const std::optional<qint64> own = album.tracks.at(pos).dr) {
            drs << int(*own);
            continue;
        }
        const auto match = std::find_if(found.cbegin(), found.cend(),
                                        [pos](const auto &value) { return value.first == pos; });
        if (match == found.cend())
            return std::nullopt;
        drs << match->second;
    }
    return DR14Analyzer::albumDR(drs);
}

} // namespace

QThreadPool *PlayerAnalysis::albumScanPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 2));
        return p;
    }();
    return pool;
}

PlayerAnalysis::PlayerAnalysis(LibraryStore &library, const RunningWork &work, QObject *parent)
    : QObject(parent), m_library(library), m_measurements(work.measurements), m_waveforms(work.waveforms)
{
}

void PlayerAnalysis::setCurrentTrackDR(std::optional<qint64> dr)
{
    assignAndNotify(this, m_currentTrackDR, dr, &PlayerAnalysis::currentTrackDRChanged);
    if (dr)
        m_library.recountCaches(); // a measured file is in the DR cache now
}

void PlayerAnalysis::setWaveformPeaks(const QList<float> &peaks)
{
    assignAndNotify(this, m_waveformPeaks, peaks, &PlayerAnalysis::waveformPeaksChanged);
    if (!peaks.isEmpty())
        m_library.recountCaches(); // a new waveform is in its cache now
}

QCoro::Task<> PlayerAnalysis::analyzeDR14(const QString &file)
{
    if (file.isEmpty() || file == m_dr14File)
        return nothingToDo();
    m_dr14File = file;
    setCurrentTrackDR(std::nullopt);
    return measurePlayingFile(this, file);
}

void PlayerAnalysis::forgetPlayingFile()
{
    m_dr14File.clear();
    setCurrentTrackDR(std::nullopt);
}

QCoro::Task<> PlayerAnalysis::followWaveform(const QString &file)
{
    if (file.isEmpty() || file == m_waveformFile)
        return nothingToDo();
    m_waveformFile = file;
    Q_EMIT waveformFileChanged();
    setWaveformPeaks({});
    return makeWaveform(this, file);
}

QCoro::Task<> PlayerAnalysis::scanDR14ForAlbum(int albumIdx)
{
    return scanOnce(this, albumIdx);
}

QCoro::Task<> PlayerAnalysis::recallDR14ForAlbum(int albumIdx)
{
    return recallAlbum(this, albumIdx);
}

QCoro::Task<> PlayerAnalysis::measurePlayingFile(QPointer<PlayerAnalysis> self, QString file)
{
    const auto result = co_await DR14Analyzer::analyze(
        self->m_measurements, libraryFile(AppSettings::shared()->musicLibraryPath(), file));
    if (self && self->m_dr14File == file && result)
        self->setCurrentTrackDR(result->dr);
}

QCoro::Task<> PlayerAnalysis::makeWaveform(QPointer<PlayerAnalysis> self, QString file)
{
    const QList<float> peaks = co_await WaveformGenerator::generatePeaks(
        self->m_waveforms, libraryFile(AppSettings::shared()->musicLibraryPath(), file));
    if (self && self->m_waveformFile == file)
        self->setWaveformPeaks(peaks);
}

QCoro::Task<> PlayerAnalysis::scanOnce(QPointer<PlayerAnalysis> self, int albumIdx)
{
    const QList<Album> albums = self->m_library.albums();
    if (albumIdx < 0 || albumIdx >= albums.size())
        co_return;
    const Album album = albums[albumIdx];
    if (self->m_albumScans.contains(album.id)) {
        QFuture<void> running = self->m_albumScans.value(album.id);
        co_await running;
        co_return;
    }
    // Finished when the scan ends; should this object go first, the promise's end finishes it and lets the
    // waiting requests go.
    QPromise<void> scan;
    scan.start();
    self->m_albumScans.insert(album.id, scan.future());
    co_await scanAlbum(self, album, albumIdx);
    if (!self)
        co_return;
    self->m_albumScans.remove(album.id);
    scan.finish();
}

QCoro::Task<> PlayerAnalysis::scanAlbum(QPointer<PlayerAnalysis> self, Album album, int albumIdx)
{
    const QString libraryPath = AppSettings::shared()->musicLibraryPath();
    if (!self)
        co_return;
    const QList<Track> &tracks = album.tracks;
    if (std::all_of(tracks.begin(), tracks.end(), [](const Track &t) { return t.dr.has_value(); }))
        co_return;

    QList<int> drs;
    QList<QPair<int, QFuture<std::optional<DR14Analyzer::Result>>>> running;
    for (int pos = 0; pos < tracks.size(); ++pos) {
        if (tracks[pos].dr) {
            drs << int(*tracks[pos].dr);
            continue;
        }
        running.append(
            {pos, QtConcurrent::run(albumScanPool(), DR14Analyzer::analyzeBlocking, self->m_measurements,
                                    libraryFile(libraryPath, tracks[pos].file))});
    }

    // Each result is written as it comes; results that are in together (the tracks are measured side by
    // side, and awaited in order) are written at once, and the album's DR with the last of them: each write
    // of one album makes the library change.
    qsizetype next = 0;
    while (next < running.size()) {
        const QFuture<std::optional<DR14Analyzer::Result>> waiting = running[next].second;
        co_await waiting;
        if (!self) {
            // Nothing will read the rest: let the pool skip the files it has not started.
            for (qsizetype j = next + 1; j < running.size(); ++j)
                running[j].second.cancel();
            co_return;
        }
        TrackDRs results;
        do {
            const auto &[pos, future] = running[next++];
            if (const std::optional<DR14Analyzer::Result> result = future.result()) {
                drs << result->dr;
                results.append({pos, result->dr});
            }
        } while (next < running.size() && running[next].second.isFinished());

        const std::optional<int> albumDR =
            next == running.size() ? DR14Analyzer::albumDR(drs) : std::optional<int>();
        self->writeValues(albumIdx, album, results, albumDR);
    }
}

QCoro::Task<> PlayerAnalysis::recallAlbum(QPointer<PlayerAnalysis> self, int albumIdx)
{
    const QString libraryPath = AppSettings::shared()->musicLibraryPath();
    if (!self)
        co_return;
    const QList<Album> albums = self->m_library.albums();
    if (albumIdx < 0 || albumIdx >= albums.size() || albums[albumIdx].avgDR)
        co_return;
    const Album album = albums[albumIdx];
    // On the scans' pool: the work pool may be held by slower work (a folder search, a web client's set-up).
    // Futures are built in named locals: temporaries inside a co_await expression miscompile with g++ 12.
    QFuture<TrackDRs> reading = QtConcurrent::run(albumScanPool(), &cachedTrackDRs, album, libraryPath);
    const TrackDRs found = co_await reading;
    if (!self)
        co_return;
    self->writeValues(albumIdx, album, found, wholeAlbumDR(album, found));
}

void PlayerAnalysis::writeValues(int albumIdx, const Album &scanned, const QList<QPair<int, int>> &trackDRs,
                                 std::optional<int> albumDR)
{
    const QList<Album> current = m_library.albums();
    if (!holdsAlbum(current, albumIdx, scanned.id))
        return;
    Album measured = current.at(albumIdx);
    for (const auto &[pos, dr] : trackDRs) {
        if (pos < measured.tracks.size() && measured.tracks.at(pos).file == scanned.tracks.at(pos).file)
            measured.tracks[pos].dr = dr;
    }
    if (albumDR)
        measured.avgDR = *albumDR;
    if (measured != current.at(albumIdx))
        m_library.setAlbumAt(albumIdx, measured);
}
