#include "player/ListeningStats.h"

#include "core/Text.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace ListeningStats {

namespace {

const QString kUnknown = QStringLiteral("Unknown");

QString artistKey(const QString &artist)
{
    return artist.isEmpty() ? kUnknown : artist;
}

// An album is known by its artist and title: the text "artist|album", held as its two parts.
using AlbumKey = std::pair<QString, QString>;

// The genre a file is counted under: "Unknown" for a file the library does not hold; the empty text (left
// out of the lists) for a song without any genre.
QString genreKey(const LibraryMaps &library, const QString &file)
{
    const auto found = library.trackGenres.constFind(file);
    return found == library.trackGenres.cend() ? kUnknown : *found;
}

// Groups items into records by a key, keeping the order in which keys first appear.
template <typename Record, typename Key = QString> class Grouping {
public:
    // The record of `key`, made by `create` when the key is new; `created` tells which happened.
    template <typename Create> Record &at(const Key &key, Create create, bool &created)
    {
        const auto found = m_index.constFind(key);
        created = found == m_index.cend();
        if (!created)
            return m_records[*found];
        m_index.insert(key, m_records.size());
        m_records.append(create());
        return m_records.last();
    }
    QList<Record> take() { return std::move(m_records); }

private:
    QHash<Key, qsizetype> m_index;
    QList<Record> m_records;
};

template <typename Record> void sortByTime(QList<Record> &records)
{
    std::sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        if (a.totalTime != b.totalTime)
            return a.totalTime > b.totalTime;
        if constexpr (requires { a.title; })
            return std::tie(a.title, a.artist) < std::tie(b.title, b.artist);
        else
            return a.name < b.name;
    });
}

template <typename Record> QList<Record> withoutEmptyName(QList<Record> records)
{
    records.removeIf([](const Record &record) { return record.name.isEmpty(); });
    return records;
}

// Adds `time` to the named record, making it when new.
template <typename Record> void addTime(Grouping<Record> &grouping, const QString &name, double time)
{
    bool created = false;
    Record &record = grouping.at(name, [&] { return Record{name, 0}; }, created);
    record.totalTime += time;
}

// Weekday (Monday = 0) and hour of a moment in one time zone. Keeps the zone's offset until the next
// transition, so a history in time order asks the zone only a few times a year.
class ZoneClock {
public:
    explicit ZoneClock(QTimeZone zone) : m_zone(std::move(zone)) {}

    std::pair<int, int> dayAndHour(const QDateTime &moment)
    {
        const qint64 ms = moment.toMSecsSinceEpoch();
        if (ms < m_from || ms >= m_until)
            takeOffsetAt(moment);
        const qint64 local = ms / 1000 - (ms % 1000 < 0 ? 1 : 0) + m_offset;
        const qint64 days = local / 86400 - (local % 86400 < 0 ? 1 : 0);
        const qint64 secondOfDay = local - days * 86400;
        // 1 January 1970 was a Thursday, index 3.
        const int weekday = int(((days + 3) % 7 + 7) % 7);
        return {weekday, int(secondOfDay / 3600)};
    }

private:
    void takeOffsetAt(const QDateTime &moment)
    {
        m_offset = m_zone.offsetFromUtc(moment);
        m_from = std::numeric_limits<qint64>::min();
        m_until = std::numeric_limits<qint64>::max();
        if (!m_zone.hasTransitions())
            return;
        const QTimeZone::OffsetData previous = m_zone.previousTransition(moment.addMSecs(1));
        const QTimeZone::OffsetData next = m_zone.nextTransition(moment);
        if (previous.atUtc.isValid())
            m_from = previous.atUtc.toMSecsSinceEpoch();
        if (next.atUtc.isValid())
            m_until = next.atUtc.toMSecsSinceEpoch();
    }

    QTimeZone m_zone;
    qint64 m_offset = 0;
    qint64 m_from = std::numeric_limits<qint64>::max();
    qint64 m_until = std::numeric_limits<qint64>::min();
};

QList<PlayHistory::Entry> filtered(const QList<PlayHistory::Entry> &history, TimePeriod period, const QDateTime &now)
{
    const std::optional<QDateTime> start = startDate(period, now);
    if (!start)
        return history;
    const qint64 from = start->toMSecsSinceEpoch();
    QList<PlayHistory::Entry> entries;
    for (const PlayHistory::Entry &entry : history) {
        if (entry.timestamp.toMSecsSinceEpoch() >= from)
            entries.append(entry);
    }
    return entries;
}

void addPeriodLists(Figures &figures, const LibraryMaps &library)
{
    Grouping<ArtistStat> artists;
    Grouping<AlbumStat, AlbumKey> albums;
    Grouping<GenreStat> genres;
    Grouping<LabelStat> labels;
    for (const PlayHistory::Entry &entry : std::as_const(figures.filteredHistory)) {
        bool created = false;
        const QString artist = artistKey(entry.artist);
        ArtistStat &artistStat = artists.at(artist, [&] { return ArtistStat{artist, 0, 0, 1}; }, created);
        artistStat.totalPlays += 1;
        artistStat.totalTime += entry.duration;

        AlbumStat &albumStat = albums.at(
            AlbumKey(entry.artist, entry.album),
            [&] { return AlbumStat{entry.album, entry.artist, 0, 0, entry.file}; }, created);
        albumStat.totalPlays += 1;
        albumStat.totalTime += entry.duration;

        addTime(genres, genreKey(library, entry.file), entry.duration);
        const QString label = library.trackLabels.value(entry.file);
        if (!label.isEmpty())
            addTime(labels, label, entry.duration);
    }
    figures.periodArtists = artists.take();
    figures.periodAlbums = albums.take();
    figures.periodGenres = withoutEmptyName(genres.take());
    figures.periodLabels = labels.take();
}

AllTime allTimeOf(const Sources &sources)
{
    AllTime allTime;
    Grouping<ArtistStat> artists;
    Grouping<AlbumStat, AlbumKey> albums;
    Grouping<GenreStat> genres;
    Grouping<LabelStat> labels;
    QSet<QString> artistTexts;
    for (const PlayerViewModel::PlayStats &song : sources.playStats) {
        const double time = sources.library.trackDurations.value(song.file) * double(song.playCount);
        bool created = false;
        const QString artist = artistKey(song.artist);
        ArtistStat &artistStat = artists.at(artist, [&] { return ArtistStat{artist, 0, 0, 0}; }, created);
        artistStat.totalPlays += song.playCount;
        artistStat.totalTime += time;
        artistStat.trackCount += 1;

        AlbumStat &albumStat = albums.at(
            AlbumKey(song.artist, song.album), [&] { return AlbumStat{song.album, song.artist, 0, 0, song.file}; },
            created);
        albumStat.totalPlays += song.playCount;
        albumStat.totalTime += time;

        addTime(genres, genreKey(sources.library, song.file), time);
        const QString label = sources.library.trackLabels.value(song.file);
        if (!label.isEmpty())
            addTime(labels, label, time);

        artistTexts.insert(song.artist);
        allTime.totalListeningTime += time;
        allTime.totalPlays += song.playCount;
    }
    allTime.artists = artists.take();
    allTime.albums = albums.take();
    allTime.genres = withoutEmptyName(genres.take());
    allTime.labels = labels.take();
    allTime.artistCount = artistTexts.size();
    allTime.albumCount = allTime.albums.size();
    sortByTime(allTime.artists);
    sortByTime(allTime.albums);
    sortByTime(allTime.genres);
    sortByTime(allTime.labels);
    return allTime;
}

void addClockFigures(Figures &figures, const QTimeZone &zone)
{
    static const char *const dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::array<double, 7> daySeconds{};
    std::array<qint64, 24> hourPlays{};
    ZoneClock clock(zone);
    for (const PlayHistory::Entry &entry : std::as_const(figures.filteredHistory)) {
        const auto [day, hour] = clock.dayAndHour(entry.timestamp);
        daySeconds[day] += entry.duration;
        hourPlays[hour] += 1;
    }
    for (int day = 0; day < 7; ++day)
        figures.dayOfWeekStats.append({QString::fromLatin1(dayNames[day]), daySeconds[day] / 3600});
    for (int hour = 0; hour < 24; ++hour)
        figures.hourOfDayStats.append({hour, hourPlays[hour]});
}

Summary summaryOf(const Figures &figures, const Sources &sources, TimePeriod period)
{
    if (period == TimePeriod::AllTime) {
        return {figures.totalListeningTimeAllTime, figures.totalPlaysAllTime, qint64(sources.playStats.size()),
                figures.allTimeArtistCount, figures.allTimeAlbumCount};
    }
    Summary summary;
    QSet<QString> files;
    for (const PlayHistory::Entry &entry : figures.filteredHistory) {
        summary.listeningTime += entry.duration;
        files.insert(entry.file);
    }
    summary.plays = figures.filteredHistory.size();
    summary.tracks = files.size();
    summary.artists = figures.periodArtists.size();
    summary.albums = figures.periodAlbums.size();
    return summary;
}

} // namespace

QString rawValue(TimePeriod period)
{
    switch (period) {
    case TimePeriod::Week:
        return QStringLiteral("Week");
    case TimePeriod::Month:
        return QStringLiteral("Month");
    case TimePeriod::Year:
        return QStringLiteral("Year");
    case TimePeriod::AllTime:
        break;
    }
    return QStringLiteral("All Time");
}

std::optional<TimePeriod> periodFromRawValue(const QString &text)
{
    for (TimePeriod period : allPeriods) {
        if (rawValue(period) == text)
            return period;
    }
    return std::nullopt;
}

std::optional<QDateTime> startDate(TimePeriod period, const QDateTime &now)
{
    QDateTime start;
    switch (period) {
    case TimePeriod::Week:
        start = now.addDays(-7);
        break;
    case TimePeriod::Month:
        start = now.addMonths(-1);
        break;
    case TimePeriod::Year:
        start = now.addYears(-1);
        break;
    case TimePeriod::AllTime:
        return std::nullopt;
    }
    if (!start.isValid())
        return std::nullopt;
    return start;
}

LibraryMaps libraryMaps(const QList<Album> &albums)
{
    LibraryMaps maps;
    for (const Album &album : albums) {
        const QString albumGenre = album.genres.isEmpty() ? QString() : album.genres.first();
        for (const Track &track : album.tracks) {
            maps.trackDurations.insert(track.file, track.duration);
            maps.trackGenres.insert(track.file, track.genre.isEmpty() ? albumGenre : track.genre);
            maps.trackLabels.insert(track.file, track.label.isEmpty() ? album.label : track.label);
        }
    }
    return maps;
}

AllTime computeAllTime(const Sources &sources)
{
    return allTimeOf(sources);
}

Figures compute(const Sources &sources, const AllTime &allTime, TimePeriod period, const QDateTime &now)
{
    Figures figures;
    figures.filteredHistory = filtered(sources.history, period, now);
    addPeriodLists(figures, sources.library);
    sortByTime(figures.periodArtists);
    sortByTime(figures.periodAlbums);
    sortByTime(figures.periodGenres);
    sortByTime(figures.periodLabels);
    figures.allTimeArtistStats = allTime.artists;
    figures.allTimeAlbumStats = allTime.albums;
    figures.allTimeGenreStats = allTime.genres;
    figures.allTimeLabelStats = allTime.labels;
    figures.totalListeningTimeAllTime = allTime.totalListeningTime;
    figures.totalPlaysAllTime = allTime.totalPlays;
    figures.allTimeArtistCount = allTime.artistCount;
    figures.allTimeAlbumCount = allTime.albumCount;
    addClockFigures(figures, now.timeZone());
    figures.summary = summaryOf(figures, sources, period);
    return figures;
}

Figures compute(const Sources &sources, TimePeriod period, const QDateTime &now)
{
    return compute(sources, computeAllTime(sources), period, now);
}

QString formatDurationLarge(double seconds, const QString &suffix)
{
    return Text::durationLarge(seconds, suffix);
}

} // namespace ListeningStats
