#pragma once

#include "core/Album.h"
#include "core/RequestOrigin.h"
#include "services/DiscogsRelease.h"
#include "services/MBRelease.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

// Finds a MusicBrainz release and a Discogs release for every edition the edition comparison lists, and
// hands each over the moment it is found, so that the page's rows fill in while later editions are still
// looked up. The editions are processed in the order given, one after another, one request at a time.
//
// An edition is searched with its artist, title, label and MusicBrainz album id only: never its own
// catalogue number, country or file tags. From its title come the search title
// (AlbumTextKeys::cleanTitleForEditionSearch) and the catalogue number written in it (extractCatalog).
// The label goes to the searches as written; "not empty" means a length above zero, without trimming.
//
//  1. MusicBrainz, until a release is found: by the edition's release id; by the title's catalogue
//     number with the label, then without it; by the search title with the label, then without it.
//     A release found is delivered before anything of Discogs is asked.
//  2. Discogs, until a release is found, never with a format; the country is the MusicBrainz release's
//     country as it is (possibly empty; none without a release), the label the edition's (none when it
//     is empty): by the title's catalogue number (country, label); by the MusicBrainz release's catalogue
//     number (country, label); by its barcode (country); by artist and search title. A release found is
//     delivered.
//  3. When the Discogs release has a catalogue number and MusicBrainz found nothing, or found a release
//     whose catalogue number differs (exact, case-sensitive comparison), MusicBrainz is asked again by
//     that number, without label; a release found is delivered and replaces the earlier one. This is not
//     done when the earlier release came from the edition's own release id: another pressing with the
//     same number must not replace the release the files are tagged with.
//
// A search by an empty search title (a title such as "(Untitled)") is never sent: it would match any
// release of the artist.
//
// `stillWanted` is consulted before each look-up and each delivery: once it answers false (the page went
// away or was shown anew), nothing more is asked or delivered. The MusicBrainz requests are made with
// `origin`, so that those of a page that went away before they were sent are not sent at all. Runs on the GUI
// thread; never fails: a look-up that fails counts as a miss.
class EditionReleaseLoader {
public:
    struct Delivery {
        std::function<bool()> stillWanted; // always wanted when empty
        std::function<void(const QString &albumId, const MBRelease &release)> mbRelease;
        std::function<void(const QString &albumId, const DiscogsRelease &release)> dgRelease;
        RequestOrigin origin{};
    };

    static QCoro::Task<void> loadReleaseInfo(QList<Album> editions, Delivery delivery);
};
