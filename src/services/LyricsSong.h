#pragma once

#include <QString>

// The song whose lyrics a view looks up: the playing song's artist, title and album, and its length in
// seconds (0 when unknown).
struct LyricsSong {
    QString artist;
    QString title;
    QString album;
    double duration = 0;
};
