#pragma once

#include "core/Album.h"
#include "core/RequestOrigin.h"
#include "services/DiscogsRelease.h"
#include "services/FileTags.h"
#include "services/MBRelease.h"

#include <QMap>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// Finds an album's MusicBrainz and Discogs releases for the album page: a cascade of look-ups, each tried
// only while nothing has been found, one in flight at a time.
//
//  1. Search values from the title: the search title (AlbumTextKeys::cleanTitleForSearch), a catalogue
//     number written in it (extractCatalog) and the edition hints (detectHints, from title and format).
//  2. FileTags from the album and the first track's container tags (the library path, "/", the track's
//     file); an album without tracks reads no file. Delivered at once.
//  3. The catalogue query: the title's catalogue number, else the tags' one; the label query: the tags'
//     label, cleaned (AlbumTextKeys::cleanLabel).
//  4. MusicBrainz, until a release is found: by the album's release id; by catalogue number with the
//     label, then without; by search title with the hints (only when there are any) and the label; with
//     the label; alone; last by the raw title when it differs from the search title. Delivered found or not.
//  5. Discogs, until a release is found: by the catalogue query; by MusicBrainz's catalogue number; by
//     MusicBrainz's barcode; by the tags' barcode; by artist and search title. The catalogue searches
//     carry MusicBrainz's country (none without a release), the label query and the format hint, the
//     barcode searches the country. Delivered found or not.
//  6. When Discogs' catalogue number differs from MusicBrainz's (exactly), or MusicBrainz found nothing,
//     MusicBrainz is asked again by that number; a release found there is delivered and replaces the
//     earlier one, unless that one came from the album's own release id: the files' tagged release is the
//     collector's choice and another pressing with the same number must not replace it.
//
// A search by an empty title is never sent (it would find an arbitrary release of the artist, kept for a
// month): with an empty search title only the raw title's search is made, when the raw title is not empty.
// Every comparison of the run is exact and case-sensitive.
//
// The caller's `stillWanted` is consulted before each look-up and each delivery: once it answers false
// (the page went away, shows another album, or a newer run started) the run sends nothing more and
// delivers nothing more. Runs on the GUI thread; never fails (a look-up that fails counts as a miss).
class ReleaseIdentifier {
public:
    using FileTagReader = std::function<QCoro::Task<QMap<QString, QString>>(QString path)>;

    // The look-ups the cascade makes, replaceable so that tests can script and record them.
    struct LookUps {
        // The container tags of a file, keys upper-case; empty when nothing could be read.
        FileTagReader readFileTags;
        std::function<QCoro::Task<std::optional<MBRelease>>(QString id)> mbFetchRelease;
        std::function<QCoro::Task<std::optional<MBRelease>>(QString artist, QString catno,
                                                            std::optional<QString> label)>
            mbSearchByCatalog;
        std::function<QCoro::Task<std::optional<MBRelease>>(
            QString artist, QString album, std::optional<QString> format, std::optional<QString> country,
            std::optional<QString> label)>
            mbSearchRelease;
        std::function<QCoro::Task<std::optional<DiscogsRelease>>(
            QString catno, std::optional<QString> country, std::optional<QString> label,
            std::optional<QString> format)>
            dgSearchByCatalog;
        std::function<QCoro::Task<std::optional<DiscogsRelease>>(QString barcode,
                                                                 std::optional<QString> country)>
            dgSearchByBarcode;
        std::function<QCoro::Task<std::optional<DiscogsRelease>>(QString artist, QString album)> dgSearch;
    };

    // The process's look-ups: MusicBrainzService, its requests made with `origin`, and DiscogsService, and
    // the file-tag reader installed with installFileTagReader (until then, one that reads nothing). GUI
    // thread only.
    static LookUps standardLookUps(RequestOrigin origin = {});
    static void installFileTagReader(FileTagReader reader);

    // Where a run delivers what it found, at the moment it is found.
    struct Delivery {
        std::function<bool()> stillWanted;
        std::function<void(const FileTags &)> fileTags;
        std::function<void(const std::optional<MBRelease> &)> mbRelease;
        std::function<void(const std::optional<DiscogsRelease> &)> dgRelease;
    };

    // One run of the cascade for a snapshot of the album; `musicLibraryPath` is the folder the tracks'
    // files are relative to.
    static QCoro::Task<void> loadReleaseInfo(Album album, QString musicLibraryPath, Delivery delivery,
                                             LookUps lookUps = standardLookUps());
};
