#pragma once

#include "core/Album.h"
#include "core/Track.h"

#include <QList>
#include <QString>

#include <optional>

// A simple quality score that ranks the versions of one track (or the editions of one album): points
// for the dynamic-range value and points for the file format, with a badge that marks the best
// version, a good one, or one to be wary of.
//
// The format text is an album's format ("FLAC", "FLAC / MP3", ...: upper-cased file extensions joined
// with " / "); formats are recognised by the words they contain, so a mixed album counts by its best
// group. The DR is a track's or edition's DR value, absent when unmeasured.
namespace AudioQualityScore {

// The badge's raw value is the name of the symbol the views show as its icon.
enum class Badge {
    best,    // "star.fill": the highest total among the versions ranked together
    good,    // "checkmark.circle": nothing against it
    warning, // "exclamationmark.triangle": a lossy format, or a DR below 8
};

QString rawValue(Badge badge);
// The badge whose raw value is the text, none for any other text.
std::optional<Badge> badgeFromRawValue(const QString &text);

struct Score {
    int total = 0;       // drScore + formatScore, 10 to 100
    int drScore = 0;     // 0 to 50
    int formatScore = 0; // 10, 20, 35, 40 or 50
    Badge badge = Badge::good;
};

// Format points: DSD 50, lossless PCM 40, MQA 35, lossy 10, anything else 20; the first group whose
// word the upper-cased text contains decides.
int formatScore(const QString &format);
// A format of the lossy group (MP3, AAC, OGG, Opus, decided as for the points): a file of it has no
// bit depth of its own, whatever depth a decoder gives its samples.
bool isLossyFormat(const QString &format);

// good or warning, never best: warning for a lossy format (MP3, AAC, OGG) or a measured DR below 8.
Badge classifyBadge(std::optional<qint64> dr, const QString &format);

// DR points (4 per dB, at most 50, none without a DR above 0) plus format points, and the badge.
Score score(std::optional<qint64> dr, const QString &format);

// A version of a track: the track and the album it belongs to.
struct Version {
    Track track;
    Album album;
};

struct RankedVersion {
    Track track;
    Album album;
    Score score;
    bool isBest = false; // shares the highest total; the badge is then best
};

// Scores every version from its track's DR and its album's format and returns them highest total
// first; versions with equal totals keep their input order. Every version with the highest total is
// best (there is always one in a non-empty list: every format earns points).
QList<RankedVersion> rankVersions(const QList<Version> &versions);

} // namespace AudioQualityScore
