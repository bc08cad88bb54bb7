#pragma once

// The generated libraries the benchmarks run over, made in memory (no MPD, no files).
//
// A numbered library (the default) is what each benchmark has always measured against: album a is
// "Album a" by "Artist a / albumsPerArtist", in the folder "<artist>/<title>", with songsPerAlbum songs
// "Song t" in "<folder>/<t + 1>.flac" (t from 0). A benchmark states only where its library differs: other
// names (`artist`, `title`, `folder`, `songTitle`, `songFile`) and what it adds to each album and song
// (`eachAlbum`, `eachSong`: genres, labels, DR values and the like). With `songs` set, the albums are made
// until that many songs exist, the last album cut short.
//
// With BENCH_LIBRARY=collection in the environment, every benchmark runs instead over a library like a real
// collection (the shape of bench/collection_library.py): every song its own title and path; artists,
// albums and titles with diacritics; albums in "Artist/Year - Album (Edition)" folders, songs in
// "NN - Title.flac", about a sixth of the releases in two or three editions; 60 % of the albums with
// MusicBrainz album and track ids, half with an album artist and a label; 6 to 16 songs an album. It has
// as many songs as the numbered one would, or as many albums when the benchmark asks for a count of albums;
// the numbered names are not used, `eachAlbum` and `eachSong` still add what the benchmark needs. The same
// seed makes the same library.

#include "core/Album.h"
#include "core/Track.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <iterator>

namespace bench {

struct LibraryShape {
    int albums = 10000;
    int songs = 0; // when above 0, albums are made until this many songs exist (and `albums` is not used)
    int songsPerAlbum = 10;
    int albumsPerArtist = 5;
    // Each is given the album's number a from 0; songs their index t in the album and their number n in
    // the library, both from 0. Unset ones give the names above.
    std::function<int(int a)> songsIn;
    std::function<QString(int a)> artist;
    std::function<QString(int a)> title;
    std::function<QString(const Album &album, int a)> folder;
    std::function<QString(int a, int t, int n)> songTitle;
    std::function<QString(const Album &album, int a, int t, int n)> songFile;
    // What the benchmark adds, once the names are in place (in either kind of library): an album is given
    // to `eachAlbum` before its songs to `eachSong`, and may not have its songs yet.
    std::function<void(Album &album, int a)> eachAlbum;
    std::function<void(Track &song, const Album &album, int a, int t, int n)> eachSong;
    quint32 seed = 1; // of the collection
};

// An album by `artist` named `title` in `folder`, with `songs` songs "Song t" in "<folder>/<t + 1>.flac".
inline Album makeAlbum(const QString &artist, const QString &title, const QString &folder, int songs)
{
    Album album;
    album.artist = artist;
    album.title = title;
    album.id = album.folder = folder;
    album.tracks.reserve(songs);
    for (int t = 0; t < songs; ++t) {
        Track song;
        song.id = album.id + QLatin1Char('-') + QString::number(t);
        song.title = QStringLiteral("Song %1").arg(t);
        song.artist = artist;
        song.album = title;
        song.file = folder + QLatin1Char('/') + QString::number(t + 1) + QStringLiteral(".flac");
        song.pos = t;
        album.tracks.append(song);
    }
    return album;
}

// Whether the benchmarks run over a library like a real collection (BENCH_LIBRARY=collection).
inline bool collectionWanted()
{
    return qgetenv("BENCH_LIBRARY") == "collection";
}

namespace detail {

inline QList<Album> numberedLibrary(const LibraryShape &shape)
{
    QList<Album> albums;
    albums.reserve(shape.songs > 0 ? shape.songs / std::max(1, shape.songsPerAlbum) + 1 : shape.albums);
    int n = 0;
    for (int a = 0; shape.songs > 0 ? n < shape.songs : a < shape.albums; ++a) {
        int songs = shape.songsIn ? shape.songsIn(a) : shape.songsPerAlbum;
        if (shape.songs > 0)
            songs = std::min(songs, shape.songs - n);
        const QString artist =
            shape.artist ? shape.artist(a) : QStringLiteral("Artist %1").arg(a / shape.albumsPerArtist);
        const QString title = shape.title ? shape.title(a) : QStringLiteral("Album %1").arg(a);
        Album album = makeAlbum(artist, title, artist + QLatin1Char('/') + title, 0);
        if (shape.folder)
            album.id = album.folder = shape.folder(album, a);
        if (shape.eachAlbum)
            shape.eachAlbum(album, a);
        album.tracks.reserve(songs);
        for (int t = 0; t < songs; ++t, ++n) {
            Track song;
            song.id = album.id + QLatin1Char('-') + QString::number(t);
            song.title = shape.songTitle ? shape.songTitle(a, t, n) : QStringLiteral("Song %1").arg(t);
            song.artist = album.artist;
            song.album = album.title;
            song.file = shape.songFile ? shape.songFile(album, a, t, n)
                                       : album.folder + QLatin1Char('/') + QString::number(t + 1) +
                                             QStringLiteral(".flac");
            song.pos = t;
            if (shape.eachSong)
                shape.eachSong(song, album, a, t, n);
            album.tracks.append(song);
        }
        albums.append(std::move(album));
    }
    return albums;
}

// The pieces of the collection's names: syllables and words with the diacritics of many languages.
inline const char *const kSyllables[] = {"ka", "lo", "mé", "ri", "sa", "to", "vé", "nu", "bra", "do",
                                         "fi", "gö", "há", "jo", "ku", "lé", "mo", "nä", "pe",  "qui",
                                         "ró", "sé", "tu", "vi", "wa", "xo", "yé", "zé", "ch",  "ña",
                                         "ål", "ør", "ß",  "ç",  "dž", "ł",  "ő",  "ű",  "ě",   "ğ"};
inline const char *const kWords[] = {
    "Night",    "Rain",     "Über",     "Café",     "Señor",   "Blue",    "Garden", "Mirror",  "Fjörd",
    "Ångström", "Coeur",    "Déjà",     "Naïve",    "Żywot",   "Crème",   "Sommar", "Straße",  "Río",
    "Élan",     "Kōan",     "Dust",     "Glass",    "River",   "Silence", "Smoke",  "Letters", "Voyage",
    "Sérénade", "Lumière",  "Hjärta",   "Mañana",   "Øresund", "Fenêtre", "Città",  "Tempête", "Orchard",
    "Harbour",  "Wolves",   "Ember",    "Winter",   "Summer",  "Echo",    "Paper",  "Stone",   "Golden",
    "Broken",   "Quiet",    "Distant",  "Electric", "Velvet",  "Hollow",  "Wild",   "Last",    "First",
    "Little",   "Northern", "Southern", "Midnight", "Morning", "Ghost"};
inline const char *const kJoiners[] = {"of the",  "in",      "and",  "for",  "under", "after",
                                       "without", "through", "à la", "över", "för"};
inline const char *const kGenres[] = {
    "Rock",       "Pop",       "Jazz",       "Electronic", "Folk",      "Classical",   "Hip-Hop",
    "Ambient",    "Post-Punk", "Indie Rock", "Soul",       "Blues",     "Metal",       "Chanson",
    "Bossa Nova", "Techno",    "Country",    "Reggae",     "Rock; Pop", "Jazz / Soul", "Singer-Songwriter",
    "Shoegaze",   "Krautrock", "Trip-Hop"};
inline const char *const kEditions[] = {
    "Remastered",          "Deluxe Edition", "Original Release", "24-96 Hi-Res", "Japan SHM-CD",
    "Anniversary Edition", "Mono",           "Expanded Edition", "Vinyl Rip",    "MFSL"};
inline const char *const kLabels[] = {"Sonorité Records", "Blue Fjörd", "Nordlys Musik", "Café Noir",
                                      "Harbour Lights",   "Ríomhcheol", "Straßenmusik",  "Lumière Disques",
                                      "Echo Öst",         "Velvet Arc", "Paper Stone",   "Mañana Discos"};

// Draws the collection's names and numbers.
class CollectionDraw {
public:
    explicit CollectionDraw(quint32 seed) : m_random(seed) {}

    int between(int low, int high) { return int(m_random.bounded(low, high + 1)); } // both included
    bool chance(double p) { return m_random.generateDouble() < p; }
    template <typename T, std::size_t N> QString pick(const T (&list)[N])
    {
        return QString::fromUtf8(list[m_random.bounded(int(N))]);
    }

    QString name(int parts)
    {
        QStringList words;
        for (int p = 0; p < parts; ++p) {
            QString word;
            for (int s = between(2, 3); s > 0; --s)
                word += pick(kSyllables);
            word[0] = word[0].toUpper();
            words.append(word);
        }
        return words.join(QLatin1Char(' '));
    }

    QString phrase(int count)
    {
        QStringList words;
        for (int w = 0; w < count; ++w)
            words.append(pick(kWords));
        if (count > 1 && chance(0.4))
            words.insert(1, pick(kJoiners));
        return words.join(QLatin1Char(' '));
    }

    // A random (version 4) UUID, as MusicBrainz ids are.
    QString uuid()
    {
        QByteArray hex = QByteArray::number(m_random.generate64() | (quint64(1) << 63), 16).right(16) +
                         QByteArray::number(m_random.generate64() | (quint64(1) << 63), 16).right(16);
        hex[12] = '4';
        hex[16] = "89ab"[m_random.bounded(4)];
        return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                                   hex.mid(16, 4) + '-' + hex.mid(20));
    }

    // A text `make` draws that is not yet in `taken`, which it joins.
    template <typename Make> QString unique(Make make, QSet<QString> &taken)
    {
        for (;;) {
            QString text = make();
            if (!taken.contains(text)) {
                taken.insert(text);
                return text;
            }
        }
    }

private:
    QRandomGenerator m_random;
};

// Artists of 4 to 16 releases, each release in one edition or in two or three, until `songs` songs (or
// `albums` albums, when `songs` is 0) are made.
inline QList<Album> collectionLibrary(int songs, int albums, quint32 seed)
{
    CollectionDraw draw(seed);
    QSet<QString> titles;
    QSet<QString> artists;
    QList<Album> library;
    int written = 0;
    const auto done = [&] { return songs > 0 ? written >= songs : library.size() >= albums; };
    while (!done()) {
        const QString artist = draw.unique([&] { return draw.name(draw.between(1, 2)); }, artists);
        const QString genre = draw.pick(kGenres);
        for (int r = draw.between(4, 16); r > 0 && !done(); --r) {
            const QString release = draw.phrase(draw.between(1, 3));
            const int year = draw.between(1955, 2024);
            const int editions = draw.chance(0.83) ? 1 : draw.between(2, 3);
            QStringList baseTitles;
            for (int t = draw.between(6, 16); t > 0; --t)
                baseTitles.append(draw.unique([&] { return draw.phrase(draw.between(1, 4)); }, titles));
            QList<int> editionIndexes;
            while (editionIndexes.size() < editions) {
                const int e = draw.between(0, int(std::size(kEditions)) - 1);
                if (!editionIndexes.contains(e))
                    editionIndexes.append(e);
            }
            for (int e = 0; e < editions && !done(); ++e) {
                const QString edition = QString::fromUtf8(kEditions[editionIndexes[e]]);
                const int editionYear = e == 0 ? year : draw.between(year, 2024);
                Album album;
                album.artist = artist;
                album.title = release;
                album.id = album.folder =
                    QStringLiteral("%1/%2 - %3 (%4)").arg(artist).arg(editionYear).arg(release, edition);
                album.date = QString::number(editionYear);
                album.genres = {genre};
                const bool tagged = draw.chance(0.6);
                if (tagged)
                    album.musicbrainzAlbumId = draw.uuid();
                if (draw.chance(0.5))
                    album.label = draw.pick(kLabels);
                const bool albumArtist = draw.chance(0.5);
                for (int t = 0; t < baseTitles.size() && (songs <= 0 || written < songs); ++t, ++written) {
                    // Each edition's songs have titles of their own: "(Remastered)" and the like.
                    const QString title =
                        e == 0 ? baseTitles[t]
                               : draw.unique(
                                     [&] { return baseTitles[t] + QStringLiteral(" (%1)").arg(edition); },
                                     titles);
                    const QString number = QStringLiteral("%1").arg(t + 1, 2, 10, QLatin1Char('0'));
                    Track song;
                    song.id = album.id + QLatin1Char('-') + QString::number(t);
                    song.title = title;
                    song.artist = artist;
                    if (albumArtist)
                        song.albumArtist = artist;
                    song.album = release;
                    song.file = album.folder + QLatin1Char('/') + number + QStringLiteral(" - ") +
                                QString(title).replace(QLatin1Char('/'), QLatin1Char('-')) +
                                QStringLiteral(".flac");
                    song.pos = t;
                    song.trackNumber = number;
                    song.date = album.date;
                    song.genre = genre;
                    song.label = album.label;
                    if (tagged) {
                        song.musicbrainzAlbumId = album.musicbrainzAlbumId;
                        song.musicbrainzTrackId = draw.uuid();
                    }
                    song.duration = 120 + 360 * (double(draw.between(0, 999999)) / 1e6);
                    album.tracks.append(song);
                }
                library.append(std::move(album));
            }
        }
    }
    return library;
}

} // namespace detail

// The library of `shape`: numbered, or like a real collection with BENCH_LIBRARY=collection (which it says
// on the standard error, so that a figure is never mistaken for the other kind's).
inline QList<Album> generateLibrary(const LibraryShape &shape)
{
    if (!collectionWanted())
        return detail::numberedLibrary(shape);
    QList<Album> albums = detail::collectionLibrary(shape.songs, shape.albums, shape.seed);
    std::fprintf(stderr, "generated library: like a real collection (BENCH_LIBRARY=collection)\n");
    int n = 0;
    for (int a = 0; a < albums.size(); ++a) {
        Album &album = albums[a];
        if (shape.songsPerAlbum == 0)
            album.tracks.clear();
        if (shape.eachAlbum)
            shape.eachAlbum(album, a);
        for (int t = 0; t < album.tracks.size(); ++t, ++n) {
            if (shape.eachSong)
                shape.eachSong(album.tracks[t], album, a, t, n);
        }
    }
    return albums;
}

} // namespace bench
