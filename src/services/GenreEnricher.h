#pragma once

#include "core/Album.h"
#include "core/GenreLookup.h"
#include "core/RunningJobs.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

// Extra genres for an album whose tags carry few: the genres of its MusicBrainz release and the Last.fm
// tags of the album (of the artist when both are silent), written as genre names and without those the
// album already has.
//
// Every answer is remembered in ~/.quenlark/genres, one file per album, named cacheKey(artist, cleaned
// title) + ".genres": UTF-8, the genres one a line joined by a single line feed (none after the last),
// or exactly "(empty)" when nothing new was found. Files never expire. An answer is remembered only when
// no request it needed failed for a passing reason (no network, a busy service, a refused key), whatever
// other requests of the program did meanwhile; "(empty)" only when a Last.fm or Discogs key is configured.
//
// Any thread with an event loop may call it, any number of times at once. An album is looked up once at a
// time among the askers of one table of look-ups (the program has one): who asks for an album (by its cache
// key) while another look-up of it runs gets that look-up's answer, without a request or a write of its own
// (files are replaced atomically all the same).
class GenreEnricher {
public:
    // The look-ups running, by cache key.
    using LookUps = RunningJobs<GenreLookup::Found>;

    // The album's new genres, from its file when it has one (returned as stored, without a request),
    // otherwise from the web services, and whether one of the look-up's own requests went unanswered (for
    // an asker who joined a running look-up, that look-up's answer and requests).
    // Never fails: a look-up that finds nothing gives an empty list.
    static QCoro::Task<GenreLookup::Found> enrichGenres(LookUps lookUps, Album album);
    // The album's stored genres (possibly none found), or none when it has no readable file. Reads one
    // small file and makes no request; safe on any thread.
    static std::optional<QStringList> cachedGenres(const Album &album);
    // Whether enrichGenres would ask a service about the album: MusicBrainz when it carries a release id,
    // Last.fm when a key is configured. Without either it sends nothing and finds nothing.
    static bool canAskTheWeb(const Album &album);
    // The genre cache and these look-ups, joining those of `lookUps`, as the library's genre pass asks
    // for them.
    static std::shared_ptr<GenreLookup> lookup(LookUps lookUps);
    // How many entries the genre folder holds, whatever their names; 0 when it cannot be listed.
    static int cachedCount();

    // The folder of the genre files, created on first use.
    static QString cacheDir();
    // The title as it is searched for and keyed: quotation marks, a leading year, trailing groups and a
    // remaster suffix removed, then spaces and tabs trimmed ("1999 Night Songs - Remastered 2011" ->
    // "Night Songs").
    static QString cleanAlbumTitle(const QString &title);
    // The djb2 hash of "artist|album" lower-cased. Does no cleaning itself.
    static QString cacheKey(const QString &artist, const QString &album);
    // The list in the key's file: none when it is missing or not UTF-8; empty for "(empty)"; otherwise
    // its lines, empty ones dropped.
    static std::optional<QStringList> loadCache(const QString &key);
    static void saveCache(const QString &key, const QStringList &genres);

    // The artist names tried on Last.fm: the name; with every "-" as "/" when it has a "-"; with every
    // "/" as "-" when it has a "/".
    static QStringList artistSearchNames(const QString &artist);
    // Online tags written as genre names, in order: trimmed, empty ones dropped, each word's first
    // character upper-cased (abbreviations of up to two capitals kept), single spaces between words.
    static QStringList normalizedGenres(const QStringList &tags);
    // `names` without those the album already has and without repeats, compared lower-cased; the first
    // spelling of a repeat stays.
    static QStringList newGenres(const QStringList &names, const QStringList &albumGenres);
};
