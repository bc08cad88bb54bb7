/*
 * Precomputes what the track model needs to search and sort one list. build makes each track's
 * searchable forms, gives every track a dense rank per sort key and turns the ranks into a stable
 * order for each key and direction by a counting sort. After build the index is only read:
 * matching filters candidates against a query form and order returns a stored order.
 */
#include "ui/tracks/TrackListIndex.h"

#include "core/Text.h"

#include <QCollatorSortKey>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Dense ranks of values that repeat (artists, albums, labels): each distinct value is keyed and ranked
// once.
template <typename Field> std::vector<int> textRanks(const QList<Track> &tracks, Field Track::*field)
{
    // Numbers distinct values in first-seen order: values b, a, b, c give distinct [b, a, c] and
    // valueOf [0, 1, 0, 2].
    QHash<QString, int> distinctIndex;
    QStringList distinct;
    std::vector<int> valueOf(size_t(tracks.size()));
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const QString &value = tracks[i].*field;
        auto found = distinctIndex.constFind(value);
        if (found == distinctIndex.cend()) {
            found = distinctIndex.insert(value, int(distinct.size()));
            distinct.append(value);
        }
        valueOf[size_t(i)] = *found;
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(distinct.size()));
    // One collation key per distinct value, so sorting compares keys instead of collating the
    // strings again.
    for (const QString &value : std::as_const(distinct))
        keys.push_back(Text::titleSortKey(value));
    std::vector<int> sorted(size_t(distinct.size()));
    std::iota(sorted.begin(), sorted.end(), 0);
    // An unstable sort is enough: keys that compare equal get one rank below whatever their order.
    std::sort(sorted.begin(), sorted.end(),
              [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    std::vector<int> rankOfValue(sorted.size());
    int rank = -1;
    // The rank rises only where a key differs from the previous one. In the example, sorted [1, 0,
    // 2] ranks a 0, b 1, c 2, so the tracks get [1, 0, 1, 2].
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || keys[size_t(sorted[i - 1])].compare(keys[size_t(sorted[i])]) != 0)
            ++rank;
        rankOfValue[size_t(sorted[i])] = rank;
    }
    std::vector<int> ranks(valueOf.size());
    for (size_t i = 0; i < valueOf.size(); ++i)
        ranks[i] = rankOfValue[size_t(valueOf[i])];
    return ranks;
}

std::vector<int> durationRanks(const QList<Track> &tracks)
{
    // Non-finite durations count as 0, which keeps every compared value a finite number and the
    // sort's order well defined.
    const auto seconds = [&](int i) {
        const double d = tracks[i].duration;
        return std::isfinite(d) ? d : 0.0;
    };
    std::vector<int> sorted(size_t(tracks.size()));
    std::iota(sorted.begin(), sorted.end(), 0);
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) { return seconds(a) < seconds(b); });
    std::vector<int> ranks(sorted.size());
    int rank = -1;
    // Durations 200, NaN, 200, 90 compare as 200, 0, 200, 90 and rank 2, 0, 2, 1.
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || seconds(sorted[i - 1]) != seconds(sorted[i]))
            ++rank;
        ranks[size_t(sorted[i])] = rank;
    }
    return ranks;
}

} // namespace

QString TrackListIndex::queryForm(const QString &text)
{
    return Text::nfc(Text::lower(text));
}

TrackListIndex TrackListIndex::build(const QList<Track> &tracks)
{
    TrackListIndex index;
    index.tracks = tracks;
    index.searchable.reserve(size_t(tracks.size()));
    // Artists, albums, composers and labels repeat from track to track: each value's form is made once and
    // shared by every track that has it, so a large library's index holds one copy of each, not one a track.
    QHash<QString, QString> formOfValue;
    // A value seen before returns the cached form, whose data Qt's implicit sharing lets every
    // such track share.
    const auto sharedForm = [&formOfValue](const QString &value) {
        auto found = formOfValue.constFind(value);
        if (found == formOfValue.cend())
            found = formOfValue.insert(value, queryForm(value));
        return *found;
    };
    for (const Track &track : tracks) {
        index.searchable.push_back({queryForm(track.title), sharedForm(track.artist), sharedForm(track.album),
                                    sharedForm(track.composer), sharedForm(track.label)});
    }
    index.ranks[size_t(TrackSortKey::Title)] = textRanks(tracks, &Track::title);
    index.ranks[size_t(TrackSortKey::Artist)] = textRanks(tracks, &Track::artist);
    index.ranks[size_t(TrackSortKey::Album)] = textRanks(tracks, &Track::album);
    index.ranks[size_t(TrackSortKey::Label)] = textRanks(tracks, &Track::label);
    index.ranks[size_t(TrackSortKey::Composer)] = textRanks(tracks, &Track::composer);
    index.ranks[size_t(TrackSortKey::Duration)] = durationRanks(tracks);
    // Slot 2k holds key k ascending, slot 2k + 1 descending.
    for (const TrackSortKey key : TrackSortKeys::all()) {
        index.orders[2 * size_t(key)] = index.sortedByRank(key, true);
        index.orders[2 * size_t(key) + 1] = index.sortedByRank(key, false);
    }
    return index;
}

bool TrackListIndex::matches(qsizetype i, const QString &query) const
{
    const auto &fields = searchable[size_t(i)];
    return std::any_of(fields.cbegin(), fields.cend(),
                       [&](const QString &field) { return field.contains(query); });
}

std::vector<int> TrackListIndex::matching(const QString &query, const std::vector<int> &candidates) const
{
    std::vector<int> found;
    for (const int i : candidates) {
        if (matches(i, query))
            found.push_back(i);
    }
    return found;
}

const std::vector<int> &TrackListIndex::order(TrackSortKey key, bool ascending) const
{
    return orders[2 * size_t(key) + (ascending ? 0 : 1)];
}

std::vector<int> TrackListIndex::sortedByRank(TrackSortKey key, bool ascending) const
{
    // A counting sort by rank: stable, and linear in the number of tracks.
    const std::vector<int> &rank = ranks[size_t(key)];
    // Ranks are dense from 0, so the largest plus one is the bucket count; an empty list gives no
    // buckets and an empty order.
    const int rankCount = rank.empty() ? 0 : *std::max_element(rank.cbegin(), rank.cend()) + 1;
    std::vector<int> start(size_t(rankCount) + 1, 0);
    for (const int r : rank)
        ++start[size_t(ascending ? r : rankCount - 1 - r) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> ordered(rank.size());
    // Ranks [1, 0, 1, 2] ascending: counts [0, 1, 2, 1], sums [0, 1, 3, 4], tracks fill slots 1,
    // 0, 2, 3, giving [1, 0, 2, 3]; descending gives [3, 0, 2, 1].
    for (size_t i = 0; i < rank.size(); ++i) {
        const int bucket = ascending ? rank[i] : rankCount - 1 - rank[i];
        ordered[size_t(start[size_t(bucket)]++)] = int(i);
    }
    return ordered;
}
