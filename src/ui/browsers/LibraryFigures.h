#pragma once

#include "core/Album.h"
#include "core/TrackSelection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the library knows of a set of albums (an artist's, a composer's), as the detail panels of the
// browsers show it under "In your library", and the number and duration forms those panels use.
// Computed from the albums each time; nothing is kept.
namespace LibraryFigures {

// The sum of every track's duration, in seconds; durations that are not finite or are negative add
// nothing.
double totalDuration(const QList<Album> &albums);
// The albums' genres in album order, each once regardless of letter case; the first spelling met wins.
QStringList allGenres(const QList<Album> &albums);
// The albums' format texts ("FLAC", "FLAC / MP3"), empty ones dropped, each once, in code-point order.
QStringList formats(const QList<Album> &albums);
// The whole-number mean of the albums' DR values (remainder dropped); none when no album has one.
std::optional<int> avgDR(const QList<Album> &albums);
// The earliest and latest non-empty date texts in code-point order: "1975 – 1980-03-01", a single date
// when they are equal, empty when no album is dated.
QString dateRange(const QList<Album> &albums);

// What the library holds of a set of albums (an artist's): the figures above, together.
struct AlbumFigures {
    double duration = 0;      // seconds, as totalDuration
    QString period;           // as dateRange
    QStringList formats;      // as formats
    std::optional<int> avgDR; // as avgDR
};
// The figures of the albums. Pure; runs on any thread.
AlbumFigures figuresOf(const QList<Album> &albums);

// What the library holds of a set of tracks (a composer's).
struct TrackFigures {
    qsizetype tracks = 0;
    qsizetype albums = 0;   // different album titles, compared exactly; an empty title is one of them
    double duration = 0;    // seconds, as totalDuration of albums
    QStringList performers; // the non-empty artists, each once, in code-point order
};
// The figures of the tracks. Pure; runs on any thread.
TrackFigures figuresOf(const TrackSelection &tracks);

// A count as a service writes it, shortened: from a million on "1.5M" (one decimal), from a thousand on
// "12K" (rounded); smaller, negative and anything that is not a plain decimal whole number (an empty
// text, "12,345") unchanged.
QString formatNumber(const QString &count);
// "59 min" below an hour, "1h 2min" from an hour on; seconds are cut.
QString formatDuration(double seconds);

} // namespace LibraryFigures
