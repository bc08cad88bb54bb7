#pragma once

#include "core/Track.h"
#include "ui/tracks/TrackSortKey.h"

#include <QList>
#include <QString>

#include <array>
#include <vector>

// What the track list searches and sorts by, computed once per list of tracks (build() is pure and may run
// on any thread; for a large library it runs on the thread pool):
// - for each track, its title, artist, album, composer and label lower-cased in canonical form (NFC), the
//   forms a query is looked for in (tracks with equal values share one copy of the form);
// - for each sort key, each track's rank: tracks whose fields compare equal share a rank. Text fields
//   compare as the locale's case-insensitive order (Text::titleSortKey), durations as numbers (a duration
//   that is not a finite number counts as 0).
// - for each sort key and direction, the list's order (so choosing one costs nothing).
struct TrackListIndex {
    static constexpr int searchedFields = 5;

    QList<Track> tracks;
    std::vector<std::array<QString, searchedFields>> searchable;
    std::array<std::vector<int>, 6> ranks;   // by TrackSortKey
    std::array<std::vector<int>, 12> orders; // by TrackSortKey, ascending then descending

    static TrackListIndex build(const QList<Track> &tracks);

    // The query form of a search text: lower-cased, canonical, not trimmed.
    static QString queryForm(const QString &text);

    // Whether track i has the query (in query form) in one of its searched fields.
    bool matches(qsizetype i, const QString &query) const;
    // The tracks among `candidates` (indexes, in list order) that have the query, in the same order.
    std::vector<int> matching(const QString &query, const std::vector<int> &candidates) const;

    // Every track's index, ordered by the key: a stable order, so tracks of equal rank keep their order in
    // `tracks` in both directions.
    const std::vector<int> &order(TrackSortKey key, bool ascending) const;

private:
    std::vector<int> sortedByRank(TrackSortKey key, bool ascending) const;
};
