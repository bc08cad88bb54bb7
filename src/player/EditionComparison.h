#pragma once

#include "audio/AudioQualityScore.h"
#include "audio/DR14Analyzer.h"
#include "core/Album.h"
#include "core/Track.h"
#include "services/DiscogsRelease.h"
#include "services/MBRelease.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// What the edition comparison page computes, without its widgets: which albums of the library are
// editions of the page's album and in which order, the DR each shows, the release-detail lines of an
// edition, and the measurement of an edition's DR for the page's scan.
//
// All but measureEdition are pure and never fail. DR values are whole decibels; an album's `id` keys the
// page's per-edition maps.
namespace EditionComparison {

// One edition with the score it is ranked by.
struct Edition {
    Album album;
    AudioQualityScore::Score score;
};

// The score of an edition: DR points from its first track's DR (none without tracks or below 1), format
// points from Album::format, and the badge from the same two.
AudioQualityScore::Score editionScore(const Album &edition);

// The editions of `album` in `allAlbums`: every album (the page album's own entry included) whose artist,
// lower-cased and diacritic-folded but not trimmed, and whose title key (Text::albumTitleKey) equal the
// page album's; highest total first, equal totals in library order.
QList<Edition> myEditions(const Album &album, const QList<Album> &allAlbums);
// The same when the editions are known already (their keys compared elsewhere, off the GUI thread): the
// albums of `allAlbums` whose id is in `editionIds`, ranked alike. One pass of id look-ups.
QList<Edition> rankEditions(const QList<Album> &allAlbums, const QSet<QString> &editionIds);

// The positions in `allAlbums` of the albums myEditions and rankEditions take, ascending.
QList<qsizetype> editionPlaces(const Album &album, const QList<Album> &allAlbums);
QList<qsizetype> editionPlaces(const QList<Album> &allAlbums, const QSet<QString> &editionIds);
// The albums at `places` (ascending positions in `allAlbums`), ranked as myEditions ranks: so a list
// whose albums keep their places ranks anew without looking at the other albums.
QList<Edition> rankPlaces(const QList<Album> &allAlbums, const QList<qsizetype> &places);

// The DR an edition shows: its avgDR when present (whatever the value); else its entry in `computedDR`
// (keyed by album id); else the truncated mean of its tracks' DRs of at least 1; else none.
std::optional<int> displayedDR(const Album &edition, const QHash<QString, int> &computedDR);

// One line of an edition's release details: its caption ("Label", "Catalog", …) and its text.
struct ReleaseDetail {
    QString label;
    QString value; // never empty
    bool operator==(const ReleaseDetail &) const = default;
};

// The release-detail lines of an edition from its own tags and the MusicBrainz (`mb`) and Discogs (`dg`)
// releases found for it, in the order Label, Catalog, Barcode, Country, Date, Original, Source, then,
// only with `mb`, Producer, Engineer and Mastering; a line whose text would be empty is left out.
// The Label line shows the release label (mb's, else dg's, when that release has both a label and a
// catalogue number); else the edition's own label; else mb's (even empty); else dg's.
QList<ReleaseDetail> buildReleaseDetails(const Album &edition, const std::optional<MBRelease> &mb,
                                         const std::optional<DiscogsRelease> &dg);

// The sum of the values divided by their count, truncated; none for no values.
std::optional<int> truncatedMean(const QList<qint64> &values);

// Measures one file (an absolute path); none when it cannot be measured.
using Analyse = std::function<std::optional<DR14Analyzer::Result>(const QString &path)>;

// The DR of an edition from its tracks: a track's DR of at least 1 is taken as it is; every other track
// is measured at libraryPath + "/" + its file (a measured 0 counts, a failure adds nothing). The
// measurements run side by side on the album-scan pool (PlayerAnalysis::albumScanPool); the caller's
// thread only waits. The result is the truncated mean of what was collected, none when nothing was.
// `analyse` defaults to DR14Analyzer::analyzeBlocking with the program's measurements
// (PlayerStates::program()), which the album scans of every window join.
QCoro::Task<std::optional<int>> measureEdition(QList<Track> tracks, QString libraryPath,
                                               Analyse analyse = {});

} // namespace EditionComparison
