#pragma once

#include "core/MPDConf.h"

#include <QList>
#include <QString>

// The checks of MPD's configuration that the player relies on, as the settings window lists them:
// stickers (ratings, play counts and preferred versions live there), following links (music sources are
// links in the music folder), replay gain (off for bit-perfect playback), automatic updating and the
// database file. A pure function of the parsed configuration; an empty configuration (no file found)
// fails every check that needs a setting.
class MPDConfHealth {
public:
    struct Check {
        QString label; // the setting's name as written in mpd.conf
        bool passes = false;
        QString detail; // one line: the value, or what goes wrong without it
        bool operator==(const Check &) const = default;
    };

    // The six checks in display order: sticker_file, follow_outside_symlinks, follow_inside_symlinks,
    // replaygain, auto_update, db_file. "replaygain" passes only when unset or exactly "off" (letter case
    // counts); "auto_update" always passes, its detail telling whether MPD updates by itself.
    static QList<Check> checks(const MPDConf &conf);
};
