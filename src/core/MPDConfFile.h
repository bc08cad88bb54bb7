#pragma once

#include "core/MPDConf.h"
#include "core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class OutputDevices;

// MPD's configuration file: finding it, reading it, writing the one Quenlark installs and adding outputs
// to it. Every call reads the file system anew; operations that can fail return a Result whose failure
// carries a description for the user.
class MPDConfFile {
public:
    // Where installMPDConf wrote, and where the file it replaced went.
    struct MPDConfInstall {
        QString confPath;
        std::optional<QString> backupPath; // "<confPath>.bak"; none when no file was replaced
    };

    // The machine's outputs that addAudioOutput consults; none lets it take every name as unique. Not
    // owned: it must outlive its use.
    static void setOutputDevices(OutputDevices *devices);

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

    // The port MPD listens on under this configuration: its "port", else MPD's default 6600.
    static qint64 listeningPort(const MPDConf &conf);
    // Whether the file lies in the user's home folder and so configures this user's own MPD. A file
    // elsewhere (Debian's /etc/mpd.conf) belongs to the system-wide MPD, which runs as another user.
    static bool isUsersOwn(const QString &confPath);
    // Whether a detected configuration is that of the MPD Quenlark connects to on `port`: the user's own
    // file is; a system-wide one only when it has MPD listen on that very port (the user's own MPD may
    // run from a file that detection does not look at, beside the system's).
    static bool configuresServerOn(const MPDConf &conf, qint64 port);
    // None when the file cannot be read as UTF-8 or names no music folder.
    static std::optional<MPDConf> parseMPDConf(const QString &path);
    // The named "audio_output" blocks of a configuration text, in file order.
    static QList<MPDOutput> parseAudioOutputs(const QString &text);
    // The complete configuration Quenlark installs (its pid file "~/.mpd/pid" lets `mpd --kill` stop
    // the server it started). Fails for a port outside 1 to 65535 or a value holding a line break;
    // values are quoted as MPD reads them.
    static Result<QString> generateMPDConf(const QString &musicDir, const QString &host, qint64 port);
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
};
