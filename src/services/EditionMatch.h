#pragma once

#include "core/Album.h"
#include "services/FileTags.h"
#include "services/MBRelease.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Which found release, and which other local albums, are the same edition or the same album as the
// album shown. Pure functions of their inputs; label comparisons ignore letter case, catalogue numbers
// also ignore spaces and hyphens.
namespace EditionMatch {

// Whether the MusicBrainz release found for an album is the album's own edition (the album page's test).
// True without a release. The local label is the album's, else the one from its tags, cleaned
// (AlbumTextKeys::cleanLabel); it agrees when it or the release's label is empty or one contains the
// other. The local catalogue number is the one in the album's title (AlbumTextKeys::extractCatalog),
// else the one from the tags; when it and the release's are both known, one must contain the other too.
bool mbMatchesEdition(const Album &album, const FileTags &fileTags,
                      const std::optional<MBRelease> &mbRelease);

// The information panel's test: the album's own label only, cleaned, against the release's label;
// catalogue numbers play no part. True when either label is empty or there is no release.
bool panelMatchesEdition(const QString &albumLabel, const std::optional<MBRelease> &release);

// The other local editions of an album: every album of `allAlbums` with another id, the same artist
// (lower-cased and diacritics folded, not trimmed) and the same title key
// (AlbumTextKeys::normalizeForMatch), sorted by format (Album::format, code-point order) and otherwise in
// library order.
QList<Album> findOtherEditions(const Album &album, const QList<Album> &allAlbums);

// What findOtherEditions compares of an album: its folded artist and its title key.
struct EditionKey {
    QString artist;
    QString title;
    bool operator==(const EditionKey &) const = default;
};
EditionKey editionKey(const Album &album);
// The same search with the keys taken from `keyOf` (a cache of editionKey, for instance).
using EditionKeyOf = std::function<EditionKey(const Album &)>;
QList<Album> findOtherEditions(const Album &album, const QList<Album> &allAlbums, const EditionKeyOf &keyOf);

} // namespace EditionMatch
