#pragma once

#include "core/Album.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QThreadPool;

// The player state's analysis of what it plays: the DR value and the waveform of the playing file, and
// on request the DR values of all tracks of one album with the album's DR. The player state owns one
// (as a member or child, so it never outlives it) and calls its triggers from its poll.
//
// Files are MPD paths; each is analysed at the music library path (AppSettings), "/", the MPD path.
// The work runs on thread pools; every result is applied on the GUI thread through PlayerState, and
// only while it is still current: a DR value only while its file is still the one taken last
// (dr14File), peaks only while their file is still the player state's waveformFile, and an album
// scan's values only while the album at that index is still the album scanned (same id) and, for a
// track's value, the track at that position is still the file measured. Results that arrive after
// this object is gone are dropped. Nothing is reported: a file that cannot be measured leaves the DR
// empty, and a waveform that cannot be made arrives as 400 zeros.
class PlayerAnalysis : public QObject {
    Q_OBJECT
public:
    // What the analyses read and write of the player state; the player state's own fields.
    class PlayerState {
    public:
        virtual ~PlayerState() = default;
        virtual QString waveformFile() const = 0;
        virtual void setCurrentTrackDR(std::optional<qint64> dr) = 0;
        virtual void setWaveformPeaks(const QList<float> &peaks) = 0;
        virtual QList<Album> albums() const = 0;
        virtual void setAlbums(const QList<Album> &albums) = 0;
        // albums[index] replaced by a value of the same album with other analysis values only.
        virtual void setAlbumAt(qsizetype index, const Album &album) = 0;
    };

    explicit PlayerAnalysis(PlayerState *player, QObject *parent = nullptr);

    // The file whose DR analysis was started last; empty at first.
    QString dr14File() const { return m_dr14File; }

    // The triggers return at once and the work goes on by itself. The task they return finishes when
    // the result has been applied or dropped; callers may ignore it.
    //
    // DR of the playing file, handed over on every successful poll: for a file other than dr14File
    // (and not empty), clears the current DR at once and measures the new file.
    QCoro::Task<> analyzeDR14(const QString &file);
    // Nothing plays (stopped, no current song, MPD lost): the current DR is cleared with the other live
    // values, and the next file played is measured again, even the one measured last (from the cache).
    void forgetPlayingFile();
    // Waveform of the playing file; the poll calls it after setting waveformFile and emptying the peaks.
    QCoro::Task<> generateWaveform(const QString &file);

    // Measures the tracks of album albumIdx that have no DR yet, several at once on a pool of about
    // half the cores, writes each value to its track as it is known, and then the album's DR (the mean
    // of its tracks' values above 0). Each write replaces that one album (setAlbumAt), never the library.
    // Does nothing for an index out of range or an album whose tracks all have a DR. Finishes when the whole
    // album is done.
    QCoro::Task<> scanDR14ForAlbum(int albumIdx);

    // The DR values the analyser's cache already holds for the tracks of album albumIdx that have none,
    // written to their tracks, and the album's DR once every track has one; nothing is measured. Does
    // nothing for an index out of range or an album that has its DR. Finishes when the values are written.
    QCoro::Task<> recallDR14ForAlbum(int albumIdx);

    // The pool album scans measure on: about half the cores, so a scan leaves the machine responsive and
    // room on the work pool for the playing file's analyses. Process-wide, never destroyed.
    static QThreadPool *albumScanPool();

private:
    static QCoro::Task<> measurePlayingFile(QPointer<PlayerAnalysis> self, QString file);
    static QCoro::Task<> makeWaveform(QPointer<PlayerAnalysis> self, QString file);
    static QCoro::Task<> scanAlbum(QPointer<PlayerAnalysis> self, int albumIdx);
    static QCoro::Task<> recallAlbum(QPointer<PlayerAnalysis> self, int albumIdx);
    // Writes to album albumIdx, while it is still the album `scanned` was taken from, the track values
    // (track position, DR) where the track there is still the file scanned, and the album's DR when given.
    void writeValues(int albumIdx, const Album &scanned, const QList<QPair<int, int>> &trackDRs,
                     std::optional<int> albumDR);

    PlayerState *m_player;
    QString m_dr14File;
};
