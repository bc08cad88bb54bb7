#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// The player state's analysis of what it plays: the DR value and the waveform of the playing file, and
// on request the DR values of all tracks of one album with the album's DR. The player state owns one,
// calls its triggers from its poll and publishes the values it holds.
//
// Files are MPD paths; each is analysed at the music library path (AppSettings), "/", the MPD path.
// The work runs on thread pools; every result is applied on the GUI thread, and only while it is still
// current: a DR result only while its file is still `dr14File`, peaks only while their file is still
// `waveformFile`, an album scan's results only while the album at that index is still the album
// scanned (same id) and, for a track's value, the track at that position is still the file measured.
// Results that arrive after this object is gone are dropped. Nothing is reported: a file that cannot be measured leaves
// currentTrackDR empty, and a waveform that cannot be made arrives as 400 zeros.
class PlayerAnalysis : public QObject {
    Q_OBJECT
public:
    // What an album scan reads and writes of the player state's album list. It must outlive the
    // PlayerAnalysis that uses it. Indexes passed to the getters and setters are within the list.
    class AlbumList {
    public:
        struct Track {
            QString file; // MPD path
            std::optional<int> dr;
        };
        virtual ~AlbumList() = default;
        virtual int albumCount() const = 0;
        virtual QString albumId(int albumIdx) const = 0;
        virtual QList<Track> albumTracks(int albumIdx) const = 0;
        virtual void setTrackDR(int albumIdx, int trackPos, int dr) = 0;
        virtual void setAlbumDR(int albumIdx, int dr) = 0;
    };

    explicit PlayerAnalysis(AlbumList *albums, QObject *parent = nullptr);

    std::optional<int> currentTrackDR() const { return m_currentTrackDR; }
    QString dr14File() const { return m_dr14File; }
    QList<float> waveformPeaks() const { return m_waveformPeaks; }
    QString waveformFile() const { return m_waveformFile; }

    // The triggers return at once; the work goes on by itself. The task they return finishes when the
    // result has been applied or dropped, and may be ignored.
    //
    // The poll hands over the playing file (MPD path) on every successful tick; both do nothing for an
    // empty file or the file they took last.
    // DR: clears currentTrackDR at once and measures the new file.
    QCoro::Task<> analyzeDR14(const QString &file);
    // Waveform: sets waveformFile, empties waveformPeaks, then generateWaveform.
    QCoro::Task<> followWaveform(const QString &file);

    // Requests the peaks of a file; they become waveformPeaks if it is still waveformFile by then.
    QCoro::Task<> generateWaveform(const QString &file);

    // Measures the tracks of album albumIdx that have no DR yet, several at once on a pool of about
    // half the cores, writes each value to its track as it is known, and then the album's DR. Does
    // nothing for an index out of range or an album whose tracks all have a DR. Finishes when the
    // whole album is done.
    QCoro::Task<> scanDR14ForAlbum(int albumIdx);

Q_SIGNALS:
    void currentTrackDRChanged();
    void waveformPeaksChanged();
    void waveformFileChanged();

private:
    static QCoro::Task<> measurePlayingFile(QPointer<PlayerAnalysis> self, QString file);
    static QCoro::Task<> makeWaveform(QPointer<PlayerAnalysis> self, QString file);
    static QCoro::Task<> scanAlbum(QPointer<PlayerAnalysis> self, int albumIdx);

    void setCurrentTrackDR(std::optional<int> dr);
    void setWaveformPeaks(const QList<float> &peaks);

    AlbumList *m_albums;
    std::optional<int> m_currentTrackDR;
    QString m_dr14File;
    QList<float> m_waveformPeaks;
    QString m_waveformFile;
};
