/*
 * Turns per-file play counts and a play history into listening figures. allTimeOf groups the play
 * counts by artist, album, genre and label, weighting each count by the library's track duration.
 * indexHistory gives every history line dense numbers for its artist, album, genre, label and
 * file, so addPeriodFigures can sum any period by vector index and fill the weekday and hour
 * charts through a ZoneClock. compute joins the all-time totals with one period's figures; its
 * short overload builds both inputs on every call, while the long one takes them ready-made.
 */
#include "player/ListeningStats.h"

#include "core/Text.h"

#include <QSet>
#include <QTimeZone>
#include <QtNumeric>

#include <algorithm>
#include <limits>

namespace ListeningStats {

namespace {

// Name shared by plays with an empty artist and by files the library does not hold.
const QString kUnknown = QStringLiteral("Unknown");

// Play counts are read from stickers anyone may write: a sum that would pass the largest count stays there.
qint64 plusPlays(qint64 total, qint64 plays)
{
    // Saturates instead of wrapping: a total of max-1 plus 5 gives max, and a negative count that
    // overflows gives min.
    qint64 sum = 0;
    if (qAddOverflow(total, plays, &sum))
        return plays > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QString artistKey(const QString &artist)
{
    // Only the artist lists use this; album keys keep the raw artist, so an album with no artist
    // keeps an empty artist text.
    return artist.isEmpty() ? kUnknown : artist;
}

// An album is known by its artist and title: the text "artist|album", held as its two parts.
using AlbumKey = std::pair<QString, QString>;

// The genre a file is counted under: "Unknown" for a file the library does not hold; the empty text (left
// out of the lists) for a song without any genre.
QString genreKey(const LibraryMaps &library, const QString &file)
{
    // A library file whose track and album have no genre maps to the empty text through
    // libraryMaps, which the genre lists then leave out.
    const auto found = library.trackGenres.constFind(file);
    return found == library.trackGenres.cend() ? kUnknown : *found;
}

// Groups items into records by a key, keeping the order in which keys first appear.
template <typename Record, typename Key = QString> class Grouping {
public:
    // The record of `key`, made by `create` when the key is new; `created` tells which happened.
    template <typename Create> Record &at(const Key &key, Create create, bool &created)
    {
        // Records keep the order of first appearance; the hash maps each key to its record's
        // position in m_records.
        const auto found = m_index.constFind(key);
        created = found == m_index.cend();
        if (!created)
            return m_records[*found];
        m_index.insert(key, m_records.size());
        m_records.append(create());
        return m_records.last();
    }
    // Moves the records out while the index keeps stale positions, so it is called once, after the
    // last at().
    QList<Record> take() { return std::move(m_records); }

private:
    QHash<Key, qsizetype> m_index;
    QList<Record> m_records;
};

template <typename Record> void sortByTime(QList<Record> &records)
{
    // Sorts by descending time; equal times fall back to title then artist for records with a
    // title (albums), else to name, so the order does not depend on the input.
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
    // Drops the record of files that have no genre.
    records.removeIf([](const Record &record) { return record.name.isEmpty(); });
    return records;
}

// Adds `time` to the named record, making it when new.
template <typename Record> void addTime(Grouping<Record> &grouping, const QString &name, double time)
{
    bool created = false;
    Record &record = grouping.at(
        name,
        [&] {
            return Record{name, 0};
        },
        created);
    record.totalTime += time;
}

// Weekday (Monday = 0) and hour of a moment in one time zone. Keeps the zone's offset until the next
// transition, so a history in time order asks the zone only a few times a year.
class ZoneClock {
public:
    explicit ZoneClock(QTimeZone zone) : m_zone(std::move(zone)) {}

    std::pair<int, int> dayAndHour(qint64 ms)
    {
        // The starting range (from max, until min) is empty, so the first call always reads the
        // zone's offset.
        if (ms < m_from || ms >= m_until)
            takeOffsetAt(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        // Floor division for moments before the epoch: ms = -1 gives second -1, not 0, before the
        // offset is added.
        const qint64 local = ms / 1000 - (ms % 1000 < 0 ? 1 : 0) + m_offset;
        // Floors again: local = -1 gives days = -1 and secondOfDay = 86399, hour 23.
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
        // Searching from one millisecond later finds a transition that falls exactly on the
        // moment, so the cached range starts at it inclusively and ends before the next.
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

AllTime allTimeOf(const Sources &sources)
{
    AllTime allTime;
    Grouping<ArtistStat> artists;
    Grouping<AlbumStat, AlbumKey> albums;
    Grouping<GenreStat> genres;
    Grouping<LabelStat> labels;
    QSet<QString> artistTexts;
    for (const PlayStatistics::PlayStats &song : sources.playStats) {
        // A file missing from the library has duration 0, so its plays count but add no time.
        const double time = sources.library.trackDurations.value(song.file) * double(song.playCount);
        bool created = false;
        const QString artist = artistKey(song.artist);
        ArtistStat &artistStat = artists.at(
            artist,
            [&] {
                return ArtistStat{artist, 0, 0, 0};
            },
            created);
        artistStat.totalPlays = plusPlays(artistStat.totalPlays, song.playCount);
        artistStat.totalTime += time;
        // Counts play-count entries, one per entry in playStats.
        artistStat.trackCount += 1;

        // The first file seen for an album becomes the file stored with its record.
        AlbumStat &albumStat = albums.at(
            AlbumKey(song.artist, song.album),
            [&] {
                return AlbumStat{song.album, song.artist, 0, 0, song.file};
            },
            created);
        albumStat.totalPlays = plusPlays(albumStat.totalPlays, song.playCount);
        albumStat.totalTime += time;

        addTime(genres, genreKey(sources.library, song.file), time);
        const QString label = sources.library.trackLabels.value(song.file);
        if (!label.isEmpty())
            addTime(labels, label, time);

        // Raw texts: an empty artist and one literally named "Unknown" count as two here, though
        // they share one artist record above.
        artistTexts.insert(song.artist);
        allTime.totalListeningTime += time;
        allTime.totalPlays = plusPlays(allTime.totalPlays, song.playCount);
    }
    allTime.artists = artists.take();
    allTime.albums = albums.take();
    allTime.genres = withoutEmptyName(genres.take());
    allTime.labels = labels.take();
    allTime.artistCount = artistTexts.size();
    // One per distinct (artist, album) pair.
    allTime.albumCount = allTime.albums.size();
    sortByTime(allTime.artists);
    sortByTime(allTime.albums);
    sortByTime(allTime.genres);
    sortByTime(allTime.labels);
    return allTime;
}

// The number of `key` in `keys`, appended when new.
template <typename Key> int numbered(QHash<Key, int> &numbers, QList<Key> &keys, const Key &key)
{
    // Numbers are dense and in first-appearance order, so keys[number] is always the key that got
    // that number.
    const auto found = numbers.constFind(key);
    if (found != numbers.cend())
        return *found;
    const int number = int(keys.size());
    numbers.insert(key, number);
    keys.append(key);
    return number;
}

// What a period adds up for one artist, album, genre or label.
struct Sum {
    qint64 plays = 0;
    double time = 0;
    qsizetype firstLine = -1; // the first history line counted
};

void add(Sum &sum, const HistoryIndex::Play &play)
{
    // Each history line counts as one play with its own recorded duration, unlike the all-time
    // figures, which multiply library durations by play counts.
    sum.plays += 1;
    sum.time += play.duration;
    if (sum.firstLine < 0)
        sum.firstLine = play.line;
}

template <typename Record> Record timed(const QString &name, const Sum &sum)
{
    return Record{name, sum.time};
}

// The records of the keys that were counted (a record with a play is made even when its time is 0).
template <typename Key, typename Make>
auto recordsOf(const QList<Key> &keys, const std::vector<Sum> &sums, Make make)
{
    // decltype does not evaluate its operand, so keys.first() is never called on an empty list
    // here.
    QList<decltype(make(keys.first(), sums.front()))> records;
    for (qsizetype number = 0; number < keys.size(); ++number) {
        // Keys with no play in the period get no record; a play of zero seconds still makes one.
        if (sums[size_t(number)].plays > 0)
            records.append(make(keys.at(number), sums[size_t(number)]));
    }
    sortByTime(records);
    return records;
}

// The period lists, the weekday and hour figures and the summary over the plays at or after `from`.
void addPeriodFigures(Figures &figures, const Sources &sources, const HistoryIndex &index, qint64 from,
                      const QTimeZone &zone)
{
    std::vector<Sum> artists(size_t(index.artists.size()));
    std::vector<Sum> albums(size_t(index.albums.size()));
    std::vector<Sum> genres(size_t(index.genres.size()));
    std::vector<Sum> labels(size_t(index.labels.size()));
    // Marks each distinct file once, so summary.tracks counts files, not plays.
    std::vector<bool> files(size_t(index.fileCount));
    std::array<double, 7> daySeconds{};
    std::array<qint64, 24> hourPlays{};
    ZoneClock clock(zone);
    Summary &summary = figures.summary;
    for (const HistoryIndex::Play &play : index.plays) {
        if (play.msecs < from)
            continue;
        add(artists[size_t(play.artist)], play);
        add(albums[size_t(play.album)], play);
        // -1 means no genre or no label, so those plays reach no genre or label record.
        if (play.genre >= 0)
            add(genres[size_t(play.genre)], play);
        if (play.label >= 0)
            add(labels[size_t(play.label)], play);
        if (!files[size_t(play.file)]) {
            files[size_t(play.file)] = true;
            summary.tracks += 1;
        }
        summary.listeningTime += play.duration;
        summary.plays += 1;
        const auto [day, hour] = clock.dayAndHour(play.msecs);
        // Seconds per weekday, turned into hours below (5400 seconds becomes 1.5); the hour chart
        // counts plays instead.
        daySeconds[day] += play.duration;
        hourPlays[hour] += 1;
    }
    figures.periodArtists = recordsOf(index.artists, artists, [](const QString &name, const Sum &sum) {
        return ArtistStat{name, sum.plays, sum.time, 1};
    });
    figures.periodAlbums =
        recordsOf(index.albums, albums, [&](const std::pair<QString, QString> &key, const Sum &sum) {
            // The album's file is that of its first history line counted within the period.
            return AlbumStat{key.second, key.first, sum.plays, sum.time,
                             sources.history.at(sum.firstLine).file};
        });
    figures.periodGenres = recordsOf(index.genres, genres, timed<GenreStat>);
    figures.periodLabels = recordsOf(index.labels, labels, timed<LabelStat>);
    // Counts artists and albums with at least one play in the period.
    summary.artists = figures.periodArtists.size();
    summary.albums = figures.periodAlbums.size();

    static const char *const dayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int day = 0; day < 7; ++day)
        figures.dayOfWeekStats.append({QString::fromLatin1(dayNames[day]), daySeconds[day] / 3600});
    for (int hour = 0; hour < 24; ++hour)
        figures.hourOfDayStats.append({hour, hourPlays[hour]});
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
    // AllTime and any value the switch does not name give "All Time".
    return QStringLiteral("All Time");
}

std::optional<TimePeriod> periodFromRawValue(const QString &text)
{
    // Exact, case-sensitive match against each period's raw text; other text gives nullopt.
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
        // addMonths moves to the last valid day when the date does not exist, so 31 March goes
        // back to the last day of February.
        start = now.addMonths(-1);
        break;
    case TimePeriod::Year:
        start = now.addYears(-1);
        break;
    case TimePeriod::AllTime:
        return std::nullopt;
    }
    // An invalid now gives no start date, which compute handles as all time.
    if (!start.isValid())
        return std::nullopt;
    return start;
}

LibraryMaps libraryMaps(const QList<Album> &albums)
{
    LibraryMaps maps;
    for (const Album &album : albums) {
        // A track with no genre or label of its own takes the album's first genre or its label.
        const QString albumGenre = album.genres.isEmpty() ? QString() : album.genres.first();
        for (const Track &track : album.tracks) {
            // insert replaces, so a file held by two albums keeps the facts of the later one.
            maps.trackDurations.insert(track.file, track.duration);
            maps.trackGenres.insert(track.file, track.genre.isEmpty() ? albumGenre : track.genre.text());
            maps.trackLabels.insert(track.file, track.label.isEmpty() ? album.label : track.label.text());
        }
    }
    return maps;
}

AllTime computeAllTime(const Sources &sources)
{
    return allTimeOf(sources);
}

HistoryIndex indexHistory(const Sources &sources)
{
    // What the library says of a file, looked up once per file rather than once per line.
    struct FileFacts {
        int number = 0;
        int genre = -1;
        int label = -1;
    };
    HistoryIndex index;
    QHash<QString, int> artists;
    QHash<AlbumKey, int> albums;
    QHash<QString, int> genres;
    QHash<QString, int> labels;
    QHash<QString, FileFacts> files;
    index.plays.reserve(sources.history.size());
    files.reserve(sources.history.size());
    albums.reserve(sources.history.size() / 4);
    for (qsizetype line = 0; line < sources.history.size(); ++line) {
        const PlayHistory::Entry &entry = sources.history.at(line);
        auto facts = files.constFind(entry.file);
        if (facts == files.cend()) {
            // The file count before inserting is the next dense file number: the first new file
            // gets 0, the second 1.
            FileFacts made{int(files.size())};
            const QString genre = genreKey(sources.library, entry.file);
            if (!genre.isEmpty())
                made.genre = numbered(genres, index.genres, genre);
            const QString label = sources.library.trackLabels.value(entry.file);
            if (!label.isEmpty())
                made.label = numbered(labels, index.labels, label);
            facts = files.insert(entry.file, made);
        }
        // Each line becomes one Play holding its moment in milliseconds, duration, line number and
        // the numbers of its artist, album, file, genre and label.
        index.plays.append({entry.timestamp.toMSecsSinceEpoch(), entry.duration, line,
                            numbered(artists, index.artists, artistKey(entry.artist)),
                            numbered(albums, index.albums, AlbumKey(entry.artist, entry.album)),
                            facts->number, facts->genre, facts->label});
    }
    index.fileCount = files.size();
    return index;
}

Figures compute(const Sources &sources, const AllTime &allTime, const HistoryIndex &index, TimePeriod period,
                const QDateTime &now)
{
    Figures figures;
    const std::optional<QDateTime> start = startDate(period, now);
    // With no start, every play passes the filter in addPeriodFigures.
    const qint64 from = start ? start->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    if (start) {
        for (const HistoryIndex::Play &play : index.plays) {
            if (play.msecs >= from)
                figures.filteredHistory.append(sources.history.at(play.line));
        }
    } else {
        // All time takes the whole history as is.
        figures.filteredHistory = sources.history;
    }
    addPeriodFigures(figures, sources, index, from, now.timeZone());
    figures.allTimeArtistStats = allTime.artists;
    figures.allTimeAlbumStats = allTime.albums;
    figures.allTimeGenreStats = allTime.genres;
    figures.allTimeLabelStats = allTime.labels;
    figures.totalListeningTimeAllTime = allTime.totalListeningTime;
    figures.totalPlaysAllTime = allTime.totalPlays;
    figures.allTimeArtistCount = allTime.artistCount;
    figures.allTimeAlbumCount = allTime.albumCount;
    // For all time the summary is taken from the play counts instead of the history: tracks
    // becomes the number of play-count entries, while the period lists still come from the
    // history.
    if (period == TimePeriod::AllTime) {
        figures.summary = {allTime.totalListeningTime, allTime.totalPlays, qint64(sources.playStats.size()),
                           allTime.artistCount, allTime.albumCount};
    }
    return figures;
}

Figures compute(const Sources &sources, TimePeriod period, const QDateTime &now)
{
    // Builds the all-time totals and the history index on every call.
    return compute(sources, computeAllTime(sources), indexHistory(sources), period, now);
}

QString formatDurationLarge(double seconds, const QString &suffix)
{
    return Text::durationLarge(seconds, suffix);
}

} // namespace ListeningStats
