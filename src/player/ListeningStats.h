#pragma once

#include "core/Album.h"
#include "core/PlayHistory.h"
#include "player/PlayStatistics.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The listening statistics of the Stats page, computed without widgets from what the page loads: the
// library's duration, genre and label of every file, the play counts (MPD's stickers) and the play history.
//
// Two families of figures:
// - a period (Week, Month, Year) counts the history entries at or after its start date, each with the
//   duration the log wrote for it;
// - All Time counts the play counts, each song weighted by its duration in the library (0 for a file the
//   library no longer holds), while its weekday and hour figures come from the whole history.
//
// Units: times are seconds (double), counts 64-bit. Weekdays and hours are taken in the time zone of the
// "now" given to compute() (the local zone in the program). Every list is sorted by total time, largest
// first; records with equal times by name (albums by title, then artist), in code-point order.
// Everything here is a pure function, safe to run on any thread.
namespace ListeningStats {

enum class TimePeriod { Week, Month, Year, AllTime };

// The periods in picker order.
inline constexpr std::array<TimePeriod, 4> allPeriods = {TimePeriod::Week, TimePeriod::Month,
                                                         TimePeriod::Year, TimePeriod::AllTime};
// "Week", "Month", "Year", "All Time".
QString rawValue(TimePeriod period);
std::optional<TimePeriod> periodFromRawValue(const QString &text);
// `now` minus 7 days, 1 month or 1 year by the calendar of now's time zone (a month back from 31 March is
// the last day of February); none for All Time.
std::optional<QDateTime> startDate(TimePeriod period, const QDateTime &now);

struct ArtistStat {
    QString name;
    qint64 totalPlays = 0;
    double totalTime = 0;
    qint64 trackCount = 0; // songs counted into the record; 1 in a period list

    bool operator==(const ArtistStat &) const = default;
};

struct AlbumStat {
    QString title;
    QString artist;
    qint64 totalPlays = 0;
    double totalTime = 0;
    QString file; // one song of the album (the first one counted), for its cover

    bool operator==(const AlbumStat &) const = default;
};

struct GenreStat {
    QString name;
    double totalTime = 0;

    bool operator==(const GenreStat &) const = default;
};

struct LabelStat {
    QString name;
    double totalTime = 0;

    bool operator==(const LabelStat &) const = default;
};

struct DayStat {
    QString day; // "Mon" … "Sun"
    double hours = 0;

    bool operator==(const DayStat &) const = default;
};

struct HourStat {
    int hour = 0; // 0 … 23
    qint64 plays = 0;

    bool operator==(const HourStat &) const = default;
};

// What the library tells about each file (keyed by MPD file path): its duration, its genre (the track's,
// else the album's first, else empty) and its label (the track's, else the album's, possibly empty).
struct LibraryMaps {
    QHash<QString, double> trackDurations;
    QHash<QString, QString> trackGenres;
    QHash<QString, QString> trackLabels;
};

// Built over every track in library order; a later track with the same file replaces the earlier one.
LibraryMaps libraryMaps(const QList<Album> &albums);

// Everything the page loads.
struct Sources {
    LibraryMaps library;
    QList<PlayStatistics::PlayStats> playStats; // most played first
    QList<PlayHistory::Entry> history;          // log order, oldest first
};

// The five summary figures of the page for one period.
struct Summary {
    double listeningTime = 0; // seconds
    qint64 plays = 0;
    qint64 tracks = 0;
    qint64 artists = 0;
    qint64 albums = 0;

    bool operator==(const Summary &) const = default;
};

// Every list and figure for one period at one moment.
struct Figures {
    QList<PlayHistory::Entry> filteredHistory;
    QList<ArtistStat> periodArtists;
    QList<AlbumStat> periodAlbums;
    QList<GenreStat> periodGenres;
    QList<LabelStat> periodLabels;
    QList<ArtistStat> allTimeArtistStats;
    QList<AlbumStat> allTimeAlbumStats;
    QList<GenreStat> allTimeGenreStats;
    QList<LabelStat> allTimeLabelStats;
    QList<DayStat> dayOfWeekStats;  // always 7 rows, Monday first
    QList<HourStat> hourOfDayStats; // always 24 rows, hour 0 first
    double totalListeningTimeAllTime = 0;
    qint64 totalPlaysAllTime = 0;
    qint64 allTimeArtistCount = 0; // distinct artist texts as they are ("" and "Unknown" are two)
    qint64 allTimeAlbumCount = 0;  // distinct "artist|album" texts
    Summary summary;               // of the period the figures were computed for
};

// The all-time lists and totals: they depend only on the counts and the library, so a page computes
// them once per load and each period's figures take them over.
struct AllTime {
    QList<ArtistStat> artists;
    QList<AlbumStat> albums;
    QList<GenreStat> genres;
    QList<LabelStat> labels;
    double totalListeningTime = 0;
    qint64 totalPlays = 0;
    qint64 artistCount = 0;
    qint64 albumCount = 0;
};

// The history with its texts replaced by numbers, so a period's lists are summed without looking a text up:
// also made once per load. Each play keeps its line's position in the history.
struct HistoryIndex {
    struct Play {
        qint64 msecs = 0;    // the line's moment, milliseconds since the epoch
        double duration = 0; // as the line wrote it
        qsizetype line = 0;  // position in Sources::history
        int artist = 0;      // in artists
        int album = 0;       // in albums
        int file = 0;        // distinct files, numbered in order of first appearance
        int genre = -1;      // in genres; -1 for a song without any
        int label = -1;      // in labels; -1 for a song without one
    };
    QList<Play> plays;                         // one per history line, in log order
    QStringList artists;                       // "Unknown" for an empty artist
    QList<std::pair<QString, QString>> albums; // artist and title as the lines wrote them
    QStringList genres;
    QStringList labels;
    qsizetype fileCount = 0;
};

AllTime computeAllTime(const Sources &sources);
HistoryIndex indexHistory(const Sources &sources);
Figures compute(const Sources &sources, const AllTime &allTime, const HistoryIndex &index, TimePeriod period,
                const QDateTime &now);
Figures compute(const Sources &sources, TimePeriod period, const QDateTime &now);

// The summary's duration text; see Text::durationLarge.
QString formatDurationLarge(double seconds, const QString &suffix);

} // namespace ListeningStats
