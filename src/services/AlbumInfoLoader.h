#pragma once

#include "core/Album.h"
#include "core/RequestOrigin.h"
#include "services/DiscogsRelease.h"
#include "services/MBArtistInfo.h"
#include "services/MBRelease.h"
#include "services/ReleaseIdentifier.h"
#include "services/WikiSummary.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// What the web services know about an album, as the album information panel gathers it by its own
// cascade (independent of the album page's ReleaseIdentifier, sharing only the services' caches):
//
//  1. Search values from the title, by the panel's text-key rules (AlbumTextKeys::Variant::InfoPanel):
//     the search title, a catalogue number written in the title, the edition hints.
//  2. The first track's container tags (library path, "/", the file), only when there is a first track:
//     the label when the album has none (LABEL, else PUBLISHER), the catalogue number likewise
//     (CATALOGNUMBER), and the barcode (BARCODE, UPC, EAN). The label is used as it is, never cleaned.
//  3. The catalogue query: the title's catalogue number, else the album's or the tags'.
//  4. Side by side, both awaited: the release look-up (by the album's release id, whose answer is final,
//     found or not; otherwise by catalogue with the label, without it, by search title with the hints,
//     with the label, alone, and by the raw title when it differs) and the artist look-up.
//  5. The album summary: by the release's encyclopaedia slug (English, then Spanish); while none, the
//     searches "<title> <artist> album", "<title> (<artist> album)" and "<title>" (the last accepted only
//     when its extract names the artist, and not tried for an empty artist).
//  6. The artist summary: by the artist record's slug; while none, the artist-name search.
//  7. Discogs: by the catalogue query; while none, by the release's catalogue number, the release's
//     barcode, the tags' barcode, then by artist and search title. Country: the release's (none without
//     one); label: the working label (none when empty); never a format.
//  8. When Discogs has a catalogue number that the release lacks or differs from (exactly), MusicBrainz
//     is asked by it; a release found replaces the earlier one, unless that came from the album's own
//     release id.
//  9. Finished.
//
// "While none" tests the field as it stands, so a run that starts over fields left by an earlier run
// skips what is already known (steps 4, 5.1, 6.1 and 7.1 always write). A search by an empty title and a
// search by an empty artist name are never sent. Each field is delivered when it is written.
//
// The caller's `stillWanted` is consulted before each look-up and each delivery: once it answers false
// the run sends and delivers nothing more (the caller keeps it false once false). Runs on the GUI
// thread; never fails (a look-up that fails counts as a miss).
class AlbumInfoLoader {
public:
    // The album fields the panel is made from; the country is kept but not searched with.
    struct Inputs {
        QString artist{};
        QString albumTitle{};
        QString musicbrainzAlbumId{};
        QString fileLabel{};
        QString fileCatalog{};
        QString fileCountry{};
        QString firstTrackFile{}; // MPD-relative; empty when the album has no tracks
        bool operator==(const Inputs &) const = default;

        static Inputs fromAlbum(const Album &album);
    };

    // What a run found; each field absent until found.
    struct Found {
        std::optional<MBRelease> release;
        std::optional<MBArtistInfo> artistInfo;
        std::optional<DiscogsRelease> discogs;
        std::optional<WikiSummary> albumWiki;
        std::optional<WikiSummary> artistWiki;
    };

    // The look-ups the cascade makes, replaceable so that tests can script and record them.
    struct LookUps {
        ReleaseIdentifier::LookUps releases; // file tags, MusicBrainz releases, Discogs
        std::function<QCoro::Task<std::optional<MBArtistInfo>>(QString name)> mbSearchArtist;
        std::function<QCoro::Task<std::optional<WikiSummary>>(QString slug)> wikiSummary; // en, then es
        std::function<QCoro::Task<std::optional<WikiSummary>>(QString query, QString lang)> wikiSearch;
        std::function<QCoro::Task<std::optional<WikiSummary>>(QString name)> wikiSearchArtist;
    };

    // The process's look-ups: ReleaseIdentifier's standard ones, MusicBrainzService and WikipediaService;
    // the MusicBrainz requests are made with `origin`.
    static LookUps standardLookUps(RequestOrigin origin = {});

    // Where a run delivers each field at the moment it is written, and that it has finished.
    struct Delivery {
        std::function<bool()> stillWanted;
        std::function<void(const std::optional<MBRelease> &)> release;
        std::function<void(const std::optional<MBArtistInfo> &)> artistInfo;
        std::function<void(const std::optional<DiscogsRelease> &)> discogs;
        std::function<void(const std::optional<WikiSummary> &)> albumWiki;
        std::function<void(const std::optional<WikiSummary> &)> artistWiki;
        std::function<void()> finished;
    };

    // One run over `current`, the fields as the caller holds them when it starts.
    static QCoro::Task<void> loadInfo(Inputs inputs, Found current, QString musicLibraryPath,
                                      Delivery delivery, LookUps lookUps = standardLookUps());
};
