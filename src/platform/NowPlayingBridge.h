#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>

// The desktop's view of what Quenlark plays, and the playback commands the desktop sends back (media keys,
// the shell's media controls, playerctl): MPRIS 2 on the D-Bus session bus, bus name
// "org.mpris.MediaPlayer2.quenlark", object "/org/mpris/MediaPlayer2" with the interfaces
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player.
//
// Quenlark plays nothing itself: the bridge only mirrors MPD's state as the player state hands it over
// once a second (update, clear), and passes every command it receives to the callbacks given to setup().
// Every change of PlaybackStatus or Metadata is announced with org.freedesktop.DBus.Properties
// .PropertiesChanged; Position is read on demand (it moves on between updates while playing), and a jump
// of the position that playing does not explain is announced with Seeked.
//
// Metadata: mpris:trackid (an object path made from the file's cache key), xesam:title, xesam:artist
// (a list of one), xesam:album, mpris:length (µs, when known) and mpris:artUrl, a file:// URL of the
// cover written as JPEG to ~/.quenlark/nowplaying/<cache key of the file>.jpg (only the current song's
// cover is kept there).
//
// One instance for the run, GUI thread only. Without a session bus (or when another process holds the
// name) the program runs without it and says so once.
class NowPlayingBridge : public QObject {
    Q_OBJECT

public:
    static QString busName() { return QStringLiteral("org.mpris.MediaPlayer2.quenlark"); }
    static QString objectPath() { return QStringLiteral("/org/mpris/MediaPlayer2"); }

    // What the desktop may ask for. Play only starts or resumes, pause only pauses, stop stops playback;
    // seek takes an absolute position in seconds.
    struct Commands {
        std::function<void()> play;
        std::function<void()> pause;
        std::function<void()> playPause;
        std::function<void()> next;
        std::function<void()> previous;
        std::function<void()> stop = {}; // may be left out of a setup(); then Stop does nothing
        std::function<void(double seconds)> seek;
    };

    // The song as it is published: texts, seconds, and the file (relative to MPD's music folder) that
    // identifies it.
    struct Info {
        QString title;
        QString artist;
        QString album;
        double duration = 0;
        double elapsed = 0;
        bool isPlaying = false;
        QString file;
    };

    static NowPlayingBridge *shared();

    // Goes on the session bus and takes the commands; only the first call does anything.
    void setup(Commands commands);
    bool isOnBus() const { return m_onBus; }

    // Publishes the song. A cover given with a new file becomes its artwork; for the same file the artwork
    // published before stays, even when this call brings none.
    void update(const Info &info, const std::optional<QImage> &coverImage);
    // The cover of a file, found after the file was published; ignored unless the file is still the one
    // published.
    void setCover(const QString &file, const QImage &cover);
    // Nothing plays: no song, status "Stopped".
    void clear();

    // --- what the MPRIS interfaces read and do ---
    QString playbackStatus() const;
    QVariantMap metadata() const;
    // The position in µs, moved on by the time since the last update while playing.
    qint64 position() const;
    const Commands &commands() const { return m_commands; }
    // Seeks by an offset in µs; past the end it skips to the next song, as MPRIS asks.
    void seekBy(qint64 offset);
    // Seeks to a position in µs of the given track; ignored for another track or a position outside it.
    void setPosition(const QString &trackId, qint64 position);

Q_SIGNALS:
    // The position jumped (µs); carried to the bus as Player.Seeked.
    void seeked(qint64 position);

private:
    NowPlayingBridge() = default;

    QString trackId() const;
    QString artPath(const QString &file) const;
    QCoro::Task<> writeArt(QString file, QImage cover, quint64 generation);
    void forgetArt();
    // Sends PropertiesChanged for whatever differs from what was announced last.
    void announce();

    Commands m_commands;
    bool m_commandsRegistered = false;
    bool m_onBus = false;

    Info m_info;
    bool m_hasSong = false;
    QElapsedTimer m_sinceUpdate;
    QString m_artUrl;
    QString m_artFile;
    quint64 m_artGeneration = 0;

    QString m_announcedStatus;
    QVariantMap m_announcedMetadata;
};
