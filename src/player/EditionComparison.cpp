/*
 * Computes what the edition comparison shows. editionPlaces finds the positions of the editions,
 * by EditionMatch key or by id. rankPlaces scores each found edition with AudioQualityScore and
 * sorts them stably, and myEditions and rankEditions chain the two. displayedDR and measureEdition
 * both end in truncatedMean, the first over stored DRs, the second over stored and freshly
 * measured ones. buildReleaseDetails merges an album's tags with the MusicBrainz and Discogs
 * releases found for it.
 */
#include "player/EditionComparison.h"

#include "player/PlayerAnalysis.h"
#include "player/PlayerStates.h"
#include "services/EditionMatch.h"

#include <QFuture>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <limits>

namespace EditionComparison {

namespace {

std::optional<qint64> firstTrackDR(const Album &edition)
{
    // Only the first track counts; a first track without a DR gives none.
    return edition.tracks.isEmpty() ? std::nullopt : edition.tracks.first().dr;
}

bool isKnownDR(const std::optional<qint64> &dr)
{
    // Zero and negative DRs count as unknown.
    return dr && *dr >= 1;
}

int clampedDR(qint64 dr)
{
    // Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
    return int(std::clamp<qint64>(dr, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Chooses the label a found release vouches for: one that came with its catalogue number.
std::optional<QString> releaseLabel(const std::optional<MBRelease> &mb,
                                    const std::optional<DiscogsRelease> &dg)
{
    // MusicBrainz wins over Discogs when both vouch for their label.
    if (mb && !mb->label.isEmpty() && !mb->catalogNumber.isEmpty())
        return mb->label;
    if (dg && !dg->label.isEmpty() && !dg->catalogNumber.isEmpty())
        return dg->label;
    return std::nullopt;
}

QString labelLine(const Album &edition, const std::optional<MBRelease> &mb,
                  const std::optional<DiscogsRelease> &dg)
{
    if (const std::optional<QString> vouched = releaseLabel(mb, dg))
        return *vouched;
    if (!edition.label.isEmpty())
        return edition.label;
    if (mb)
        return mb->label;
    // With neither release this is empty, which add then drops.
    return dg ? dg->label : QString();
}

} // namespace

AudioQualityScore::Score editionScore(const Album &edition)
{
    return AudioQualityScore::score(firstTrackDR(edition), edition.format());
}

namespace {

// The positions of the albums `isEdition` takes, in library order.
template <typename IsEdition> QList<qsizetype> placesWhere(const QList<Album> &allAlbums, IsEdition isEdition)
{
    QList<qsizetype> places;
    for (qsizetype i = 0; i < allAlbums.size(); ++i) {
        if (isEdition(allAlbums.at(i)))
            places.append(i);
    }
    return places;
}

} // namespace

QList<qsizetype> editionPlaces(const Album &album, const QList<Album> &allAlbums)
{
    // The key is computed once for the page album, then once for each library album.
    const EditionMatch::EditionKey key = EditionMatch::editionKey(album);
    return placesWhere(allAlbums,
                       [&key](const Album &candidate) { return EditionMatch::editionKey(candidate) == key; });
}

QList<qsizetype> editionPlaces(const QList<Album> &allAlbums, const QSet<QString> &editionIds)
{
    // An album has a few editions: comparing each id with theirs, which mostly stops at the length,
    // costs less than hashing every id of a large library.
    constexpr qsizetype kFewIds = 16;
    // Above 16 ids the set's hash look-up is used; with 16 or fewer, a linear search over a copied
    // list.
    if (editionIds.size() > kFewIds)
        return placesWhere(
            allAlbums, [&editionIds](const Album &candidate) { return editionIds.contains(candidate.id); });
    const QList<QString> ids = editionIds.values();
    return placesWhere(allAlbums, [&ids](const Album &candidate) { return ids.contains(candidate.id); });
}

// Highest total first, equal totals in library order.
QList<Edition> rankPlaces(const QList<Album> &allAlbums, const QList<qsizetype> &places)
{
    QList<Edition> editions;
    editions.reserve(places.size());
    for (const qsizetype place : places) {
        const Album &edition = allAlbums.at(place);
        // Each score is computed once here, not again in every comparison of the sort.
        editions.append({edition, editionScore(edition)});
    }
    // The stable sort keeps ascending places in order among equal totals, which gives library
    // order.
    std::stable_sort(editions.begin(), editions.end(),
                     [](const Edition &a, const Edition &b) { return a.score.total > b.score.total; });
    return editions;
}

QList<Edition> myEditions(const Album &album, const QList<Album> &allAlbums)
{
    return rankPlaces(allAlbums, editionPlaces(album, allAlbums));
}

QList<Edition> rankEditions(const QList<Album> &allAlbums, const QSet<QString> &editionIds)
{
    return rankPlaces(allAlbums, editionPlaces(allAlbums, editionIds));
}

std::optional<int> displayedDR(const Album &edition, const QHash<QString, int> &computedDR)
{
    // Clamped to int's range; the value itself is not checked.
    if (edition.avgDR)
        return clampedDR(*edition.avgDR);
    // A computed entry is returned as stored, without clamping or checking its value.
    if (const auto found = computedDR.constFind(edition.id); found != computedDR.cend())
        return *found;
    QList<qint64> known;
    for (const Track &track : edition.tracks) {
        if (isKnownDR(track.dr))
            known.append(*track.dr);
    }
    // Gives none when no track has a DR of at least 1.
    return truncatedMean(known);
}

QList<ReleaseDetail> buildReleaseDetails(const Album &edition, const std::optional<MBRelease> &mb,
                                         const std::optional<DiscogsRelease> &dg)
{
    QList<ReleaseDetail> lines;
    const auto add = [&lines](const char *caption, const QString &value) {
        if (!value.isEmpty())
            lines.append({QLatin1String(caption), value});
    };
    add("Label", labelLine(edition, mb, dg));
    // When mb is present its field is used even if empty; dg's catalogue number and country are
    // used only without mb.
    add("Catalog", mb ? mb->catalogNumber : dg ? dg->catalogNumber : QString());
    add("Barcode", mb ? mb->barcode : QString());
    add("Country", mb ? mb->country : dg ? dg->country : QString());
    add("Date", !edition.date.isEmpty() ? edition.date : mb ? mb->date : QString());
    // This is compared with the edition's own date tag, not with the Date line shown: with an
    // empty date and an originalDate of 1999, both Date (from mb) and Original may show.
    add("Original", edition.originalDate != edition.date ? edition.originalDate : QString());
    add("Source", dg ? dg->formats.join(QLatin1String(", ")) : QString());
    if (!mb)
        return lines;
    const QString separator = QStringLiteral(", ");
    add("Producer",
        mb->creditNames({QStringLiteral("producer"), QStringLiteral("executive producer")}).join(separator));
    add("Engineer", mb->creditNames({QStringLiteral("engineer"), QStringLiteral("recording"),
                                     QStringLiteral("mix"), QStringLiteral("balance")})
                        .join(separator));
    add("Mastering", mb->creditNames({QStringLiteral("mastering")}).join(separator));
    return lines;
}

std::optional<int> truncatedMean(const QList<qint64> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    for (const qint64 value : values) {
        // DR values are small; a sum that would overflow is held at the limit.
        if ((value > 0 && sum > std::numeric_limits<qint64>::max() - value) ||
            (value < 0 && sum < std::numeric_limits<qint64>::min() - value))
            sum = value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        else
            sum += value;
    }
    // Division truncates toward zero: 7, 8 and 8 give 23 / 3 = 7.
    return clampedDR(sum / values.size());
}

QCoro::Task<std::optional<int>> measureEdition(QList<Track> tracks, QString libraryPath, Analyse analyse)
{
    if (!analyse)
        analyse =
            std::bind_front(&DR14Analyzer::analyzeBlocking, PlayerStates::program()->work().measurements);
    QList<qint64> values;
    QList<QFuture<std::optional<DR14Analyzer::Result>>> running;
    for (const Track &track : std::as_const(tracks)) {
        // Stored DRs are used as they are; only the other tracks are sent to the pool.
        if (isKnownDR(track.dr)) {
            values.append(*track.dr);
            continue;
        }
        const QString path = libraryPath + QLatin1Char('/') + track.file;
        // Every measurement is started before any is awaited, so they run at the same time.
        running.append(QtConcurrent::run(PlayerAnalysis::albumScanPool(), analyse, path));
    }
    // Results are awaited in start order; a slow first file delays collecting the rest but not
    // their running.
    for (const QFuture<std::optional<DR14Analyzer::Result>> &measurement : std::as_const(running)) {
        const std::optional<DR14Analyzer::Result> result = co_await measurement;
        if (result)
            values.append(result->dr);
    }
    co_return truncatedMean(values);
}

} // namespace EditionComparison
