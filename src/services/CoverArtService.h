#pragma once

#include "core/Album.h"
#include "core/RequestOrigin.h"
#include "core/RunningJobs.h"

#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

// The front cover of an album whose folder holds none, from three sources tried in order: the image of
// the album's Discogs release (only with a Discogs consumer key), the Cover Art Archive's front image of
// the album's own MusicBrainz release, and that of the release a MusicBrainz search finds.
//
// Covers are kept in ~/.quenlark/covers, named cacheKey(artist, title) + ".jpg" (the artist and title as
// the library has them): the downloaded bytes unchanged, whatever their format, and only once they have
// decoded as an image. When no source has a cover and a Discogs consumer key is set, an empty
// "<key>.notfound" file stops further look-ups of the album; it is written only when no request failed
// for a passing reason (WebReply::isPassingFailure, or a service's own "try again" or "bad key" answer),
// so a look-up made without network or with a refused key is tried again later. Entries never expire.
//
// Image downloads follow at most kMaxRedirects redirects, to http or https addresses only (never from
// https to http), and stop at kMaxImageBytes. No state in memory but the table of the background look-ups
// running (LookUps), which the caller holds; any thread with an event loop may call it, any number of times
// at once.
class CoverArtService {
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

    // The background look-ups running, by cache key.
    using LookUps = RunningJobs<std::optional<QImage>>;

    // The album's cover from the folder or the web; none when no source has one or a step failed. Uses
    // the album's artist, title and MusicBrainz id; its MusicBrainz requests are made with `origin`, and
    // a look-up whose origin is withdrawn remembers no miss. A background look-up that comes while another
    // background look-up of the same cover in `lookUps` runs takes that one's answer, without requests of
    // its own. Never fails.
    static QCoro::Task<std::optional<QImage>> downloadCover(LookUps lookUps, Album album,
                                                            RequestOrigin origin = {});
    // downloadCover as the web look-up of Album::coverImageAsync, with a table of look-ups of its own that
    // every cover asked through it shares (the program installs one).
    static Album::WebCoverLookup webLookup();
    // Forgets the album's cover and its not-found marker, so that the next look-up asks the web again.
    static void clearCache(const QString &artist, const QString &album);

    // The folder of the cover files, created on first use.
    static QString cacheDir();
    // The djb2 hash of "artist|album" lower-cased.
    static QString cacheKey(const QString &artist, const QString &album);
    // The title as it is searched for: quotation marks, a leading year and trailing groups removed, then
    // spaces and tabs trimmed ("1999 Night Songs (Deluxe) [Remastered]" -> "Night Songs (Deluxe)").
    static QString cleanAlbumTitle(const QString &title);
};
