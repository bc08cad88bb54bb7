#pragma once

#include "core/Album.h"
#include "core/Track.h"

#include <optional>
#include <utility>

namespace test {

namespace detail {

// What both builders share: the value being built, given out as such, and the setter of one of its fields.
template <class Value, class Self> class FieldBuilder {
public:
    operator Value() const { return m_value; }

protected:
    FieldBuilder() = default;
    explicit FieldBuilder(const Value &from) : m_value(from) {}

    template <typename Field, typename Given> Self &set(Field Value::*field, Given &&given)
    {
        m_value.*field = std::forward<Given>(given);
        return static_cast<Self &>(*this);
    }

    Value m_value;
};

} // namespace detail

// A song for a test, set field by field and taken as a Track:
//   const Track song = TrackBuilder(QStringLiteral("A/1.flac")).title(QStringLiteral("One")).rating(4);
// The file is the only field given at the start; every field not set keeps Track's default (empty texts,
// no DR, no queue id, position 0). Tests set fields through here only, so a change of Track's layout
// touches this builder alone.
class TrackBuilder : public detail::FieldBuilder<Track, TrackBuilder> {
public:
    explicit TrackBuilder(const QString &file = {}) { m_value.file = file; }
    // Another song like `from`, with the fields set after.
    explicit TrackBuilder(const Track &from) : FieldBuilder(from) {}

    TrackBuilder &id(const QString &id) { return set(&Track::id, id); }
    TrackBuilder &title(const QString &title) { return set(&Track::title, title); }
    TrackBuilder &artist(const QString &artist) { return set(&Track::artist, artist); }
    TrackBuilder &albumArtist(const QString &artist) { return set(&Track::albumArtist, artist); }
    TrackBuilder &album(const QString &album) { return set(&Track::album, album); }
    TrackBuilder &file(const QString &file) { return set(&Track::file, file); }
    TrackBuilder &pos(qint64 pos) { return set(&Track::pos, pos); }
    TrackBuilder &songId(std::optional<qint64> songId) { return set(&Track::songId, songId); }
    TrackBuilder &duration(double seconds) { return set(&Track::duration, seconds); }
    TrackBuilder &genre(const QString &genre) { return set(&Track::genre, genre); }
    TrackBuilder &date(const QString &date) { return set(&Track::date, date); }
    TrackBuilder &trackNumber(const QString &number) { return set(&Track::trackNumber, number); }
    TrackBuilder &composer(const QString &composer) { return set(&Track::composer, composer); }
    TrackBuilder &label(const QString &label) { return set(&Track::label, label); }
    TrackBuilder &country(const QString &country) { return set(&Track::country, country); }
    TrackBuilder &rating(qint64 rating) { return set(&Track::rating, rating); }
    TrackBuilder &dr(std::optional<qint64> dr) { return set(&Track::dr, dr); }
};

// An album for a test, set field by field and taken as an Album:
//   const Album album = AlbumBuilder(QStringLiteral("A/Blue")).title(QStringLiteral("Blue")).tracks({…});
// Its id and folder are the folder given, as a library load makes them; every other field not set keeps
// Album's default. numberedTracks() also gives each track the id a library load gives it.
class AlbumBuilder : public detail::FieldBuilder<Album, AlbumBuilder> {
public:
    explicit AlbumBuilder(const QString &folder) { m_value.id = m_value.folder = folder; }
    // Another album like `from` (e.g. one of the fixture library's), with the fields set after.
    explicit AlbumBuilder(const Album &from) : FieldBuilder(from) {}

    AlbumBuilder &title(const QString &title) { return set(&Album::title, title); }
    AlbumBuilder &artist(const QString &artist) { return set(&Album::artist, artist); }
    AlbumBuilder &date(const QString &date) { return set(&Album::date, date); }
    AlbumBuilder &originalDate(const QString &date) { return set(&Album::originalDate, date); }
    AlbumBuilder &label(const QString &label) { return set(&Album::label, label); }
    AlbumBuilder &catalogNumber(const QString &number) { return set(&Album::catalogNumber, number); }
    AlbumBuilder &country(const QString &country) { return set(&Album::country, country); }
    AlbumBuilder &musicbrainzAlbumId(const QString &id) { return set(&Album::musicbrainzAlbumId, id); }
    AlbumBuilder &genres(const QStringList &genres) { return set(&Album::genres, genres); }
    AlbumBuilder &avgDR(std::optional<qint64> dr) { return set(&Album::avgDR, dr); }
    // The tracks as given.
    AlbumBuilder &tracks(const QList<Track> &tracks) { return set(&Album::tracks, tracks); }
    // The tracks, each with the id a library load gives it: the album's id, "-" and its index from 0.
    AlbumBuilder &numberedTracks(const QList<Track> &tracks)
    {
        m_value.tracks = tracks;
        for (qsizetype n = 0; n < m_value.tracks.size(); ++n)
            m_value.tracks[n].id = m_value.id + QStringLiteral("-%1").arg(n);
        return *this;
    }
};

// Song `number` (from 1) of an album as a measured library holds it: its file is also its id, its title
// "Song <number>", it names the album artist (no track artist), the album and its track number, lasts 200 s
// and was measured at `dr`.
inline Track measuredSong(const QString &file, int number, const QString &albumArtist, const QString &album,
                          std::optional<qint64> dr)
{
    return TrackBuilder(file)
        .id(file)
        .title(QStringLiteral("Song %1").arg(number))
        .albumArtist(albumArtist)
        .album(album)
        .trackNumber(QString::number(number))
        .duration(200)
        .dr(dr);
}

} // namespace test
