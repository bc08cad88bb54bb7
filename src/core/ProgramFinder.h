#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the outside programs Quenlark runs (mpd, ffmpeg, ffprobe) are on this machine.
//
// findBinary searches anew at every call and blocks while `which` runs. The three programs' paths are
// looked up at first use (also when used from several threads at once) and kept until
// refreshToolPaths() looks them up again; every getter may be called from any thread.
class ProgramFinder {
public:
    // The prerequisites the first-run set-up checks, filled field by field by its user.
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

    // The full path of a program, or none. Runs `which` (its error output discarded), then tries the
    // folders; blocks until done. Each call searches anew.
    static std::optional<QString> findBinary(const QString &name);
    static std::optional<QString> findBinary(const QString &name, const ToolSearch &search);
    static std::optional<QString> ffmpegPath();
    static std::optional<QString> ffprobePath();
    static std::optional<QString> mpdPath();
    // Looks the three programs up anew, so that one installed while Quenlark runs is seen from now on
    // by every user of the paths above. Blocks while the look-ups run.
    static void refreshToolPaths();
    // Where the paths above are looked up from now on (ToolSearch::standard() until set); the paths
    // already found are kept until the next refreshToolPaths().
    static void setToolSearch(const ToolSearch &search);
};
