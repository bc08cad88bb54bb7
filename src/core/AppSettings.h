#pragma once

#include "core/Result.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class OutputDevices;
class SecretStore;

// The process-wide settings object and the operations around it: where MPD listens and how to log in,
// MPD's music folder, the first-run flag, the web services' credentials and the device whose sample
// rate follows the music; the outside programs' locations; the music sources (links inside the music
// folder); and MPD's own configuration file.
//
// Plain settings persist in QSettings (organisation and application "Quenlark") under the keys
// "musicLibraryPath", "mpdHost", "mpdPort" (an integer), "hasCompletedSetup" (a boolean) and
// "sampleRateDeviceUID" and "analysisApplication" (the program that "Open in …" starts for audio
// analysis: a name found on the PATH or a path; empty for none). The credentials ("mpdPassword",
// "lastfmApiKey", "discogsKey", "discogsSecret") live in the secure store given to setSecretStore (the key as
// the entry name) and never in plain preferences; they are read once and then held in memory. A secure store
// may take a while to answer (a keyring service that starts), so the object reads them on a thread of its own
// from the moment it is made: a getter or setter of a credential waits until they have been read, and
// credentialsRead() tells without waiting. Without a store, or once it has failed, they are held for
// the run only, and one warning says so; credentialsKeptForThisRunOnly() tells, and the shared object
// emits credentialStorageChanged() when that becomes so.
//
// The MPD password belongs to the server (host and port, compared exactly) it was stored for, which
// "mpdPasswordServer" records as "<host>:<port>" beside the plain settings: mpdPassword() gives it only
// while mpdHost() and mpdPort() name that server, so a changed server gets no password until one is
// stored for it, and gets the old one back when the settings name the old server again. A password
// stored before servers were recorded belongs to the server the settings name when it is first read.
//
// Every assignment writes its store, also when the value is the same; the change signal is emitted
// only when the value differs. Settings are assigned on the GUI thread; every getter may be called
// from any thread. mpdPort() always lies within 1 to 65535.
//
// Operations that can fail return a Result (core/Result.h) whose failure carries a description for
// the user; they never throw.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString musicLibraryPath READ musicLibraryPath WRITE setMusicLibraryPath NOTIFY
                   musicLibraryPathChanged)
    Q_PROPERTY(QString mpdHost READ mpdHost WRITE setMpdHost NOTIFY mpdHostChanged)
    Q_PROPERTY(qint64 mpdPort READ mpdPort WRITE setMpdPort NOTIFY mpdPortChanged)
    Q_PROPERTY(QString mpdPassword READ mpdPassword WRITE setMpdPassword NOTIFY mpdPasswordChanged)
    Q_PROPERTY(bool hasCompletedSetup READ hasCompletedSetup WRITE setHasCompletedSetup NOTIFY
                   hasCompletedSetupChanged)
    Q_PROPERTY(QString lastfmApiKey READ lastfmApiKey WRITE setLastfmApiKey NOTIFY lastfmApiKeyChanged)
    Q_PROPERTY(QString discogsKey READ discogsKey WRITE setDiscogsKey NOTIFY discogsKeyChanged)
    Q_PROPERTY(QString discogsSecret READ discogsSecret WRITE setDiscogsSecret NOTIFY discogsSecretChanged)
    Q_PROPERTY(QString sampleRateDeviceUID READ sampleRateDeviceUID WRITE setSampleRateDeviceUID NOTIFY
                   sampleRateDeviceUIDChanged)
    Q_PROPERTY(QString analysisApplication READ analysisApplication WRITE setAnalysisApplication NOTIFY
                   analysisApplicationChanged)

public:
    // One "audio_output" block of MPD's configuration.
    struct MPDOutput {
        QString name; // never empty in a parsed output
        QString type; // the output plugin; empty when the block names none
        std::optional<QString> device;
        std::optional<QString> mixerType;
        std::optional<QString> path; // where a "fifo" output writes, "~" expanded
        bool operator==(const MPDOutput &) const = default;
    };

    // What Quenlark reads of one MPD configuration file. Paths have a leading "~" expanded. A detection
    // that found no usable file gives the empty description.
    struct MPDConf {
        std::optional<QString> musicDir;
        std::optional<QString> host;
        std::optional<qint64> port;
        std::optional<QString> confPath; // the file that was read
        std::optional<QString> stickerFile;
        bool followOutsideSymlinks = false;
        bool followInsideSymlinks = false;
        std::optional<QString> replaygain;
        bool autoUpdate = false;
        std::optional<QString> dbFile;
        std::optional<QString> pidFile;
        QList<MPDOutput> outputs; // in file order
        bool operator==(const MPDConf &) const = default;
    };

    // One music source: an entry of the music folder that MPD serves, a link to a folder elsewhere or
    // a plain sub-folder.
    struct MusicSource {
        QString id;     // the same as name
        QString name;   // the entry's file name inside the music folder
        QString target; // a link's destination as stored in it; a folder's own path
        bool operator==(const MusicSource &) const = default;
    };

    // The prerequisites the first-run wizard checks.
    struct DependencyStatus {
        std::optional<QString> mpd;
        std::optional<QString> ffmpeg;
        std::optional<QString> ffprobe;
        std::optional<QString> mpdConf; // the detected configuration file
        // The programs without a path, in the order "mpd", "ffmpeg", "ffprobe".
        QStringList missing() const;
    };

    // Where findBinary looks: the program that searches the program path, then folders in order.
    struct ToolSearch {
        QString which;
        QStringList folders;
        // "/usr/bin/which", then the usual folders of package managers and the system.
        static ToolSearch standard();
    };

    // The one settings object, made on first use from the preferences, the secret store and the
    // detected MPD configuration.
    static AppSettings *shared();

    // The store of the credentials of every settings object made from now on, and of every assignment
    // from now on; none keeps them in memory. Not owned: it must outlive its use. Installing a store
    // forgets that an earlier one failed.
    static void setSecretStore(SecretStore *store);
    // The machine's outputs that addAudioOutput consults; none lets it take every name as unique. Not
    // owned: it must outlive its use.
    static void setOutputDevices(OutputDevices *devices);

    // Makes a settings object as shared() does, from the stores and the given detection result. The
    // program uses shared(); separate objects are for tests, which need to re-read the stores.
    explicit AppSettings(const MPDConf &detected, QObject *parent = nullptr);
    ~AppSettings() override;

    // Finishes once the credentials have been read from their stores.
    QFuture<void> credentialsRead() const;
    // Whether credentials stored now are lost at the end of the run: no secure store is installed, or it
    // has failed.
    static bool credentialsKeptForThisRunOnly();

    QString musicLibraryPath() const;
    QString mpdHost() const;
    qint64 mpdPort() const;
    // The password of the server mpdHost() and mpdPort() name; empty when none was stored for it.
    QString mpdPassword() const;
    // The password stored for host:port; empty when the stored one belongs to another server.
    QString mpdPasswordFor(const QString &host, qint64 port) const;
    bool hasCompletedSetup() const;
    QString lastfmApiKey() const;
    QString discogsKey() const;
    QString discogsSecret() const;
    QString sampleRateDeviceUID() const;
    QString analysisApplication() const;

    void setMusicLibraryPath(const QString &value);
    void setMpdHost(const QString &value);
    // A port outside 1 to 65535 is ignored (the setting keeps its value).
    void setMpdPort(qint64 value);
    // Stores the password of the server mpdHost() and mpdPort() name now (empty: none).
    void setMpdPassword(const QString &value);
    void setHasCompletedSetup(bool value);
    void setLastfmApiKey(const QString &value);
    void setDiscogsKey(const QString &value);
    void setDiscogsSecret(const QString &value);
    void setSampleRateDeviceUID(const QString &value);
    void setAnalysisApplication(const QString &value);

    // Outside programs.
    // The full path of a program, or none. Runs `which` (its error output discarded), then tries the
    // folders; blocks until done. Each call searches anew.
    static std::optional<QString> findBinary(const QString &name);
    static std::optional<QString> findBinary(const QString &name, const ToolSearch &search);
    // Looked up at first use (also when used from several threads at once) and kept until
    // refreshToolPaths() looks them up again.
    static std::optional<QString> ffmpegPath();
    static std::optional<QString> ffprobePath();
    static std::optional<QString> mpdPath();
    static DependencyStatus dependencyStatus();
    // Looks the three programs up anew, so that one installed while Quenlark runs is seen from now on
    // by every user of the paths above. Blocks while the look-ups run.
    static void refreshToolPaths();
    // Where the paths above are looked up from now on (ToolSearch::standard() until set); the paths
    // already found are kept until the next refreshToolPaths().
    static void setToolSearch(const ToolSearch &search);

    // Music sources.
    // Sources live only in a music folder given by a full path other than the root folder. Why `folder`
    // cannot be one (empty, not a full path, "/"), for the user; none when it can. Whether it exists is
    // not asked.
    static std::optional<QString> musicFolderProblem(const QString &folder);
    // The sources in the music folder, by name in code-point order: links (to anything that exists)
    // and plain folders. Dangling links and plain files are left out; an unreadable folder, or one that
    // musicFolderProblem() refuses, gives none.
    QList<MusicSource> listMusicSources() const;
    // Every entry of the given folder that may be a source, by name in code-point order, hidden ones
    // included: every link whatever it points to (a file, a folder, nothing), with its destination as
    // stored, and every plain folder with its own path (folder + "/" + name). Plain files are skipped;
    // an unreadable folder, or one that musicFolderProblem() refuses, gives none.
    static QList<MusicSource> listMusicFolder(const QString &folder);
    // Creates the music folder when missing and links name inside it to targetPath (stored as given).
    // name must be one path component; an existing entry of that name is left as it is and refused, and
    // so is a folder that musicFolderProblem() refuses.
    Result<void> addMusicSource(const QString &name, const QString &targetPath);
    // The same inside the given music folder instead of the stored one.
    static Result<void> linkMusicSource(const QString &musicFolder, const QString &name,
                                        const QString &targetPath);
    // Removes the entry name of the music folder when, at that moment and without following it, it is
    // a symbolic link; anything else of that name (a real folder) is left alone without an error. A
    // missing entry, a name that is not one path component, or a music folder that
    // musicFolderProblem() refuses, fails, and nothing is removed.
    Result<void> removeMusicSource(const QString &name);

    // MPD's configuration file. Every call reads the file system anew.
    // The files tried, in order: MPD's own first choice "$XDG_CONFIG_HOME/mpd/mpd.conf", then
    // "~/.mpd/mpd.conf", "~/.mpdconf", "/etc/mpd.conf", "/usr/local/etc/mpd.conf",
    // "/opt/homebrew/etc/mpd.conf". QUENLARK_SYSTEM_MPD_CONFS (file paths joined by ':') replaces the
    // three system-wide files when set: the tests point it into their own folder, so that no test reads
    // or writes the machine's configuration.
    static QStringList mpdConfCandidates();
    // The file installMPDConf writes: the first candidate, so that both MPD and this detection find it.
    static QString installedMPDConfPath();
    // The first candidate that parseMPDConf accepts, else the empty description.
    static MPDConf detectFromMPDConf(const QStringList &candidates = mpdConfCandidates());
    // None when the file cannot be read as UTF-8 or names no music folder.
    static std::optional<MPDConf> parseMPDConf(const QString &path);
    // The named "audio_output" blocks of a configuration text, in file order.
    static QList<MPDOutput> parseAudioOutputs(const QString &text);
    // The complete configuration Quenlark installs (its pid file "~/.mpd/pid" lets `mpd --kill` stop
    // the server it started). Fails for a port outside 1 to 65535 or a value holding a line break;
    // values are quoted as MPD reads them.
    static Result<QString> generateMPDConf(const QString &musicDir, const QString &host, qint64 port);
    // Where installMPDConf wrote, and where the file it replaced went.
    struct MPDConfInstall {
        QString confPath;
        std::optional<QString> backupPath; // "<confPath>.bak"; none when no file was replaced
    };
    // Creates "~/.mpd" with its "playlists" folder and the music folder, writes the generated file to
    // installedMPDConfPath() and an ".mpdignore" that skips cue sheets into the music folder unless it
    // has one. Stops at the first failure. A replaced file is kept as "mpd.conf.bak"; an older backup
    // found there is first renamed to "mpd.conf.bak-<yyyyMMdd-HHmmss>" (with "-2", "-3", ... when
    // that name is taken), so no earlier file is ever lost.
    static Result<MPDConfInstall> installMPDConf(const QString &musicDir, const QString &host, qint64 port);
    // Appends the visualizer's FIFO output ("/tmp/mpd.fifo") to the detected file unless it mentions
    // "fifo" already. Reports nothing: without a file, or when it cannot be written, nothing changes.
    static void ensureFifoOutput(const QStringList &candidates = mpdConfCandidates());
    // Appends an ALSA output named name (device when name is empty) that plays to the ALSA device
    // `device` without a mixer and sends DSD as DoP. Returns the output name used. Fails with
    // "mpd.conf not found" when no configuration file is detected, and with the file's error when it
    // cannot be read or written.
    static Result<QString> addAudioOutput(const QString &name, const QString &device,
                                          const QStringList &candidates = mpdConfCandidates());

Q_SIGNALS:
    void musicLibraryPathChanged();
    void mpdHostChanged();
    void mpdPortChanged();
    void mpdPasswordChanged();
    void hasCompletedSetupChanged();
    void lastfmApiKeyChanged();
    void discogsKeyChanged();
    void discogsSecretChanged();
    void sampleRateDeviceUIDChanged();
    void analysisApplicationChanged();
    // Emitted by the shared object, on its thread, when credentials become kept for this run only.
    void credentialStorageChanged();

private:
    struct Private;
    Private *d;
};
