#include "core/LibraryModel.h"

#include "core/Text.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <QVarLengthArray>

#include <array>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <locale.h>

namespace LibraryModel {

namespace {

// The tags a track or an album reads from a song record.
enum Tag {
    File,
    Title,
    Artist,
    AlbumArtist,
    AlbumTag,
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
    TagCount
};

std::optional<Tag> tagOf(const QString &key)
{
    // By length first: most keys are told apart without comparing any text.
    const std::u16string_view text(reinterpret_cast<const char16_t *>(key.constData()), size_t(key.size()));
    const auto is = [text](std::u16string_view name) { return text == name; };
    switch (key.size()) {
    case 3:
        if (is(u"Pos"))
            return Pos;
        break;
    case 4:
        if (is(u"file"))
            return File;
        if (is(u"Time"))
            return Time;
        if (is(u"Date"))
            return Date;
        if (is(u"Disc"))
            return Disc;
        break;
    case 5:
        if (is(u"Title"))
            return Title;
        if (is(u"Album"))
            return AlbumTag;
        if (is(u"Genre"))
            return Genre;
        if (is(u"Track"))
            return TrackNumber;
        if (is(u"Label"))
            return Label;
        break;
    case 6:
        if (is(u"Artist"))
            return Artist;
        break;
    case 8:
        if (is(u"duration"))
            return Duration;
        if (is(u"Composer"))
            return Composer;
        break;
    case 9:
        if (is(u"Performer"))
            return Performer;
        if (is(u"Conductor"))
            return Conductor;
        break;
    case 11:
        if (is(u"AlbumArtist"))
            return AlbumArtist;
        break;
    case 12:
        if (is(u"OriginalDate"))
            return OriginalDate;
        break;
    case 13:
        if (is(u"CATALOGNUMBER"))
            return CatalogNumber;
        break;
    case 14:
        if (is(u"RELEASECOUNTRY"))
            return Country;
        break;
    case 19:
        if (is(u"MUSICBRAINZ_TRACKID"))
            return MusicbrainzTrackId;
        if (is(u"MUSICBRAINZ_ALBUMID"))
            return MusicbrainzAlbumId;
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
            if (const std::optional<Tag> tag = tagOf(it.key()))
                m_values[*tag] = &it.value();
        }
    }

    // The value, or null when the record has no such key.
    const QString *find(Tag tag) const { return m_values[tag]; }

    QString value(Tag tag) const { return m_values[tag] ? *m_values[tag] : QString(); }

    // The value of tag, else of fallback; a present but empty value counts as present.
    QString value(Tag tag, Tag fallback) const { return m_values[tag] ? *m_values[tag] : value(fallback); }

private:
    std::array<const QString *, TagCount> m_values{};
};

// No real recording lasts this long (about 115 days); a longer duration is a corrupt tag.
constexpr double kLongestDuration = 1e7;

// The text as ASCII bytes, or nothing when it holds anything else (which no number can contain).
std::optional<QVarLengthArray<char, 64>> asciiBytes(const QString &text)
{
    QVarLengthArray<char, 64> bytes;
    bytes.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    bytes.append('\0');
    return bytes;
}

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
constexpr auto codePointLessById = [](const auto &a, const auto &b) { return Text::codePointLess(a.id, b.id); };

// Label and artist rows: the albums grouped by the key of nameOf(album), in title order of the names.
template <typename Row, typename NameOf>
QList<Row> albumsGroupedBy(const QList<Album> &albums, NameOf nameOf)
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
        rows.append(Row{{group.key, group.name, group.albumIds.size(), group.trackCount,
                          std::move(group.albumList)}});
    Text::sortInTitleOrder(rows, [](const Row &row) { return row.name; }, codePointLessById);
    return rows;
}

// One folder of the listing while it is grouped: the album with its own texts from the folder's first
// record, and the indexes of its records in the listing.
struct AlbumAccum {
    Album album;
    std::vector<qsizetype> members;
};

AlbumAccum startAlbum(const QString &folder, const SongTags &first)
{
    AlbumAccum accum;
    Album &album = accum.album;
    album.id = folder;
    album.folder = folder;
    const QString *title = first.find(AlbumTag);
    album.title = title ? *title : folder;
    album.artist = first.value(AlbumArtist, Artist);
    album.date = first.value(Date);
    album.originalDate = first.value(OriginalDate);
    album.label = first.value(Label);
    album.catalogNumber = first.value(CatalogNumber);
    album.country = first.value(Country);
    album.musicbrainzAlbumId = first.value(MusicbrainzAlbumId);
    return accum;
}

// The title tag, else the file, else "?".
QString titleFrom(const QString *title, const QString *file)
{
    if (title)
        return *title;
    return file ? *file : QStringLiteral("?");
}

Track trackFrom(const QString &id, qint64 pos, const SongTags &tags)
{
    Track track;
    track.id = id;
    track.pos = pos;
    track.title = titleFrom(tags.find(Title), tags.find(File));
    track.artist = tags.value(Artist);
    track.albumArtist = tags.value(AlbumArtist);
    track.album = tags.value(AlbumTag);
    track.file = tags.value(File);
    track.duration = readDuration(tags.value(Duration, Time));
    track.genre = tags.value(Genre);
    track.date = tags.value(Date);
    track.trackNumber = tags.value(TrackNumber);
    track.disc = tags.value(Disc);
    track.composer = tags.value(Composer);
    track.performer = tags.value(Performer);
    track.conductor = tags.value(Conductor);
    track.label = tags.value(Label);
    track.originalDate = tags.value(OriginalDate);
    track.musicbrainzTrackId = tags.value(MusicbrainzTrackId);
    track.musicbrainzAlbumId = tags.value(MusicbrainzAlbumId);
    track.country = tags.value(Country);
    return track;
}

// The "file" value of a record, or null when it has none.
const QString *fileOf(const MPDRecord &record)
{
    static const QString fileKey = QStringLiteral("file");
    if (record.isEmpty())
        return nullptr;
    // Records are sorted by key, and MPD's other keys sort before "file": it is mostly the last one.
    const auto last = std::prev(record.cend());
    if (last.key() == fileKey)
        return &last.value();
    const auto found = record.constFind(fileKey);
    return found == record.cend() ? nullptr : &found.value();
}

// The file of every record, looked up on the thread pool: one walk per record is what grouping a large
// library spends its time on, so only the short walk that follows runs in listing order.
std::vector<const QString *> filesOf(const QList<MPDRecord> &records)
{
    constexpr qsizetype kBlock = 4096;
    std::vector<const QString *> files(size_t(records.size()));
    std::vector<qsizetype> blockStarts;
    for (qsizetype start = 0; start < records.size(); start += kBlock)
        blockStarts.push_back(start);
    QtConcurrent::blockingMap(blockStarts, [&](qsizetype start) {
        for (qsizetype i = start; i < qMin(start + kBlock, records.size()); ++i)
            files[size_t(i)] = fileOf(records[i]);
    });
    return files;
}

// Assigns every record with a file to its folder's album, in listing order.
std::vector<AlbumAccum> collectAlbums(const QList<MPDRecord> &records)
{
    const std::vector<const QString *> files = filesOf(records);
    QHash<QString, qsizetype> accumOfFolder;
    std::vector<AlbumAccum> accums;
    // A listing names the songs of one directory one after the other: the previous song's directory
    // finds the album again without building its key.
    QStringView previousDirectory;
    AlbumAccum *current = nullptr;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString *file = files[size_t(i)];
        if (!file)
            continue;
        const QStringView directory = QStringView(*file).left(qMax(file->lastIndexOf(QLatin1Char('/')), 0));
        if (!current || directory != previousDirectory) {
            const QString folder = folderKey(*file);
            auto it = accumOfFolder.constFind(folder);
            if (it == accumOfFolder.cend()) {
                it = accumOfFolder.insert(folder, qsizetype(accums.size()));
                accums.push_back(startAlbum(folder, SongTags(records[i])));
            }
            current = &accums[size_t(it.value())];
            previousDirectory = directory;
        }
        current->members.push_back(i);
    }
    return accums;
}

// Makes the albums' tracks, numbered in listing order, and their genre and composer lists. Reading every
// tag of every record and building every track is the bulk of the grouping of a large library; the
// albums are independent of each other, so they are finished side by side on the thread pool.
QList<Album> finishAlbums(std::vector<AlbumAccum> &accums, const QList<MPDRecord> &records)
{
    QtConcurrent::blockingMap(accums, [&records](AlbumAccum &accum) {
        Album &album = accum.album;
        QStringList genres;
        QStringList composers;
        const QString idPrefix = album.folder + QLatin1Char('-');
        album.tracks.reserve(qsizetype(accum.members.size()));
        for (const qsizetype member : accum.members) {
            const qsizetype pos = album.tracks.size();
            album.tracks.append(trackFrom(idPrefix + QString::number(pos), pos, SongTags(records[member])));
            const Track &track = album.tracks.constLast();
            // Neighbouring tracks mostly share their tags: a repeat of the previous track's is left out.
            const Track *previous = pos > 0 ? &album.tracks.at(pos - 1) : nullptr;
            if (!track.genre.isEmpty() && !(previous && previous->genre == track.genre))
                genres.append(parseGenres(track.genre));
            if (!track.composer.isEmpty() && !(previous && previous->composer == track.composer))
                composers.append(track.composer);
        }
        album.genres = Text::distinctInCodePointOrder(genres);
        album.composers = Text::distinctInCodePointOrder(composers);
    });
    QList<Album> albums;
    albums.reserve(qsizetype(accums.size()));
    for (AlbumAccum &accum : accums)
        albums.append(std::move(accum.album));
    return albums;
}

} // namespace

double readDuration(const QString &text)
{
    const auto bytes = asciiBytes(text);
    // The C library skips leading white space, which must not make a number here.
    if (!bytes || text.isEmpty() || std::strchr(" \t\n\v\f\r", bytes->front()))
        return 0;
    char *stop = nullptr;
    const double value = strtod_l(bytes->data(), &stop, cLocale());
    if (stop != bytes->data() + text.size())
        return 0;
    if (!(value > 0) || value > kLongestDuration) // also not-a-number and infinity
        return 0;
    return value;
}

Track makeTrack(const QString &id, qint64 pos, const MPDRecord &record)
{
    return trackFrom(id, pos, SongTags(record));
}

QString trackTitle(const MPDRecord &record)
{
    const auto title = record.constFind(QStringLiteral("Title"));
    const auto file = record.constFind(QStringLiteral("file"));
    return titleFrom(title == record.cend() ? nullptr : &title.value(), file == record.cend() ? nullptr : &file.value());
}

QList<Track> parseTracks(const QList<MPDRecord> &records)
{
    QList<Track> tracks;
    tracks.reserve(records.size());
    for (const MPDRecord &record : records) {
        const QString *posText = SongTags(record).find(Pos);
        if (!posText)
            continue;
        const std::optional<qint64> pos = Text::toInt64(*posText);
        if (!pos)
            continue;
        tracks.append(makeTrack(*posText, *pos, record));
        const auto idText = record.constFind(QStringLiteral("Id"));
        const std::optional<qint64> id = idText == record.cend() ? std::nullopt : Text::toInt64(idText.value());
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
    std::vector<AlbumAccum> accums = collectAlbums(records);
    QList<Album> albums = finishAlbums(accums, records);
    Text::sortInTitleOrder(
        albums, [](const Album &album) { return album.title; },
        [](const Album &a, const Album &b) { return Text::codePointLess(a.folder, b.folder); });
    return albums;
}

QStringList parseGenres(const QString &tag)
{
    QStringList pieces{tag};
    for (const QString &separator : {QStringLiteral(" / "), QStringLiteral(", "), QStringLiteral("/"),
                                    QStringLiteral(";")}) {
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

QList<LabelInfo> allLabels(const QList<Album> &albums)
{
    return albumsGroupedBy<LabelInfo>(albums, [](const Album &album) {
        return album.label.isEmpty() ? QStringLiteral("Unknown") : album.label;
    });
}

QList<ArtistInfo> allArtists(const QList<Album> &albums)
{
    return albumsGroupedBy<ArtistInfo>(albums, [](const Album &album) { return album.artist; });
}

QList<ComposerInfo> allComposers(const QList<Album> &albums)
{
    struct Group {
        QString key;
        QString name;
        qint64 trackCount = 0;
        QStringList genres; // repeats included, dropped when the row is made
    };
    KeyMemo keys;
    QHash<QString, qsizetype> groupOfKey;
    std::vector<Group> groups;
    for (const Album &album : albums) {
        for (const Track &track : album.tracks) {
            if (track.composer.isEmpty())
                continue;
            const QString key = keys.keyOf(track.composer);
            auto it = groupOfKey.constFind(key);
            if (it == groupOfKey.cend()) {
                it = groupOfKey.insert(key, qsizetype(groups.size()));
                groups.push_back(Group{key, track.composer, 0, {}});
            }
            Group &group = groups[size_t(it.value())];
            ++group.trackCount;
            if (!track.genre.isEmpty() && (group.genres.isEmpty() || group.genres.constLast() != track.genre))
                group.genres.append(track.genre);
        }
    }
    QList<ComposerInfo> rows;
    rows.reserve(qsizetype(groups.size()));
    for (const Group &group : groups)
        rows.append(ComposerInfo{group.key, group.name, group.trackCount, Text::distinctInCodePointOrder(group.genres)});
    Text::sortInTitleOrder(
        rows, [](const ComposerInfo &row) { return row.name; }, codePointLessById);
    return rows;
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
