/*
 * Turns a probe result and the library's album list into what the track page prints. audioRows,
 * fileRows and tagRows each build one section's labelled rows, using the text formatters above
 * them for the numeric fields. placeOfFile locates a file among the albums, and albumLink builds
 * on it to choose the album line's target. Nothing is shared between calls except the prefix list
 * that hiddenTagPrefixes builds once.
 */
#include "ui/editions/TrackFacts.h"

#include "core/Text.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace TrackFacts {

namespace {

qint64 integerOrZero(const QString &text)
{
    // Whatever Text::toInt64 gives no value for becomes 0, so a missing or unreadable field prints
    // as zero instead of failing.
    return Text::toInt64(text).value_or(0);
}

// True when the text reads as a number to a lenient reader ("inf", "1e999"), though not necessarily a
// finite one.
bool looksNumeric(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    // The empty check is needed: for empty bytes strtod leaves end at the start, which equals
    // start plus size 0 and would pass.
    if (bytes.isEmpty() || bytes.contains('\0'))
        return false;
    char *end = nullptr;
    std::strtod(bytes.constData(), &end);
    // Numeric only when strtod consumed every byte: "12abc" stops after "12" and fails. Leading
    // whitespace is skipped by strtod, so " 12" passes.
    return end == bytes.constData() + bytes.size();
}

} // namespace

QString sampleRateText(const QString &sampleRate)
{
    const qint64 hertz = integerOrZero(sampleRate);
    // 44100 gives "44.1 kHz"; 0, negatives and unreadable text take this branch ("0 Hz").
    if (hertz < 1000)
        return QString::number(hertz) + QStringLiteral(" Hz");
    return QString::asprintf("%.1f kHz", double(hertz) / 1000.0);
}

QString bitrateText(const QString &bitrate)
{
    // Integer division truncates, so 128500 gives "128 kbps".
    return QString::number(integerOrZero(bitrate) / 1000) + QStringLiteral(" kbps");
}

QString durationText(const QString &duration)
{
    // Whole minutes must fit an int for "%d".
    constexpr double limit = double(std::numeric_limits<int>::max()) * 60.0;
    const std::optional<double> read = Text::toFiniteDouble(duration);
    // Two texts stand as given: one strtod accepts that has no finite reading ("inf", "nan"), and
    // a finite one at or beyond the limit either way. "N/A" is neither, so it falls through as 0
    // and gives "0:00 (0.000s)".
    if (!read ? looksNumeric(duration) : std::abs(*read) >= limit)
        return duration;
    const double seconds = std::max(0.0, read.value_or(0.0));
    // Negatives were clamped to 0 just above. 215.373 truncates to 215, giving minutes 3 and
    // seconds 35.
    const auto whole = qint64(seconds);
    return QString::asprintf("%d:%02d (%.3fs)", int(whole / 60), int(whole % 60), seconds);
}

QString formatFileSize(qint64 bytes)
{
    // The comparisons are strict: exactly 1,000,000,000 bytes prints "1000.0 MB" and exactly
    // 1,000,000 prints "1000.0 KB".
    if (bytes > 1'000'000'000)
        return QString::asprintf("%.2f GB", double(bytes) / 1e9);
    if (bytes > 1'000'000)
        return QString::asprintf("%.1f MB", double(bytes) / 1e6);
    return QString::asprintf("%.1f KB", double(bytes) / 1e3);
}

QList<Row> audioRows(const TrackMetadata &m)
{
    QList<Row> rows;
    // This row is always present, even when both names are empty.
    rows.append({QStringLiteral("Codec"), m.codecLong.isEmpty() ? m.codec : m.codecLong});
    if (!m.sampleRate.isEmpty())
        rows.append({QStringLiteral("Sample Rate"), sampleRateText(m.sampleRate)});
    // A bit depth of "0" is dropped just like a missing one.
    if (!m.bitDepth.isEmpty() && m.bitDepth != QLatin1String("0"))
        rows.append({QStringLiteral("Bit Depth"), m.bitDepth + QStringLiteral(" bit")});
    if (!m.sampleFormat.isEmpty())
        rows.append({QStringLiteral("Sample Format"), m.sampleFormat});
    // Channels always gets a row, even with a count of 0.
    QString channels = QString::number(m.channels);
    if (!m.channelLayout.isEmpty())
        channels += QStringLiteral(" (") + m.channelLayout + QLatin1Char(')');
    rows.append({QStringLiteral("Channels"), channels});
    if (!m.duration.isEmpty())
        rows.append({QStringLiteral("Duration"), durationText(m.duration)});
    // "0" is dropped, but other unreadable text such as "N/A" still shows as "0 kbps".
    if (!m.bitrate.isEmpty() && m.bitrate != QLatin1String("0"))
        rows.append({QStringLiteral("Bitrate"), bitrateText(m.bitrate)});
    return rows;
}

QList<Row> fileRows(const TrackMetadata &m, const QString &file)
{
    QList<Row> rows{{QStringLiteral("Path"), file}};
    if (!m.formatName.isEmpty())
        rows.append({QStringLiteral("Format"), m.formatName});
    if (!m.fileSize.isEmpty())
        rows.append({QStringLiteral("Size"), formatFileSize(integerOrZero(m.fileSize))});
    return rows;
}

const QStringList &hiddenTagPrefixes()
{
    // Built once on first call. The entries are prefixes, so each one hides every key that starts
    // with it.
    static const QStringList prefixes{
        QStringLiteral("musicbrainz"), QStringLiteral("acoustid"),       QStringLiteral("script"),
        QStringLiteral("replaygain"),  QStringLiteral("encoder"),        QStringLiteral("barcode"),
        QStringLiteral("asin"),        QStringLiteral("isrc"),           QStringLiteral("catalognumber"),
        QStringLiteral("media"),       QStringLiteral("totaldiscs"),     QStringLiteral("totaltracks"),
        QStringLiteral("tracktotal"),  QStringLiteral("disctotal"),      QStringLiteral("releasestatus"),
        QStringLiteral("releasetype"), QStringLiteral("releasecountry"),
    };
    return prefixes;
}

QList<Row> tagRows(const QMap<QString, QString> &tags)
{
    // A QMap keeps its keys in plain case-sensitive order already.
    QList<Row> rows;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        // Lower-cased only for the comparison; the row keeps the key as written.
        const QString key = it.key().toLower();
        // Both calls return the same static list, so the begin and end iterators belong to one
        // container.
        const bool hidden = std::any_of(hiddenTagPrefixes().cbegin(), hiddenTagPrefixes().cend(),
                                        [&](const QString &prefix) { return key.startsWith(prefix); });
        if (!hidden)
            rows.append({it.key(), it.value()});
    }
    return rows;
}

std::optional<TrackPosition> placeOfFile(const QString &file, const QList<Album> &allAlbums)
{
    const auto trackOf = [&](const Album &album) -> std::optional<int> {
        const auto found = std::find_if(album.tracks.cbegin(), album.tracks.cend(),
                                        [&](const Track &track) { return track.file == file; });
        // This is the index of the first track with that file, so a file listed twice in one album
        // yields its earlier position.
        return found == album.tracks.cend() ? std::nullopt
                                            : std::optional<int>(int(found - album.tracks.cbegin()));
    };
    // The full walk is for cue sheets, whose tracks lie below the sheet rather than in the album's folder.
    const QString folder = QFileInfo(file).path();
    for (int i = 0; i < allAlbums.size(); ++i) {
        if (allAlbums.at(i).folder != folder)
            continue;
        if (const std::optional<int> track = trackOf(allAlbums.at(i)))
            return TrackPosition{i, *track};
    }
    for (int i = 0; i < allAlbums.size(); ++i) {
        if (const std::optional<int> track = trackOf(allAlbums.at(i)))
            return TrackPosition{i, *track};
    }
    return std::nullopt;
}

std::optional<Album> albumLink(const Track &track, const QList<Album> &allAlbums)
{
    // Without an album name there is no link, even when the file itself is in the library.
    if (track.album.isEmpty())
        return std::nullopt;
    if (const std::optional<TrackPosition> place = placeOfFile(track.file, allAlbums))
        return allAlbums.at(place->album);
    // The fallback compares title and artist exactly, case included.
    const QString artist = track.albumArtist.isEmpty() ? track.artist : track.albumArtist;
    for (const Album &album : allAlbums) {
        if (album.title == track.album && album.artist == artist)
            return album;
    }
    return std::nullopt;
}

} // namespace TrackFacts
