#include "core/LibraryModel.h"

#include "core/PackedTexts.h"

#include "core/MPDClient.h"
#include "core/Text.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include <locale.h>

namespace LibraryModel {

namespace {

// The tags a track or an album reads from a song record.
enum class Tag {
    File,
    Title,
    Artist,
    AlbumArtist,
    Album,
    Duration,
    Time,
    Genre,
    Date,
    TrackNumber,
    Disc,
    Composer,
    Performer,
    Conductor,
    Label,
    OriginalDate,
    CatalogNumber,
    MusicbrainzTrackId,
    MusicbrainzAlbumId,
    Country,
    Pos,
};
constexpr int kTagCount = int(Tag::Pos) + 1;

// The values of the tags of one record read from a reply's bytes.
struct SongFields {
    // The texts songs repeat; the empty text for a tag the record does not have, and for the song's own
    // texts.
    std::array<SharedText, kTagCount> values;
    // The song's own texts, which no other song shares, and its durations read.
    QString title;
    SongPath file;
    MusicBrainzId musicbrainzTrackId;
    QString pos;
    double duration = 0;
    double time = 0;
    quint32 present = 0; // bit n is set when the record has tag n (maybe with an empty value)

    bool has(Tag tag) const { return present & (1u << int(tag)); }
};

// The tag a record key names. Keys are compared as code units, so one routine serves decoded keys
// (std::u16string_view) and raw reply bytes (std::string_view).
template <typename Key> std::optional<Tag> tagOf(Key key)
{
    // By length first: most keys are told apart without comparing any text.
    const auto is = [key](std::string_view name) {
        return std::equal(key.begin(), key.end(), name.begin(), name.end());
    };
    switch (key.size()) {
    case 3:
        if (is("Pos"))
            return Tag::Pos;
        break;
    case 4:
        if (is("file"))
            return Tag::File;
        if (is("Time"))
            return Tag::Time;
        if (is("Date"))
            return Tag::Date;
        if (is("Disc"))
            return Tag::Disc;
        break;
    case 5:
        if (is("Title"))
            return Tag::Title;
        if (is("Album"))
            return Tag::Album;
        if (is("Genre"))
            return Tag::Genre;
        if (is("Track"))
            return Tag::TrackNumber;
        if (is("Label"))
            return Tag::Label;
        break;
    case 6:
        if (is("Artist"))
            return Tag::Artist;
        break;
    case 8:
        if (is("duration"))
            return Tag::Duration;
        if (is("Composer"))
            return Tag::Composer;
        break;
    case 9:
        if (is("Performer"))
            return Tag::Performer;
        if (is("Conductor"))
            return Tag::Conductor;
        break;
    case 11:
        if (is("AlbumArtist"))
            return Tag::AlbumArtist;
        break;
    case 12:
        if (is("OriginalDate"))
            return Tag::OriginalDate;
        break;
    case 13:
        if (is("CATALOGNUMBER"))
            return Tag::CatalogNumber;
        break;
    case 14:
        if (is("RELEASECOUNTRY"))
            return Tag::Country;
        break;
    case 19:
        if (is("MUSICBRAINZ_TRACKID"))
            return Tag::MusicbrainzTrackId;
        if (is("MUSICBRAINZ_ALBUMID"))
            return Tag::MusicbrainzAlbumId;
        break;
    }
    return std::nullopt;
}

// The values of the tags of one record, found in one walk over it (a library holds many records).
class SongTags {
public:
    explicit SongTags(const MPDRecord &record)
    {
        for (auto it = record.cbegin(); it != record.cend(); ++it) {
            const QString &key = it.key();
            if (const std::optional<Tag> tag = tagOf(std::u16string_view(
                    reinterpret_cast<const char16_t *>(key.constData()), size_t(key.size())))) {
                set(m_song, *tag, it.value());
            }
        }
    }

    explicit SongTags(const SongFields &song) : m_song(song) {}

    // Sets a tag's value from its text.
    static void set(SongFields &song, Tag tag, const QString &value)
    {
        switch (tag) {
        case Tag::Title:
            song.title = value;
            break;
        case Tag::File:
            song.file = value;
            break;
        case Tag::MusicbrainzTrackId:
            song.musicbrainzTrackId = value;
            break;
        case Tag::Pos:
            song.pos = value;
            break;
        case Tag::Duration:
        case Tag::Time:
            (tag == Tag::Duration ? song.duration : song.time) = readDuration(value);
            break;
        default:
            song.values[size_t(tag)] = value;
        }
        song.present |= 1u << int(tag);
    }

    bool has(Tag tag) const { return m_song.has(tag); }

    SharedText value(Tag tag) const { return m_song.values[size_t(tag)]; }

    // The value of tag, else of fallback; a present but empty value counts as present.
    SharedText value(Tag tag, Tag fallback) const { return has(tag) ? value(tag) : value(fallback); }

    // The title tag, else the file, else "?".
    QString title() const
    {
        if (has(Tag::Title))
            return m_song.title;
        return has(Tag::File) ? m_song.file.text() : QStringLiteral("?");
    }
    const SongPath &file() const { return m_song.file; }
    const MusicBrainzId &musicbrainzTrackId() const { return m_song.musicbrainzTrackId; }
    const QString &pos() const { return m_song.pos; }
    // "duration", or "Time" when the record has no "duration"; see readDuration.
    double duration() const { return has(Tag::Duration) ? m_song.duration : m_song.time; }

private:
    SongFields m_song;
};

// The characters of a block of the songs' own texts: a piece of a listing fills a few.
constexpr qsizetype kOwnTextBlock = 8192;

// No real recording lasts this long (about 115 days); a longer duration is a corrupt tag.
constexpr double kLongestDuration = 1e7;

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

QString trimmedAsterisks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char('*'))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char('*'))
        --end;
    return text.mid(begin, end - begin);
}

// Folds names into grouping keys, remembering the keys of names it has seen: a library repeats few
// names many times.
class KeyMemo {
public:
    QString keyOf(const QString &name)
    {
        const auto it = m_keys.constFind(name);
        if (it != m_keys.cend())
            return it.value();
        return m_keys.insert(name, Text::foldKey(name)).value();
    }

private:
    QHash<QString, QString> m_keys;
};

// Orders rows whose names compare equal in title order.
constexpr auto codePointLessById = [](const auto &a, const auto &b) {
    return Text::codePointLess(a.id, b.id);
};

// Label and artist rows: the albums grouped by the key of nameOf(album), in title order of the names.
template <typename Row, typename NameOf> QList<Row> albumsGroupedBy(const QList<Album> &albums, NameOf nameOf)
{
    struct Group {
        QString key;
        QString name;
        QSet<QString> albumIds;
        QList<Album> albumList;
        qint64 trackCount = 0;
    };
    KeyMemo keys;
    QHash<QString, qsizetype> groupOfKey;
    std::vector<Group> groups;
    for (const Album &album : albums) {
        const QString name = nameOf(album);
        const QString key = keys.keyOf(name);
        auto it = groupOfKey.constFind(key);
        if (it == groupOfKey.cend()) {
            it = groupOfKey.insert(key, qsizetype(groups.size()));
            groups.push_back(Group{key, name, {}, {}, 0});
        }
        Group &group = groups[size_t(it.value())];
        if (!group.albumIds.contains(album.id)) {
            group.albumIds.insert(album.id);
            group.albumList.append(album);
        }
        group.trackCount += album.tracks.size();
    }
    QList<Row> rows;
    rows.reserve(qsizetype(groups.size()));
    for (Group &group : groups)
        rows.append(Row{
            {group.key, group.name, group.albumIds.size(), group.trackCount, std::move(group.albumList)}});
    Text::sortInTitleOrder(
        rows, [](const Row &row) { return row.name; }, codePointLessById);
    return rows;
}

Track trackFrom(TrackId id, qint64 pos, const SongTags &tags)
{
    Track track;
    track.id = id;
    track.pos = pos;
    track.title = tags.title();
    track.artist = tags.value(Tag::Artist);
    track.albumArtist = tags.value(Tag::AlbumArtist);
    track.album = tags.value(Tag::Album);
    track.file = tags.file();
    track.duration = tags.duration();
    track.genre = tags.value(Tag::Genre);
    track.date = tags.value(Tag::Date);
    track.trackNumber = tags.value(Tag::TrackNumber);
    track.disc = tags.value(Tag::Disc);
    track.composer = tags.value(Tag::Composer);
    track.performer = tags.value(Tag::Performer);
    track.conductor = tags.value(Tag::Conductor);
    track.label = tags.value(Tag::Label);
    track.originalDate = tags.value(Tag::OriginalDate);
    track.musicbrainzTrackId = tags.musicbrainzTrackId();
    track.musicbrainzAlbumId = tags.value(Tag::MusicbrainzAlbumId);
    track.country = tags.value(Tag::Country);
    return track;
}

// An album's own texts, taken from the first record of its folder.
Album startAlbum(const QString &folder, const SongTags &first)
{
    Album album;
    album.id = folder;
    album.folder = folder;
    album.title = first.has(Tag::Album) ? first.value(Tag::Album).text() : folder;
    album.artist = first.value(Tag::AlbumArtist, Tag::Artist);
    album.date = first.value(Tag::Date);
    album.originalDate = first.value(Tag::OriginalDate);
    album.label = first.value(Tag::Label);
    album.catalogNumber = first.value(Tag::CatalogNumber);
    album.country = first.value(Tag::Country);
    album.musicbrainzAlbumId = first.value(Tag::MusicbrainzAlbumId);
    return album;
}

// Gathers the songs of a listing, one record at a time, into runs of one folder, each made into an album.
class RunCollector {
public:
    // Adds the song of a record with a file. `sameDirectory` tells that its file lies in the previous
    // song's directory, so that it belongs to the same folder.
    void add(const SongTags &tags, bool sameDirectory = false)
    {
        if (!sameDirectory || m_runs.isEmpty()) {
            const QString folder = folderKey(tags.file());
            if (m_runs.isEmpty() || folder != m_runs.constLast().album.folder) {
                finishRun();
                m_folder = SharedText(folder);
                // The album keeps the table's copy of its folder's text, not one of its own.
                m_runs.append(FolderRun{startAlbum(m_folder, tags), std::nullopt});
            }
        }
        const auto pos = qsizetype(m_tracks.size());
        const Track &track = m_tracks.emplace_back(trackFrom(TrackId(m_folder, pos), pos, tags));
        // Neighbouring tracks mostly share their tags: a repeat of the previous track's is left out.
        const Track *previous = pos > 0 ? &m_tracks[size_t(pos - 1)] : nullptr;
        if (!track.genre.isEmpty() && !(previous && previous->genre == track.genre))
            m_genres.append(genresOf(track.genre));
        if (!track.composer.isEmpty() && !(previous && previous->composer == track.composer))
            m_composers.append(track.composer);
    }

    QList<FolderRun> take()
    {
        finishRun();
        return std::move(m_runs);
    }

private:
    // The genre names of a tag, split once per distinct tag: albums that share a tag share its names' texts.
    QStringList genresOf(const QString &tag)
    {
        auto it = m_genreNames.constFind(tag);
        if (it == m_genreNames.cend())
            it = m_genreNames.insert(tag, parseGenres(tag));
        return it.value();
    }

    void finishRun()
    {
        if (m_runs.isEmpty() || m_runs.constLast().titleKey)
            return;
        FolderRun &run = m_runs.last();
        // A library's tracks are most of its memory: the run's list is made once at its final size, from a
        // scratch list that keeps its room for the next run.
        run.album.tracks.reserve(qsizetype(m_tracks.size()));
        std::move(m_tracks.begin(), m_tracks.end(), std::back_inserter(run.album.tracks));
        m_tracks.clear();
        run.album.genres = Text::distinctInCodePointOrder(m_genres);
        run.album.composers = Text::distinctInCodePointOrder(m_composers);
        run.titleKey = Text::titleSortKey(run.album.title);
        m_genres.clear();
        m_composers.clear();
    }

    QList<FolderRun> m_runs;
    SharedText m_folder;         // the last run's folder, which its tracks' ids share
    std::vector<Track> m_tracks; // the last run's tracks until the run is finished
    // The genre names and composers of the last run's tracks, repeats included.
    QStringList m_genres;
    QStringList m_composers;
    QHash<QString, QStringList> m_genreNames;
};

// Adds the later runs of an album's folder to the album, in listing order: their tracks, numbered on, and
// their genres and composers. The track list grows once, to its final size.
void joinRuns(Album &album, QList<Album> &runs)
{
    qsizetype size = album.tracks.size();
    QStringList genres = album.genres;
    QStringList composers = album.composers;
    for (const Album &run : std::as_const(runs)) {
        size += run.tracks.size();
        genres.append(run.genres);
        composers.append(run.composers);
    }
    album.tracks.reserve(size);
    const SharedText folder(album.folder);
    for (Album &run : runs) {
        for (Track &track : run.tracks) {
            track.pos = album.tracks.size();
            track.id = TrackId(folder, track.pos);
            album.tracks.append(std::move(track));
        }
    }
    runs.clear();
    album.genres = Text::distinctInCodePointOrder(genres);
    album.composers = Text::distinctInCodePointOrder(composers);
}

} // namespace

double readDuration(const QString &text)
{
    QVarLengthArray<char, 64> bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) // which no number can contain
            return 0;
        bytes.append(char(c.unicode()));
    }
    return readDuration(QByteArrayView(bytes.constData(), bytes.size()));
}

double readDuration(QByteArrayView text)
{
    // The C library skips leading white space, which must not make a number here; nor may a NUL end it early.
    if (text.isEmpty() || std::strchr(" \t\n\v\f\r", text.front()) || text.contains('\0'))
        return 0;
    QVarLengthArray<char, 64> bytes(text.begin(), text.end());
    bytes.append('\0');
    char *stop = nullptr;
    const double value = strtod_l(bytes.data(), &stop, cLocale());
    if (stop != bytes.data() + text.size())
        return 0;
    if (!(value > 0) || value > kLongestDuration) // also not-a-number and infinity
        return 0;
    return value;
}

Track makeTrack(const TrackId &id, qint64 pos, const MPDRecord &record)
{
    return trackFrom(id, pos, SongTags(record));
}

QString trackTitle(const MPDRecord &record)
{
    for (const QString &key : {QStringLiteral("Title"), QStringLiteral("file")}) {
        const auto value = record.constFind(key);
        if (value != record.cend())
            return value.value();
    }
    return QStringLiteral("?");
}

QList<FolderRun> readSongs(QByteArrayView listing)
{
    RunCollector runs;
    SongFields song;
    // The bytes of each value of the song being read, and the song read before it with its bytes: a value
    // equal to the previous song's takes its text instead of decoding its own, and a file in the previous
    // song's directory joins its run.
    std::array<QByteArrayView, kTagCount> bytes{};
    SongFields previous;
    std::array<QByteArrayView, kTagCount> previousBytes{};
    // The shared text of each value the listing repeats (an artist, a genre, a label, a date), found by its
    // bytes without decoding them again, and the directory of each path.
    QHash<QByteArrayView, SharedText> texts;
    // The texts of the songs' own, their titles and the names of their files, packed: they live and go with
    // the library.
    PackedTexts ownTexts(kOwnTextBlock);
    const auto textOf = [&texts](QByteArrayView value) {
        auto it = texts.constFind(value);
        if (it == texts.cend())
            it = texts.insert(value, SharedText(QString::fromUtf8(value)));
        return it.value();
    };
    const auto directoryOf = [](QByteArrayView file) {
        return file.first(qMax<qsizetype>(file.lastIndexOf('/'), 0));
    };
    const auto finishSong = [&] {
        if (song.has(Tag::File)) {
            const QByteArrayView directory = directoryOf(bytes[size_t(Tag::File)]);
            runs.add(SongTags(song),
                     previous.has(Tag::File) && directory == directoryOf(previousBytes[size_t(Tag::File)]));
            previous = std::move(song);
            previousBytes = bytes;
        }
        song = SongFields();
        bytes = {};
    };
    MPDClient::forEachField(listing, [&](QByteArrayView key, QByteArrayView value) {
        const std::optional<Tag> tag = tagOf(std::string_view(key.data(), size_t(key.size())));
        if (tag == Tag::File)
            finishSong();
        if (!tag)
            return;
        const auto index = size_t(*tag);
        const bool repeated = previous.has(*tag) && previousBytes[index] == value;
        switch (*tag) {
        case Tag::Title:
            song.title = repeated ? previous.title : ownTexts.add(QString::fromUtf8(value));
            break;
        case Tag::File:
            song.file = SongPath(value, textOf, &ownTexts);
            break;
        case Tag::MusicbrainzTrackId:
            song.musicbrainzTrackId = repeated ? previous.musicbrainzTrackId : MusicBrainzId(value);
            break;
        case Tag::Pos:
            song.pos = QString::fromUtf8(value);
            break;
        case Tag::Duration:
        case Tag::Time:
            (*tag == Tag::Duration ? song.duration : song.time) = readDuration(value);
            break;
        default:
            song.values[index] = repeated ? previous.values[index] : textOf(value);
        }
        song.present |= 1u << index;
        bytes[index] = value;
    });
    finishSong();
    return runs.take();
}

QList<Track> parseTracks(const QList<MPDRecord> &records)
{
    QList<Track> tracks;
    tracks.reserve(records.size());
    for (const MPDRecord &record : records) {
        const SongTags tags(record);
        if (!tags.has(Tag::Pos))
            continue;
        const std::optional<qint64> pos = Text::toInt64(tags.pos());
        if (!pos)
            continue;
        tracks.append(trackFrom(tags.pos(), *pos, tags));
        const auto idText = record.constFind(QStringLiteral("Id"));
        const std::optional<qint64> id =
            idText == record.cend() ? std::nullopt : Text::toInt64(idText.value());
        if (id && *id >= 0)
            tracks.last().songId = id;
    }
    return tracks;
}

QString folderKey(const QString &file)
{
    qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // MPD lists the tracks of a cue sheet as the sheet's path followed by a track name.
    if (QStringView(file).left(slash).endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))
        slash = file.lastIndexOf(QLatin1Char('/'), slash - 1);
    return slash < 0 ? QString() : file.left(slash);
}

QList<Album> groupIntoAlbums(const QList<MPDRecord> &records)
{
    RunCollector runs;
    for (const MPDRecord &record : records) {
        const SongTags tags(record);
        if (tags.has(Tag::File))
            runs.add(tags);
    }
    return groupIntoAlbums(QList<QList<FolderRun>>{runs.take()});
}

QList<Album> groupIntoAlbums(QList<QList<FolderRun>> parts)
{
    AlbumGrouping grouping;
    for (QList<FolderRun> &part : parts)
        grouping.add(std::move(part));
    return grouping.take();
}

void AlbumGrouping::add(QList<FolderRun> part)
{
    for (FolderRun &run : part) {
        const auto it = m_albumOfFolder.constFind(run.album.folder);
        if (it != m_albumOfFolder.cend()) {
            m_laterRuns[it.value()].append(std::move(run.album));
            continue;
        }
        for (QStringList *list : {&run.album.genres, &run.album.composers}) {
            if (list->isEmpty())
                continue;
            const auto shared = m_lists.constFind(*list);
            if (shared == m_lists.cend())
                m_lists.insert(*list);
            else
                *list = *shared;
        }
        m_albumOfFolder.insert(run.album.folder, m_albums.size());
        m_albums.append(std::move(run.album));
        m_titleKeys.push_back(std::move(*run.titleKey));
    }
}

QList<Album> AlbumGrouping::take()
{
    for (auto it = m_laterRuns.begin(); it != m_laterRuns.end(); ++it)
        joinRuns(m_albums[it.key()], it.value());
    QList<Album> albums = std::move(m_albums);
    Text::sortByTitleKeys(albums, m_titleKeys, [](const Album &a, const Album &b) {
        return Text::codePointLess(a.folder, b.folder);
    });
    *this = AlbumGrouping();
    return albums;
}

QStringList parseGenres(const QString &tag)
{
    QStringList pieces{tag};
    for (const QString &separator :
         {QStringLiteral(" / "), QStringLiteral(", "), QStringLiteral("/"), QStringLiteral(";")}) {
        QStringList split;
        for (const QString &piece : std::as_const(pieces))
            split.append(piece.split(separator));
        pieces = split;
    }
    QStringList names;
    for (const QString &piece : std::as_const(pieces)) {
        // A piece of asterisks and spaces would title-case to nothing: it names no genre.
        const QString name = Text::titleCased(trimmedAsterisks(Text::trimmedSpaces(piece)));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString labelGroupName(const Album &album)
{
    return album.label.isEmpty() ? QStringLiteral("Unknown") : album.label;
}

QList<LabelInfo> allLabels(const QList<Album> &albums)
{
    return albumsGroupedBy<LabelInfo>(albums, labelGroupName);
}

QList<ArtistInfo> allArtists(const QList<Album> &albums)
{
    return albumsGroupedBy<ArtistInfo>(albums, [](const Album &album) { return album.artist; });
}

ComposerIndex composerIndex(const QList<Album> &albums)
{
    struct Group {
        QString key;
        QString name;
        QList<TrackPosition> tracks;
        QStringList genres; // repeats included, dropped when the row is made
    };
    KeyMemo keys;
    QHash<QString, qsizetype> groupOfKey;
    std::vector<Group> groups;
    for (qsizetype a = 0; a < albums.size(); ++a) {
        const QList<Track> &tracks = albums[a].tracks;
        for (qsizetype t = 0; t < tracks.size(); ++t) {
            const Track &track = tracks[t];
            if (track.composer.isEmpty())
                continue;
            const QString key = keys.keyOf(track.composer);
            auto it = groupOfKey.constFind(key);
            if (it == groupOfKey.cend()) {
                it = groupOfKey.insert(key, qsizetype(groups.size()));
                groups.push_back(Group{key, track.composer, {}, {}});
            }
            Group &group = groups[size_t(it.value())];
            group.tracks.append(TrackPosition{int(a), int(t)});
            if (!track.genre.isEmpty() && (group.genres.isEmpty() || group.genres.constLast() != track.genre))
                group.genres.append(track.genre);
        }
    }
    ComposerIndex index;
    index.composers.reserve(qsizetype(groups.size()));
    index.tracks.reserve(qsizetype(groups.size()));
    for (Group &group : groups) {
        index.composers.append(ComposerInfo{group.key, group.name, group.tracks.size(),
                                            Text::distinctInCodePointOrder(group.genres)});
        index.tracks.insert(group.key, std::move(group.tracks));
    }
    Text::sortInTitleOrder(
        index.composers, [](const ComposerInfo &row) { return row.name; }, codePointLessById);
    return index;
}

QList<ComposerInfo> allComposers(const QList<Album> &albums)
{
    return composerIndex(albums).composers;
}

bool hasComposers(const QList<Album> &albums)
{
    return std::any_of(albums.cbegin(), albums.cend(), [](const Album &album) {
        return std::any_of(album.tracks.cbegin(), album.tracks.cend(),
                           [](const Track &track) { return !track.composer.isEmpty(); });
    });
}

QList<Track> allTracks(const QList<Album> &albums)
{
    QList<Track> tracks;
    qsizetype count = 0;
    for (const Album &album : albums)
        count += album.tracks.size();
    tracks.reserve(count);
    for (const Album &album : albums)
        tracks.append(album.tracks);
    return tracks;
}

} // namespace LibraryModel
