#pragma once

#include "core/Album.h"
#include "services/MBRelease.h"
#include "services/ProducerAlbum.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// The producer and engineer credits of the library's albums, read from the releases the metadata cache
// already holds, and the texts their roles are shown in. Pure functions; the look-ups read files and
// may run on any thread.
namespace ProducerCredits {

// The keywords that make a credit a producer or engineer credit: its role, lower-cased, contains one of
// them anywhere ("remixer" counts for "mix", "producer (executive)" for "producer").
extern const QStringList producerRoleKeywords;

bool isProducerRole(const QString &role);

// The album's release from the cache alone, never the network: by the album's MusicBrainz id when it
// has one (the entry "mb_release_<id>", at most 30 days old; no fallback to the title), else by the
// release an earlier search found for its artist and title. None when missing, stale or unreadable.
std::optional<MBRelease> cachedRelease(const Album &album);

// The release's credits that count, in credit order. A credit without a name is left out: it would be
// looked up everywhere as an empty name.
QList<MBRelease::Credit> producerCredits(const MBRelease &release);

// Files each credit under its name: a new record for an album the name has none for yet (appended to
// the name's list), else the role appended to that record.
void file(ProducerMap &map, const Album &album, const QList<MBRelease::Credit> &credits);

// The albums that credit exactly `name` (case-sensitive, untrimmed), in library order, one record per
// album. Looks the albums up one after another; stops early, returning what it has, once `stop` is set.
QList<ProducerAlbum> albumsCrediting(const QString &name, const QList<Album> &albums,
                                     const std::atomic_bool &stop);

// A role reduced to its base: the first non-empty piece before a "(", trimmed of spaces and tabs and
// lower-cased ("Recording Engineer (tracks 1–3)" -> "recording engineer").
QString roleBase(const QString &role);
// Each white-space-separated word with its first letter upper-case and the rest lower-case
// ("remastered by" -> "Remastered By"); the white space is kept.
QString capitalizedWords(const QString &text);

// The distinct bases of the roles of these records, in code-point order.
QStringList roleBases(const QList<ProducerAlbum> &albums);
// The distinct role bases of the whole map, in code-point order: the role filters offered.
QStringList allRoles(const ProducerMap &map);
// A producer's roles over all their albums, as a page header shows them: "Mastering, Remastered By".
QString headerRoleLine(const QList<ProducerAlbum> &albums);
// One record's roles as the caption of its album: "Executive Producer, Producer".
QString albumRoleLine(const ProducerAlbum &album);
// Whether one of the records has a role whose lower-cased text contains `filter`.
bool hasRoleContaining(const QList<ProducerAlbum> &albums, const QString &filter);

} // namespace ProducerCredits
