#pragma once

#include "core/MPDRecord.h"
#include "services/LyricsSong.h"

#include <QObject>
#include <QString>

#include <optional>

// What MPD plays, as the last poll of one player state read it: the play state ("play", "pause" or
// "stop"), the current song's title, artist, album, file and queue position, its position and length in
// seconds, its audio format and bitrate.
//
// Owned by the player state, whose poll publishes each reading here in one go (publish) and clears it when
// MPD cannot be reached (forget). GUI thread only. Each field has a change signal emitted only when its
// value really changes, so the once-a-second change of `elapsed` redraws only what shows the position;
// songChanged() is emitted once per publication in which the song's title, artist, album or file changed,
// after all fields hold the new song, so a listener sees the whole new song at once.
class NowPlaying : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentTitleChanged)
    Q_PROPERTY(QString currentArtist READ currentArtist NOTIFY currentArtistChanged)
    Q_PROPERTY(QString currentAlbum READ currentAlbum NOTIFY currentAlbumChanged)
    Q_PROPERTY(QString currentFile READ currentFile NOTIFY currentFileChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<qint64> currentPos READ currentPos NOTIFY currentPosChanged)
    Q_PROPERTY(QString audioFormat READ audioFormat NOTIFY audioFormatChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString bitrate READ bitrate NOTIFY bitrateChanged)

public:
    explicit NowPlaying(QObject *parent = nullptr);

    QString currentTitle() const { return m_currentTitle; }
    QString currentArtist() const { return m_currentArtist; }
    QString currentAlbum() const { return m_currentAlbum; }
    QString currentFile() const { return m_currentFile; }
    QString state() const { return m_state; }
    std::optional<qint64> currentPos() const { return m_currentPos; }
    QString audioFormat() const { return m_audioFormat; }
    double elapsed() const { return m_elapsed; }
    double duration() const { return m_duration; }
    // The current song's own length in seconds, from its "currentsong" record ("duration", else "Time");
    // 0 when the record gives none (a stream). Unlike duration(), which MPD's status gives, this is never
    // another song's: around a change of audio format MPD's status can give the next song's length.
    double songDuration() const { return m_songDuration; }
    QString bitrate() const { return m_bitrate; }
    bool isPlaying() const { return m_state == QLatin1String("play"); }
    bool isStopped() const { return m_state == QLatin1String("stop"); }
    // The current song as the lyrics views look it up, with its own title tag (empty for a song without
    // one, never the file that shows in its place); none while MPD has none (every song has a file, and
    // "---" is then no song's title).
    std::optional<LyricsSong> lyricsSong() const;

    // Mirrors MPD's "status" and "currentsong" replies into the fields. A song without a title shows its
    // file, and no song at all shows "---".
    void publish(const MPDRecord &status, const MPDRecord &song);
    // Back to what shows before MPD was ever reached: stopped, no song.
    void forget();

Q_SIGNALS:
    void currentTitleChanged();
    void currentArtistChanged();
    void currentAlbumChanged();
    void currentFileChanged();
    void stateChanged();
    void currentPosChanged();
    void audioFormatChanged();
    void elapsedChanged();
    void durationChanged();
    void bitrateChanged();
    void songChanged();

private:
    struct Fields {
        QString state;
        QString title;
        QString titleTag; // the song's "Title", empty without one
        QString artist;
        QString album;
        QString file;
        std::optional<qint64> pos;
        QString audioFormat;
        double elapsed = 0;
        double duration = 0;
        double songDuration = 0;
        QString bitrate;
    };
    void set(const Fields &fields);

    QString m_currentTitle = QStringLiteral("---");
    QString m_titleTag;
    QString m_currentArtist;
    QString m_currentAlbum;
    QString m_currentFile;
    QString m_state = QStringLiteral("stop");
    std::optional<qint64> m_currentPos;
    QString m_audioFormat;
    double m_elapsed = 0;
    double m_duration = 0;
    double m_songDuration = 0;
    QString m_bitrate;
};
