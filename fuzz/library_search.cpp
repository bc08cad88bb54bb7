// The library search over texts as MPD's replies bring them (the input's lines decoded as the client decodes
// them, invalid UTF-8 included), each result checked against a plain search of the same texts: a text
// matches when its comparable form contains the query's, as QString::contains finds it.
//
// The input's lines: "#title|artist|genre|genre…" starts an album, "?text" is a query, and any other line
// is a track of the album before it, "title|artist".

#include "FuzzTarget.h"

#include "core/LibrarySearch.h"

#include <QSet>

QUENLARK_FUZZ_SET_UP

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

struct Input {
    QList<Album> albums;
    QStringList queries;
};

Input read(const QByteArray &bytes)
{
    Input input;
    for (const QByteArray &bytesOfLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(bytesOfLine);
        if (line.startsWith(u'?')) {
            input.queries.append(line.sliced(1));
            continue;
        }
        if (line.startsWith(u'#') || input.albums.isEmpty()) {
            const QStringList fields = line.startsWith(u'#') ? line.sliced(1).split(u'|') : QStringList{};
            Album album;
            album.id = album.folder = QString::number(input.albums.size());
            album.title = fields.value(0);
            album.artist = fields.value(1);
            album.genres = fields.mid(2);
            input.albums.append(album);
            if (line.startsWith(u'#'))
                continue;
        }
        const QStringList fields = line.split(u'|');
        Track track;
        track.title = fields.value(0);
        track.artist = fields.value(1);
        input.albums.last().tracks.append(track);
    }
    return input;
}

bool has(const QString &text, const QString &query)
{
    return LibrarySearch::comparable(text).contains(query);
}

void checkResult(const QList<Album> &albums, const QString &text, const SearchResult &result)
{
    const QString query = LibrarySearch::queryOf(text);
    if (query.isEmpty()) {
        check(result.isEmpty());
        return;
    }
    QList<qsizetype> expectedAlbums;
    qsizetype t = 0;
    for (qsizetype a = 0; a < albums.size(); ++a) {
        const Album &album = albums[a];
        const bool albumHas = has(album.title, query) || has(album.artist, query) ||
                              std::any_of(album.genres.cbegin(), album.genres.cend(),
                                          [&](const QString &genre) { return has(genre, query); });
        if (albumHas)
            expectedAlbums.append(a);
        for (qsizetype n = 0; n < album.tracks.size(); ++n) {
            const Track &track = album.tracks[n];
            if (!has(track.title, query) && !has(track.artist, query))
                continue;
            check(t < result.tracks.size());
            check(result.tracks[t].album == a && result.tracks[t].track == n);
            ++t;
        }
    }
    check(t == result.tracks.size());
    check(result.albums == expectedAlbums);
    // Every artist listed is one name, once, that has the query.
    QSet<QString> names;
    for (const SearchResult::Artist &artist : result.artists) {
        check(has(artist.name, query));
        check(!names.contains(artist.name));
        names.insert(artist.name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Input input = read(fuzz::bytes(data, size));
    const LibrarySearch search(input.albums);
    const LibrarySearch again = search.withAlbums(input.albums);
    for (const QString &query : input.queries) {
        checkResult(input.albums, query, search.search(query));
        checkResult(input.albums, query, again.search(query));
    }
    return 0;
}
