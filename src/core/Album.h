#pragma once

#include "core/RequestOrigin.h"
#include "core/Track.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

class QThreadPool;

#include <functional>
#include <optional>

// One folder of the library with its tracks, as the library listing is grouped (see LibraryModel).
// A plain value that holds its tracks by value; lists identify their albums by `id`.
//
// The album's own texts come from the first song of the folder in the listing. `genres` and
// `composers` hold each name once, in code-point order; `tracks` keep the order of the listing.
struct Album {
    QString id; // equal to `folder`
    QString title;
    QString artist;
    // The folder of the album's files relative to MPD's music folder (empty for the top of the music
    // folder); for the tracks of a cue sheet, the folder that holds the sheet.
    QString folder;
    QString date;
    QString originalDate;
    QString label;
    QString catalogNumber;
    QString country;
    QString musicbrainzAlbumId;
    QStringList genres;
    QStringList composers;
    QList<Track> tracks;
    std::optional<qint64> avgDR;

    // The file types of the tracks: each distinct extension once, in upper case and code-point order,
    // joined with " / " ("FLAC / MP3"). Files without an extension add nothing.
    QString format() const;

    // The length of all tracks in whole seconds, as "42 min" below an hour and "1h 5min" from an hour on.
    QString formattedDuration() const;

    // --- covers ---
    // Covers come from the album's folder in the music library (AppSettings::musicLibraryPath), under the
    // usual names (cover.jpg, Folder.png, Artwork/Front.jpg, the parent of a "CD 2" folder …), and from
    // the web when the folder has none. Found covers are kept in CoverCache by folder. The synchronous
    // members read the disk and decode images: call them off the GUI thread.

    // The cover image in a folder (an absolute path), searched as described in AlbumCovers.cpp; none when
    // there is none or the chosen file does not decode.
    static std::optional<QImage> findCover(const QString &folder);
    // The cover from the cache, else from the album's folder (stored in the cache when found). A folder
    // known to have no cover gives none at once.
    std::optional<QImage> coverImage() const;
    // The cover from the cache or the folder, else from the web look-up, which makes its requests with
    // `origin`; what the web gives (a cover or nothing) is stored in the cache, except the nothing of a
    // look-up whose origin was withdrawn meanwhile. Without a look-up installed the web finds nothing.
    // Never fails. The folder is searched on `searchPool`, the program's work pool unless given.
    QCoro::Task<std::optional<QImage>> coverImageAsync(QThreadPool *searchPool = nullptr,
                                                       RequestOrigin origin = {}) const;
    // The web look-up coverImageAsync falls back on: the album's cover, or none. It runs on the caller's
    // thread and must not fail.
    using WebCoverLookup = std::function<QCoro::Task<std::optional<QImage>>(Album, RequestOrigin)>;
    // Installs the look-up for every later coverImageAsync; an empty one removes it.
    static void setWebCoverLookup(WebCoverLookup lookup);
    // Every image file of the album: its folder's, its art sub-folders', and for a disc folder ("Disc 1",
    // "CD2" …) its parent's and the parent's art sub-folders'; each folder's names sorted. Absolute paths.
    QStringList allArtwork() const;

    bool operator==(const Album &) const = default;
};

// Every member moves by a plain copy of its bytes.
Q_DECLARE_TYPEINFO(Album, Q_RELOCATABLE_TYPE);
