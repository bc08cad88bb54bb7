#include "core/LibrarySearch.h"

#include "core/Text.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

// Ends every text in the block; a match that runs over it is no match of one text.
constexpr char kSeparator = '\n';

// Numbers the distinct texts of a library as the index is built. Equal tag values repeat a lot (an
// artist on every track), so each is made comparable once.
class TextNumbers {
public:
    TextNumbers(QByteArray &block, std::vector<quint32> &starts) : m_block(block), m_starts(starts) {}

    int number(const QString &text)
    {
        if (const auto known = m_byText.constFind(text); known != m_byText.cend())
            return *known;
        const QString form = LibrarySearch::comparable(text);
        int n = m_byForm.value(form, -1);
        if (n < 0) {
            n = int(m_starts.size());
            m_byForm.insert(form, n);
            m_starts.push_back(quint32(m_block.size()));
            m_block.append(form.toUtf8());
            m_block.append(kSeparator);
        }
        m_byText.insert(text, n);
        return n;
    }

private:
    QByteArray &m_block;
    std::vector<quint32> &m_starts;
    QHash<QString, int> m_byText;
    QHash<QString, int> m_byForm;
};

// The artists met by a search, in the order met, with the albums and tracks counted for each.
class ArtistTable {
public:
    void add(const QString &name, const QString &albumId, qint64 tracks)
    {
        qsizetype slot = m_byName.value(name, -1);
        if (slot < 0) {
            slot = m_rows.size();
            m_byName.insert(name, slot);
            m_rows.append({name, {}, 0});
        }
        Row &row = m_rows[slot];
        row.albumIds.insert(albumId);
        row.tracks += tracks;
    }

    QList<SearchResult::Artist> byTrackCount() const
    {
        QList<SearchResult::Artist> artists;
        artists.reserve(m_rows.size());
        for (const Row &row : m_rows)
            artists.append({row.name, row.albumIds.size(), row.tracks});
        std::stable_sort(artists.begin(), artists.end(),
                         [](const SearchResult::Artist &a, const SearchResult::Artist &b) {
                             return a.trackCount > b.trackCount;
                         });
        return artists;
    }

private:
    struct Row {
        QString name;
        QSet<QString> albumIds;
        qint64 tracks = 0;
    };
    QHash<QString, qsizetype> m_byName;
    QList<Row> m_rows;
};

} // namespace

LibrarySearch LibrarySearch::withAlbums(QList<Album> albums) const
{
    LibrarySearch search = *this;
    search.m_albums = std::move(albums);
    return search;
}

LibrarySearch::LibrarySearch(QList<Album> albums) : m_albums(std::move(albums))
{
    auto index = std::make_shared<Index>();
    TextNumbers numbers(index->texts, index->starts);
    index->albumTexts.reserve(m_albums.size());
    qsizetype trackCount = 0;
    for (const Album &album : std::as_const(m_albums))
        trackCount += album.tracks.size();
    index->trackTexts.reserve(size_t(trackCount));
    for (const Album &album : std::as_const(m_albums)) {
        AlbumTexts texts;
        texts.title = numbers.number(album.title);
        texts.artist = numbers.number(album.artist);
        texts.firstGenre = qsizetype(index->genreTexts.size());
        texts.genreCount = album.genres.size();
        for (const QString &genre : album.genres)
            index->genreTexts.push_back(numbers.number(genre));
        texts.firstTrack = qsizetype(index->trackTexts.size());
        for (const Track &track : album.tracks)
            index->trackTexts.push_back({numbers.number(track.title), numbers.number(track.artist)});
        index->albumTexts.push_back(texts);
    }
    if (index->texts.size() > std::numeric_limits<quint32>::max())
        qFatal("A library's distinct texts take more room than its search index can hold");
    index->starts.push_back(quint32(index->texts.size()));
    // The block and the table of starts grew by doubling: what they do not use goes back now, since the index
    // lives as long as its library.
    index->texts.squeeze();
    index->starts.shrink_to_fit();
    index->genreTexts.shrink_to_fit();
    m_index = std::move(index);
}

QString LibrarySearch::comparable(const QString &text)
{
    return Text::nfc(Text::lower(text));
}

QString LibrarySearch::queryOf(const QString &text)
{
    const QString query = comparable(Text::trimmedSpaces(text));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, query);
    int count = 0;
    while (count < 2 && graphemes.toNextBoundary() > 0)
        ++count;
    return count < 2 ? QString() : query;
}

std::vector<char> LibrarySearch::matchingTexts(const QString &query) const
{
    const std::vector<quint32> &starts = m_index->starts;
    const qsizetype texts = qsizetype(starts.size()) - 1;
    std::vector<char> matching(size_t(std::max<qsizetype>(texts, 0)), 0);
    // In UTF-8 a match of whole characters starts and ends on character boundaries, so the bytes of the
    // query are found where its characters are.
    const QByteArray bytes = query.toUtf8();
    const std::string_view needle(bytes.constData(), size_t(bytes.size()));
    const std::string_view block(m_index->texts.constData(), size_t(m_index->texts.size()));
    const qsizetype length = bytes.size();
    qsizetype from = 0;
    auto text = starts.cbegin();
    while (true) {
        const size_t found = block.find(needle, size_t(from));
        if (found == std::string_view::npos)
            break;
        const qsizetype at = qsizetype(found);
        // The text the match starts in, then whether the match ends before that text's separator.
        text = std::upper_bound(text, starts.cend(), quint32(at)) - 1;
        const qsizetype end = qsizetype(*(text + 1)) - 1;
        if (at + length <= end) {
            matching[size_t(text - starts.cbegin())] = 1;
            from = end + 1;
        } else {
            from = at + 1;
        }
    }
    return matching;
}

SearchResult LibrarySearch::search(const QString &text) const
{
    SearchResult result;
    result.searched = m_albums;
    const QString query = queryOf(text);
    if (query.isEmpty())
        return result;
    const std::vector<char> matching = matchingTexts(query);
    const auto matches = [&](int textNumber) { return matching[size_t(textNumber)] != 0; };

    ArtistTable artists;
    for (qsizetype a = 0; a < m_albums.size(); ++a) {
        const Album &album = m_albums[a];
        const AlbumTexts &texts = m_index->albumTexts[size_t(a)];
        const bool artistMatches = matches(texts.artist);
        bool albumMatches = artistMatches || matches(texts.title);
        for (qsizetype g = 0; !albumMatches && g < texts.genreCount; ++g)
            albumMatches = matches(m_index->genreTexts[size_t(texts.firstGenre + g)]);
        if (albumMatches)
            result.albums.append(a);
        if (artistMatches)
            artists.add(album.artist, album.id, album.tracks.size());

        for (qsizetype t = 0; t < album.tracks.size(); ++t) {
            const TrackTexts &track = m_index->trackTexts[size_t(texts.firstTrack + t)];
            if (!matches(track.title) && !matches(track.artist))
                continue;
            result.tracks.append({a, t});
            const QString &ownArtist = album.tracks[t].artist;
            const bool credited = ownArtist.isEmpty() ? artistMatches : matches(track.artist);
            const QString &name = ownArtist.isEmpty() ? album.artist : ownArtist;
            // Counted already with all of the album's tracks.
            const bool countedWithAlbum = artistMatches && name == album.artist;
            if (credited && !countedWithAlbum)
                artists.add(name, album.id, 1);
        }
    }
    result.artists = artists.byTrackCount();
    return result;
}
