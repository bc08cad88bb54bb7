#pragma once

#include "core/Album.h"
#include "core/SmartRule.h"
#include "core/Track.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Whether every rule or at least one must hold: raw values "all" and "any".
enum class SmartMatch { All, Any };

namespace SmartMatches {
QString rawValue(SmartMatch match);
std::optional<SmartMatch> fromRawValue(const QString &raw);
} // namespace SmartMatches

// A saved filter over the library: rules on track attributes, whether all or any must hold, and an
// optional limit on the number of tracks. A plain value; the editor tells playlists apart by `id`.
//
// Stored form: all playlists together under the preference "smartPlaylists", as bytes of compact UTF-8
// JSON: an array of objects {"id", "name", "match", "rules": [{"id", "field", "op", "value", "value2"}],
// "limit"} in the user's order. Ids are UUIDs in upper-case 8-4-4-4-12 form; "field", "op" and "match"
// hold the raw values exactly; "limit" is a whole number, left out when there is none.
//
// Reading decodes each playlist on its own: one that does not decode (a missing member, an unknown raw
// value, a malformed id) is left out and the others load. Before saving replaces the stored value, the
// playlists it could not read (or the whole value, when it is no JSON array) are moved to the preference
// "smartPlaylistsUnreadable", a list of byte values, so that nothing a user made is silently lost.
struct SmartPlaylist {
    QUuid id;
    QString name;
    SmartMatch match = SmartMatch::All;
    QList<SmartRule> rules;
    std::optional<qint64> limit;

    // The limit a playlist gets when the user switches its limit on.
    static constexpr qint64 defaultLimit() { return 50; }

    // A new playlist as the editor creates it: "New Playlist", all, one new rule, no limit.
    static SmartPlaylist make();

    // Every stored playlist that decodes, in the stored order; empty when nothing usable is stored.
    static QList<SmartPlaylist> loadAll();
    // Replaces the stored list (setting aside what the stored value held that could not be read).
    static void saveAll(const QList<SmartPlaylist> &playlists);

    static QByteArray encode(const QList<SmartPlaylist> &playlists);
    // The playlists of a stored value that decode; `unreadable`, when given, receives the compact JSON of
    // each entry that does not (or the whole value, when it is no JSON array).
    static QList<SmartPlaylist> decode(const QByteArray &stored, QList<QByteArray> *unreadable = nullptr);

    // The library's tracks that satisfy the rules, in library order (albums as given, tracks in album
    // order), cut to the limit. `playCounts` maps a song file to its play count; files it lacks count 0.
    // A negative limit keeps no track, as 0 does.
    QList<Track> evaluate(const QList<Album> &albums, const QHash<QString, qint64> &playCounts) const;

    bool operator==(const SmartPlaylist &) const = default;
};
