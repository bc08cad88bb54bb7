/*
 * Starts DR measurements and waveform generation for the playing file, and DR scans of whole
 * albums, as QCoro tasks whose results come back to this object. The triggers record the file and
 * clear its value first. They then hand off to static coroutines that hold a QPointer, because a
 * coroutine may resume after the object has been deleted. Each coroutine checks that pointer, and
 * that its file or album is still current, before writing anything. Album scans start one future
 * per unmeasured track on a dedicated pool and await them in track order.
 */
#include "audio/PlayerAnalysis.h"

#include "audio/DR14Analyzer.h"
#include "audio/WaveformGenerator.h"
#include "core/AppSettings.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

QString libraryFile(const QString &libraryPath, const QString &file)
{
    return libraryPath + QLatin1Char('/') + file;
}

// Album scans share one pool of about half the cores, so a scan keeps the machine responsive and
// leaves room for the playing file's analyses on the global pool.
QThreadPool *albumScanPool()
{
    // Made once, on first use, and kept for the rest of the process; every scan shares it.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(qMax(1, QThread::idealThreadCount() / 2));
        return p;
    }();
    return pool;
}

// An already finished task, returned by triggers that have nothing to do.
QCoro::Task<> nothingToDo()
{
    co_return;
}

} // namespace

PlayerAnalysis::PlayerAnalysis(AlbumList *albums, QObject *parent) : QObject(parent), m_albums(albums) {}

QCoro::Task<> PlayerAnalysis::analyzeDR14(const QString &file)
{
    // m_dr14File is set before measuring, so a late result for an earlier file fails the check in
    // measurePlayingFile.
    if (file.isEmpty() || file == m_dr14File)
        return nothingToDo();
    m_dr14File = file;
    setCurrentTrackDR(std::nullopt);
    return measurePlayingFile(this, file);
}

QCoro::Task<> PlayerAnalysis::followWaveform(const QString &file)
{
    if (file.isEmpty() || file == m_waveformFile)
        return nothingToDo();
    m_waveformFile = file;
    Q_EMIT waveformFileChanged();
    setWaveformPeaks({});
    return generateWaveform(file);
}

QCoro::Task<> PlayerAnalysis::generateWaveform(const QString &file)
{
    return makeWaveform(this, file);
}

QCoro::Task<> PlayerAnalysis::scanDR14ForAlbum(int albumIdx)
{
    return scanAlbum(this, albumIdx);
}

// Parameters are taken by value because the coroutine frame outlives the caller's arguments.
QCoro::Task<> PlayerAnalysis::measurePlayingFile(QPointer<PlayerAnalysis> self, QString file)
{
    const auto result =
        co_await DR14Analyzer::analyze(libraryFile(AppSettings::shared()->musicLibraryPath(), file));
    // An empty result leaves the value cleared by analyzeDR14.
    if (self && self->m_dr14File == file && result)
        self->setCurrentTrackDR(result->dr);
}

QCoro::Task<> PlayerAnalysis::makeWaveform(QPointer<PlayerAnalysis> self, QString file)
{
    const QList<float> peaks =
        co_await WaveformGenerator::generatePeaks(libraryFile(AppSettings::shared()->musicLibraryPath(), file));
    if (self && self->m_waveformFile == file)
        self->setWaveformPeaks(peaks);
}

QCoro::Task<> PlayerAnalysis::scanAlbum(QPointer<PlayerAnalysis> self, int albumIdx)
{
    // Read once, so every track of the scan is looked up under the same path.
    const QString libraryPath = AppSettings::shared()->musicLibraryPath();
    if (!self || albumIdx < 0 || albumIdx >= self->m_albums->albumCount())
        co_return;
    const QString albumId = self->m_albums->albumId(albumIdx);
    const QList<AlbumList::Track> tracks = self->m_albums->albumTracks(albumIdx);
    if (std::all_of(tracks.begin(), tracks.end(), [](const AlbumList::Track &t) { return t.dr.has_value(); }))
        co_return;

    QList<int> drs;
    QList<QPair<int, QFuture<std::optional<DR14Analyzer::Result>>>> running;
    // Tracks that already have a DR add it to drs without being measured again.
    for (int pos = 0; pos < tracks.size(); ++pos) {
        if (tracks[pos].dr) {
            drs << *tracks[pos].dr;
            continue;
        }
        running.append({pos, QtConcurrent::run(albumScanPool(), DR14Analyzer::analyzeBlocking,
                                               libraryFile(libraryPath, tracks[pos].file))});
    }

    // The album list may have been reloaded meanwhile: write only onto the album and file measured.
    const auto sameAlbum = [&] {
        return self && albumIdx < self->m_albums->albumCount() && self->m_albums->albumId(albumIdx) == albumId;
    };
    // All futures run at once, but results are applied in track order: a slow first track delays
    // applying later ones that are already done.
    for (qsizetype i = 0; i < running.size(); ++i) {
        const auto [pos, future] = running[i];
        const auto result = co_await future;
        if (!self) {
            // Nothing will read the rest: let the pool skip the files it has not started.
            for (qsizetype j = i + 1; j < running.size(); ++j)
                running[j].second.cancel();
            co_return;
        }
        if (!result)
            continue;
        // Added even when the album has changed; the album value itself is written only if
        // sameAlbum() still holds.
        drs << result->dr;
        if (!sameAlbum())
            continue;
        const QList<AlbumList::Track> current = self->m_albums->albumTracks(albumIdx);
        // The track is matched by file, because the album's list may have been reordered or
        // shortened.
        if (pos < current.size() && current[pos].file == tracks[pos].file)
            self->m_albums->setTrackDR(albumIdx, pos, result->dr);
    }

    // Written only when DR14Analyzer::albumDR gives a value for the collected list.
    const std::optional<int> albumDR = DR14Analyzer::albumDR(drs);
    if (albumDR && sameAlbum())
        self->m_albums->setAlbumDR(albumIdx, *albumDR);
}

void PlayerAnalysis::setCurrentTrackDR(std::optional<int> dr)
{
    // No signal when the value is unchanged.
    if (dr == m_currentTrackDR)
        return;
    m_currentTrackDR = dr;
    Q_EMIT currentTrackDRChanged();
}

void PlayerAnalysis::setWaveformPeaks(const QList<float> &peaks)
{
    // Unlike setCurrentTrackDR, this emits even for equal peaks.
    m_waveformPeaks = peaks;
    Q_EMIT waveformPeaksChanged();
}
