#pragma once

#include <QString>

#include <optional>

// How a rebuild of MPD's database is done, decided from what is known of the MPD the settings point at.
//
// Stopping MPD and deleting its database file is only sound for an MPD that is this user's own and
// whose configuration file is the one read here: the server at the settings' host and port is then the
// one that file describes, and it can be stopped and started again through that file or the user's
// systemd unit. Every other server (a remote one, the system-wide instance, one that cannot be stopped
// through its own file or unit) is asked to re-read every file with MPD's "rescan" instead, which
// touches no sticker.
//
// make() is a pure function of the facts; MpdOwnership gathers them on this machine.
class RebuildPlan {
public:
    enum class Way {
        UserUnit, // systemctl --user stop / start mpd.service, then the database file is removed
        Direct,   // mpd --kill <conf> / mpd <conf>, then the database file is removed
        Rescan,   // MPD's "rescan": every file read again, the database file kept
        Refused,  // no sound way: see refusal
    };

    // What a database path is on disk (links are not followed).
    enum class FileKind { Missing, Regular, Link, Folder, Other };

    struct Facts {
        bool remote = false;             // the settings' host is another machine
        QString home;                    // the user's home folder
        std::optional<QString> confPath; // the detected configuration file
        qint64 confPort = 6600;          // the port that file gives MPD (MPD's default when it names none)
        qint64 storedPort = 6600;        // the port the settings connect to
        bool unitActive = false;         // the user unit mpd.service is active
        bool socketActive = false;       // the user unit mpd.socket is active
        std::optional<QString> unitConf; // the file the unit's MPD reads (MPD's own first choice)
        bool pidFileRunning = false;     // the file's pid_file names our MPD (see MpdOwnership)
        std::optional<QString> dbFile;   // the file's db_file
        FileKind dbKind = FileKind::Missing;
        std::optional<QString> stickerFile; // the file's sticker_file
    };

    Way way = Way::Rescan;
    std::optional<QString> confPath;   // the file MPD is stopped and started with (UserUnit, Direct)
    std::optional<QString> removeFile; // the database file to delete while MPD is stopped, when it exists
    bool keepsStickers = true;         // the stickers are in another file than the one deleted
    QString note;                      // why a file of this user's MPD is kept, or why nothing is done

    static RebuildPlan make(const Facts &facts);

    // The confirmation's message: what will happen, in the user's words.
    QString confirmationText() const;
    bool stopsMpd() const { return way == Way::UserUnit || way == Way::Direct; }
};
