#pragma once

#include "audio/DR14Analyzer.h"
#include "audio/WaveformGenerator.h"
#include "core/Album.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class LibraryStore;
class QThreadPool;
struct RunningWork;

// The analysis of what the player plays: the DR value and the waveform of the playing file, which it
// holds as its own fields with their change signals, and on request the DR values of all tracks of one
// library album with the album's DR, which it writes into the library. The player state owns one and
// hands it what plays from its poll.
//
// Files are MPD paths; each is analysed at the music library path (AppSettings), "/", the MPD path.
// The work runs on thread pools; every result is applied on the GUI thread, and only while it is still
// current: a DR value only while its file is still the one taken last (dr14File), peaks only while their
// file is still waveformFile, and an album scan's values only while the album at that index is still the
// album scanned (same id) and, for a track's value, the track at that position is still the file measured.
// Results that arrive after this object is gone are dropped. Nothing is reported: a file that cannot be
// measured leaves the DR empty, and a waveform that cannot be made arrives as 400 zeros.
//
// Lives on the GUI thread; each field's change signal is emitted only when its value really changes.
class PlayerAnalysis : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<qint64> currentTrackDR READ currentTrackDR NOTIFY currentTrackDRChanged)
    Q_PROPERTY(QList<float> waveformPeaks READ waveformPeaks NOTIFY waveformPeaksChanged)
    Q_PROPERTY(QString waveformFile READ waveformFile NOTIFY waveformFileChanged)

public:
    // The library whose albums the scans read and write; it outlives this object. The analyses join the
    // measurements and waveforms of `work`.
    PlayerAnalysis(LibraryStore &library, const RunningWork &work, QObject *parent = nullptr);

    // --- fields: the playing file's analysis ---

    std::optional<qint64> currentTrackDR() const { return m_currentTrackDR; }
    QList<float> waveformPeaks() const { return m_waveformPeaks; }
    // The file the waveform is of (or is being made of); empty until a file played.
    QString waveformFile() const { return m_waveformFile; }
    // The file whose DR analysis was started last; empty at first.
    QString dr14File() const { return m_dr14File; }
    // Writers for the analyses (and tests); a value or waveform put in a cache has the library count its
    // caches again.
    void setCurrentTrackDR(std::optional<qint64> dr);
    void setWaveformPeaks(const QList<float> &peaks);

    // The triggers return at once and the work goes on by itself. The task they return finishes when
    // the result has been applied or dropped; callers may ignore it.
    //
    // DR of the playing file, handed over on every successful poll: for a file other than dr14File
    // (and not empty), clears the current DR at once and measures the new file.
    QCoro::Task<> analyzeDR14(const QString &file);
    // Nothing plays (stopped, no current song, MPD lost): the current DR is cleared with the other live
    // values, and the next file played is measured again, even the one measured last (from the cache).
    void forgetPlayingFile();
    // Waveform of the playing file, handed over on every successful poll: for a file other than
    // waveformFile (and not empty), takes it as waveformFile, empties the peaks and makes its waveform.
    QCoro::Task<> followWaveform(const QString &file);

    // Measures the tracks of library album albumIdx that have no DR yet, several at once on a pool of about
    // half the cores, writes each value to its track as it is known, and then the album's DR (the mean
    // of its tracks' values above 0). Each write replaces that one album (LibraryStore::setAlbumAt), never
    // the library. Does nothing for an index out of range or an album whose tracks all have a DR. One scan
    // per album at a time: a request for an album being scanned waits for that scan and starts none.
    // Finishes when the whole album is done.
    QCoro::Task<> scanDR14ForAlbum(int albumIdx);

    // The DR values the analyser's cache already holds for the tracks of library album albumIdx that have
    // none, written to their tracks, and the album's DR once every track has one; nothing is measured. Does
    // nothing for an index out of range or an album that has its DR. Finishes when the values are written.
    QCoro::Task<> recallDR14ForAlbum(int albumIdx);

    // The pool album scans measure on: about half the cores, so a scan leaves the machine responsive and
    // room on the work pool for the playing file's analyses. Process-wide, never destroyed.
    static QThreadPool *albumScanPool();

Q_SIGNALS:
    void currentTrackDRChanged();
    void waveformPeaksChanged();
    void waveformFileChanged();

private:
    static QCoro::Task<> measurePlayingFile(QPointer<PlayerAnalysis> self, QString file);
    static QCoro::Task<> makeWaveform(QPointer<PlayerAnalysis> self, QString file);
    static QCoro::Task<> scanOnce(QPointer<PlayerAnalysis> self, int albumIdx);
    static QCoro::Task<> scanAlbum(QPointer<PlayerAnalysis> self, Album album, int albumIdx);
    static QCoro::Task<> recallAlbum(QPointer<PlayerAnalysis> self, int albumIdx);
    // Writes to album albumIdx, while it is still the album `scanned` was taken from, the track values
    // (track position, DR) where the track there is still the file scanned, and the album's DR when given.
    void writeValues(int albumIdx, const Album &scanned, const QList<QPair<int, int>> &trackDRs,
                     std::optional<int> albumDR);

    LibraryStore &m_library;
    DR14Analyzer::Measurements m_measurements;
    WaveformGenerator::Extractions m_waveforms;
    std::optional<qint64> m_currentTrackDR;
    QList<float> m_waveformPeaks;
    QString m_waveformFile;
    QString m_dr14File;
    QHash<QString, QFuture<void>> m_albumScans; // album id -> its running scan, finished when the scan ends
};
