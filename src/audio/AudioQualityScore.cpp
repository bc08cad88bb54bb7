/*
 * Scores a format text and a DR value, and ranks versions by the sum. formatScore tests
 * formatGroups in order and the first group with a matching word decides. drPoints gives 4 per dB
 * up to 50. classifyBadge uses its own lossy list, which leaves out Opus. rankVersions scores each
 * version, marks every version sharing the top total as best, then sorts by total, highest first.
 */
#include "audio/AudioQualityScore.h"

#include <algorithm>
#include <array>

namespace AudioQualityScore {

namespace {

struct FormatGroup {
    // Unused slots are nullptr, and containsAny skips them.
    std::array<const char *, 4> words;
    int points;
};

constexpr int lossyFormatPoints = 10;

// Tested in this order; the first group with a word in the text decides.
constexpr std::array<FormatGroup, 4> formatGroups{{
    {{"DSF", "DFF", "DSD", nullptr}, 50},
    {{"FLAC", "WAV", "AIFF", "ALAC"}, 40},
    {{"MQA", nullptr, nullptr, nullptr}, 35},
    {{"MP3", "AAC", "OGG", "OPUS"}, lossyFormatPoints},
}};
// Given when no group's word appears, including for empty text.
constexpr int otherFormatPoints = 20;

bool containsAny(const QString &upper, const std::array<const char *, 4> &words)
{
    // A substring test against text the caller has already upper-cased. For example, "FLAC / MP3"
    // matches the lossless group before the lossy one, so it scores 40.
    return std::any_of(words.begin(), words.end(),
                       [&](const char *word) { return word && upper.contains(QLatin1String(word)); });
}

// Opus earns the lossy points but does not draw the warning badge.
bool isLossy(const QString &format)
{
    return containsAny(format.toUpper(), {"MP3", "AAC", "OGG", nullptr});
}

int drPoints(std::optional<qint64> dr)
{
    if (!dr || *dr <= 0)
        return 0;
    // DR 12 gives 48 and DR 13 or higher gives 50; an absent, zero or negative DR gives 0.
    return *dr >= 13 ? 50 : 4 * *dr; // 13 × 4 already exceeds the cap; also avoids overflow
}

} // namespace

QString rawValue(Badge badge)
{
    switch (badge) {
    case Badge::best:
        return QStringLiteral("star.fill");
    case Badge::good:
        return QStringLiteral("checkmark.circle");
    case Badge::warning:
        return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

std::optional<Badge> badgeFromRawValue(const QString &text)
{
    for (Badge badge : {Badge::best, Badge::good, Badge::warning}) {
        if (rawValue(badge) == text)
            return badge;
    }
    return std::nullopt;
}

bool isLossyFormat(const QString &format)
{
    // Goes by the points, so "FLAC / MP3" is not lossy here, but a text with only "OPUS" is.
    return formatScore(format) == lossyFormatPoints;
}

int formatScore(const QString &format)
{
    const QString upper = format.toUpper();
    for (const FormatGroup &group : formatGroups) {
        if (containsAny(upper, group.words))
            return group.points;
    }
    return otherFormatPoints;
}

Badge classifyBadge(std::optional<qint64> dr, const QString &format)
{
    const bool lossy = isLossy(format);
    // Without a DR above 0, only lossiness decides. With one, a DR below 8 also warns: FLAC at DR
    // 7 gets warning and FLAC at DR 9 gets good. Unlike isLossyFormat, any MP3, AAC or OGG word in
    // the text warns, even in "FLAC / MP3".
    if (!dr || *dr < 1)
        return lossy ? Badge::warning : Badge::good;
    return (*dr < 8 || lossy) ? Badge::warning : Badge::good;
}

Score score(std::optional<qint64> dr, const QString &format)
{
    Score s;
    s.drScore = drPoints(dr);
    s.formatScore = formatScore(format);
    s.total = s.drScore + s.formatScore;
    s.badge = classifyBadge(dr, format);
    return s;
}

QList<RankedVersion> rankVersions(const QList<Version> &versions)
{
    QList<RankedVersion> ranked;
    ranked.reserve(versions.size());
    int bestTotal = 0;
    for (const Version &version : versions) {
        const Score s = score(version.track.dr, version.album.format());
        bestTotal = std::max(bestTotal, s.total);
        ranked.append({version.track, version.album, s, false});
    }
    for (RankedVersion &r : ranked) {
        // The total above 0 leaves an empty list with no best. Every total is at least 10, so a
        // non-empty list always has one.
        r.isBest = bestTotal > 0 && r.score.total == bestTotal;
        if (r.isBest)
            r.score.badge = Badge::best;
    }
    // A stable sort keeps versions with equal totals in their input order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const RankedVersion &a, const RankedVersion &b) {
        return a.score.total > b.score.total;
    });
    return ranked;
}

} // namespace AudioQualityScore
