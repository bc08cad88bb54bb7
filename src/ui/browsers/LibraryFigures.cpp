/*
 * Derives each figure with a fresh pass over the albums or tracks passed in, keeping no state
 * between calls. figuresOf bundles the album figures for the stats section, and its TrackSelection
 * overload counts tracks, albums, duration and performers in a single loop.
 */
#include "ui/browsers/LibraryFigures.h"

#include "core/Text.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace LibraryFigures {

namespace {

double durationOf(const Track &track)
{
    // NaN, infinities, zero and negative durations all count as 0, e.g. durations 200, NaN and -5
    // sum to 200.
    return std::isfinite(track.duration) && track.duration > 0 ? track.duration : 0;
}

} // namespace

double totalDuration(const QList<Album> &albums)
{
    double sum = 0;
    for (const Album &album : albums) {
        for (const Track &track : album.tracks)
            sum += durationOf(track);
    }
    return sum;
}

TrackFigures figuresOf(const TrackSelection &tracks)
{
    TrackFigures figures;
    figures.tracks = tracks.size();
    QSet<QString> titles;
    // A set of album titles counts distinct albums, sized up front because every track may bring a
    // new title.
    titles.reserve(tracks.size());
    // Exact repeats of a performer go first: a composer's thousands of tracks have far fewer performers.
    QSet<QString> seen;
    QStringList artists;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const Track &track = tracks.at(i);
        figures.duration += durationOf(track);
        titles.insert(track.album);
        if (!track.artist.isEmpty() && !seen.contains(track.artist)) {
            seen.insert(track.artist);
            artists.append(track.artist);
        }
    }
    figures.albums = titles.size();
    figures.performers = Text::distinctInCodePointOrder(artists);
    return figures;
}

QStringList allGenres(const QList<Album> &albums)
{
    QStringList genres;
    QSet<QString> seen;
    for (const Album &album : albums) {
        for (const QString &genre : album.genres) {
            const QString key = Text::lower(genre);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            genres.append(genre);
        }
    }
    return genres;
}

QStringList formats(const QList<Album> &albums)
{
    QStringList texts;
    for (const Album &album : albums) {
        const QString format = album.format();
        // Linear contains is used for the dedup; equality is exact, so "FLAC" and "flac" stay
        // separate entries.
        if (!format.isEmpty() && !texts.contains(format))
            texts.append(format);
    }
    std::sort(texts.begin(), texts.end(), Text::codePointLess);
    return texts;
}

std::optional<int> avgDR(const QList<Album> &albums)
{
    // The sums are 64-bit so many albums cannot overflow. For DR 13, 12 and 10 the sum is 35 over
    // 3 albums, giving 11 because integer division drops the remainder.
    qint64 sum = 0;
    qint64 count = 0;
    for (const Album &album : albums) {
        if (!album.avgDR)
            continue;
        sum += *album.avgDR;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    return int(sum / count);
}

QString dateRange(const QList<Album> &albums)
{
    QStringList dates;
    for (const Album &album : albums) {
        if (!album.date.isEmpty())
            dates.append(album.date);
    }
    if (dates.isEmpty())
        return {};
    // Code-point order puts a bare year before longer dates of that year. For "1980-03-01" and
    // "1975" the result is "1975 – 1980-03-01", joined by an en dash with spaces.
    const auto [first, last] = std::minmax_element(dates.cbegin(), dates.cend(), Text::codePointLess);
    if (*first == *last)
        return *first;
    return *first + QStringLiteral(" \u2013 ") + *last;
}

AlbumFigures figuresOf(const QList<Album> &albums)
{
    return {totalDuration(albums), dateRange(albums), formats(albums), avgDR(albums)};
}

QString formatNumber(const QString &count)
{
    // Text that does not parse as a whole number comes back unchanged.
    const std::optional<qint64> n = Text::toInt64(count);
    if (!n)
        return count;
    if (*n >= 1000000)
        return QString::asprintf("%.1fM", double(*n) / 1000000.0);
    if (*n >= 1000)
        return QString::asprintf("%.0fK", double(*n) / 1000.0);
    return count;
}

QString formatDuration(double seconds)
{
    return Text::hoursMinutes(seconds);
}

} // namespace LibraryFigures
