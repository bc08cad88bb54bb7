#pragma once

#include "core/Album.h"
#include "services/DiscogsRelease.h"
#include "services/FileTags.h"
#include "services/MBRelease.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The facts an album page lists beside its cover, as values: which rows are shown, in which order, and
// what each says. Each value comes from the best source at hand: the album as the library grouped it, the
// tags of its first file, and the MusicBrainz and Discogs releases found for it. Pure functions.
namespace AlbumFacts {

// Where the release facts (label, catalogue number, country) are taken from.
struct ReleaseSources {
    Album album;
    FileTags fileTags;
    std::optional<MBRelease> mbRelease;
    std::optional<DiscogsRelease> dgRelease;
    // Whether the MusicBrainz release is the album's own edition (EditionMatch::mbMatchesEdition).
    bool mbMatchesEdition = true;
};

// The album's label, else the tags' one; else the label of a release that has both a label and a
// catalogue number (MusicBrainz first, then Discogs); else MusicBrainz's label even when empty, else
// Discogs'; none without a release.
std::optional<QString> releaseLabel(const ReleaseSources &sources);
// The album's catalogue number, else the tags' one; else, when MusicBrainz's release is the album's
// edition, its number even when empty (Discogs is then not asked); else Discogs'; none without a release.
std::optional<QString> releaseCatalog(const ReleaseSources &sources);
// The same rule as releaseCatalog, for the country.
std::optional<QString> releaseCountry(const ReleaseSources &sources);

enum class Row {
    Duration,
    Tracks,
    Format,
    DynamicRange,
    Label,
    Catalog,
    Country,
    Producer,
    Engineer,
    Mixer,
    Mastering,
    Images,
};

// The caption of a row: "Duration", "Tracks", … "Images".
QString rowTitle(Row row);

// One shown row. A credit row holds its names in `credits` (then `value` is empty); a credit row taken
// from a tag holds the tag's text in `value` and no names. The Dynamic Range row holds the value in `dr`
// and "DR<value>" in `value`.
struct Fact {
    Row row;
    QString value;
    QStringList credits;
    qint64 dr = 0;
    bool operator==(const Fact &) const = default;
};

// The DR of the library's current copy of the album: its avgDR when at least 1, else the album DR of those
// of its tracks that have a value (a database update that adds a file leaves the album without avgDR until
// the new file is measured, while the others keep theirs); none when no track has one.
std::optional<qint64> liveDR(const Album &live);

struct Sources {
    ReleaseSources release;
    // The library's current copy's DR (liveDR), which follows a DR scan or a database update while the
    // page is open.
    std::optional<qint64> liveAvgDR;
    int artworkCount = 0;
};

// The rows shown, in order; a row without a value is left out: the duration and format when empty, the
// dynamic range below 1, the release facts when absent or empty, a credit row without names or tag, the
// mixer when there are engineer credits, the images when none were found.
QList<Fact> facts(const Sources &sources);

} // namespace AlbumFacts
