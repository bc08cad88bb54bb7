// The Tracks tab's index of a list of tracks whose texts come from MPD's replies (the input's lines decoded
// as the client decodes them, invalid UTF-8 included), searched for queries and sorted by every key. A track
// matches when one of its searched fields, in query form, contains the query; each order holds every track
// once, by rank, tracks of one rank in list order, and tracks of one rank compare equal.
//
// The input's lines: "?text" is a query; any other line is a track, "title|artist|album|composer|label|
// duration".

#include "FuzzTarget.h"

#include "core/Text.h"
#include "ui/tracks/TrackListIndex.h"

#include <QCollatorSortKey>

#include <cmath>
#include <numeric>
#include <vector>

QUENLARK_FUZZ_SET_UP

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

QString valueOf(const Track &track, TrackSortKey key)
{
    switch (key) {
    case TrackSortKey::Title:
        return track.title;
    case TrackSortKey::Artist:
        return track.artist;
    case TrackSortKey::Album:
        return track.album;
    case TrackSortKey::Label:
        return track.label;
    case TrackSortKey::Composer:
        return track.composer;
    case TrackSortKey::Duration:
        break;
    }
    return {};
}

// Where tracks a and b stand in the key's order: below 0 when a comes first, 0 when they are of one rank.
int compare(const Track &a, const Track &b, TrackSortKey key)
{
    if (key == TrackSortKey::Duration) {
        const auto seconds = [](const Track &track) {
            return std::isfinite(track.duration) ? track.duration : 0.0;
        };
        return seconds(a) < seconds(b) ? -1 : seconds(b) < seconds(a) ? 1 : 0;
    }
    return Text::titleSortKey(valueOf(a, key)).compare(Text::titleSortKey(valueOf(b, key)));
}

void checkOrder(const TrackListIndex &index, TrackSortKey key, bool ascending)
{
    const std::vector<int> &order = index.order(key, ascending);
    check(order.size() == size_t(index.tracks.size()));
    std::vector<char> seen(order.size(), 0);
    for (size_t n = 0; n < order.size(); ++n) {
        check(order[n] >= 0 && size_t(order[n]) < order.size() && !seen[size_t(order[n])]);
        seen[size_t(order[n])] = 1;
        if (n == 0)
            continue;
        const int step = compare(index.tracks[order[n - 1]], index.tracks[order[n]], key);
        check(ascending ? step <= 0 : step >= 0);
        if (step == 0)
            check(order[n - 1] < order[n]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<Track> tracks;
    QStringList queries;
    for (const QByteArray &bytesOfLine : fuzz::bytes(data, size).split('\n')) {
        const QString line = QString::fromUtf8(bytesOfLine);
        if (line.startsWith(u'?')) {
            queries.append(line.sliced(1));
            continue;
        }
        const QStringList fields = line.split(u'|');
        Track track;
        track.title = fields.value(0);
        track.artist = fields.value(1);
        track.album = fields.value(2);
        track.composer = fields.value(3);
        track.label = fields.value(4);
        track.duration = fields.value(5).toDouble();
        tracks.append(track);
    }
    const TrackListIndex index = TrackListIndex::build(tracks);
    for (const TrackSortKey key : TrackSortKeys::all()) {
        checkOrder(index, key, true);
        checkOrder(index, key, false);
    }
    std::vector<int> all(size_t(tracks.size()));
    std::iota(all.begin(), all.end(), 0);
    for (const QString &text : std::as_const(queries)) {
        const QString query = TrackListIndex::queryForm(text);
        std::vector<int> expected;
        for (int i = 0; i < int(tracks.size()); ++i) {
            const Track &track = tracks[i];
            for (const QString &field : {track.title, QString(track.artist), QString(track.album),
                                         QString(track.composer), QString(track.label)}) {
                if (TrackListIndex::queryForm(field).contains(query)) {
                    expected.push_back(i);
                    break;
                }
            }
        }
        check(index.matching(query, all) == expected);
    }
    return 0;
}
