/*
 * Turns an album, its first file's tags and the MusicBrainz and Discogs releases into the fact
 * rows beside the cover. Each release fact first goes through ownValue, so the album's own value
 * and then the tags' value win over any release; a release is asked only when both are empty.
 * facts() appends rows in the order of the Row enumerators and skips each row whose value is empty
 * or out of range. The DR row does not look at the album's avgDR: it uses the value the caller
 * computed with liveDR and placed in Sources.
 */
#include "ui/album/AlbumFacts.h"

#include "audio/DR14Analyzer.h"

#include <algorithm>

namespace AlbumFacts {

namespace {

// The first of the album's and the tags' values that is not empty.
std::optional<QString> ownValue(const QString &album, const QString &tags)
{
    // An empty string counts as absent, so an album value of "" falls through to the tag.
    if (!album.isEmpty())
        return album;
    if (!tags.isEmpty())
        return tags;
    return std::nullopt;
}

// The catalogue number and the country trust MusicBrainz only when its release is the album's edition,
// and then even when its value is empty.
template <typename MBField, typename DGField>
std::optional<QString> editionValue(const ReleaseSources &sources, const QString &album, const QString &tags,
                                    MBField mbField, DGField dgField)
{
    // The member pointers let one rule serve both the catalogue number and the country, each read
    // from whichever release struct is chosen.
    if (std::optional<QString> own = ownValue(album, tags))
        return own;
    // When the MusicBrainz release matches the edition, its value is returned even if empty and
    // Discogs is never read. For example, with album and tag countries empty, a matching
    // MusicBrainz country of "" and a Discogs country of "DE", the result is "", and facts() then
    // hides the Country row.
    if (sources.mbMatchesEdition && sources.mbRelease)
        return (*sources.mbRelease).*mbField;
    if (sources.dgRelease)
        return (*sources.dgRelease).*dgField;
    return std::nullopt;
}

// Both nullopt and an empty string hide a row.
bool shown(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace

std::optional<QString> releaseLabel(const ReleaseSources &sources)
{
    if (std::optional<QString> own = ownValue(sources.album.label, sources.fileTags.label))
        return own;
    const std::optional<MBRelease> &mb = sources.mbRelease;
    const std::optional<DiscogsRelease> &dg = sources.dgRelease;
    // A label that comes with a catalogue number is preferred. For example, if MusicBrainz has
    // label "X" with no number and Discogs has label "Y" with number "123", the result is "Y".
    if (mb && !mb->label.isEmpty() && !mb->catalogNumber.isEmpty())
        return mb->label;
    if (dg && !dg->label.isEmpty() && !dg->catalogNumber.isEmpty())
        return dg->label;
    // No release has both values, so the first release present gives its label, even an empty one.
    if (mb)
        return mb->label;
    if (dg)
        return dg->label;
    return std::nullopt;
}

std::optional<QString> releaseCatalog(const ReleaseSources &sources)
{
    return editionValue(sources, sources.album.catalogNumber, sources.fileTags.catalog,
                        &MBRelease::catalogNumber, &DiscogsRelease::catalogNumber);
}

std::optional<QString> releaseCountry(const ReleaseSources &sources)
{
    return editionValue(sources, sources.album.country, sources.fileTags.country, &MBRelease::country,
                        &DiscogsRelease::country);
}

QString rowTitle(Row row)
{
    switch (row) {
    case Row::Duration:
        return QStringLiteral("Duration");
    case Row::Tracks:
        return QStringLiteral("Tracks");
    case Row::Format:
        return QStringLiteral("Format");
    case Row::DynamicRange:
        return QStringLiteral("Dynamic Range");
    case Row::Label:
        return QStringLiteral("Label");
    case Row::Catalog:
        return QStringLiteral("Catalog");
    case Row::Country:
        return QStringLiteral("Country");
    case Row::Producer:
        return QStringLiteral("Producer");
    case Row::Engineer:
        return QStringLiteral("Engineer");
    case Row::Mixer:
        return QStringLiteral("Mixer");
    case Row::Mastering:
        return QStringLiteral("Mastering");
    case Row::Images:
        return QStringLiteral("Images");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::optional<qint64> liveDR(const Album &live)
{
    // An avgDR of 0 or below counts as not measured.
    if (live.avgDR && *live.avgDR >= 1)
        return live.avgDR;
    QList<int> known;
    for (const Track &track : live.tracks) {
        if (track.dr && *track.dr >= 1)
            known.append(int(std::min<qint64>(*track.dr, 999)));
    }
    const std::optional<int> dr = DR14Analyzer::albumDR(known);
    return dr ? std::optional<qint64>(*dr) : std::nullopt;
}

QList<Fact> facts(const Sources &sources)
{
    const ReleaseSources &release = sources.release;
    const Album &album = release.album;
    QList<Fact> rows;
    auto addText = [&rows](Row row, const QString &value) {
        if (!value.isEmpty())
            rows.append(Fact{row, value, {}, 0});
    };
    auto addCredits = [&rows](Row row, const QStringList &names, const QString &tag) {
        if (!names.isEmpty())
            rows.append(Fact{row, {}, names, 0});
        else if (!tag.isEmpty())
            rows.append(Fact{row, tag, {}, 0});
    };

    addText(Row::Duration, album.formattedDuration());
    // This row always shows: an album with no tracks still yields the text "0".
    addText(Row::Tracks, QString::number(album.tracks.size()));
    addText(Row::Format, album.format());
    // The DR row carries the number in dr for the grid and the text "DR12" for a value of 12.
    if (sources.liveAvgDR && *sources.liveAvgDR >= 1)
        rows.append(
            Fact{Row::DynamicRange, QStringLiteral("DR%1").arg(*sources.liveAvgDR), {}, *sources.liveAvgDR});
    for (const auto &[row, value] :
         {std::pair{Row::Label, releaseLabel(release)}, std::pair{Row::Catalog, releaseCatalog(release)},
          std::pair{Row::Country, releaseCountry(release)}}) {
        if (shown(value))
            rows.append(Fact{row, *value, {}, 0});
    }

    const std::optional<MBRelease> &mb = release.mbRelease;
    // Credits come from MusicBrainz whenever a release is present, whether or not it matches the
    // edition. The tags fill in only when a list is empty.
    const QStringList producers = mb ? mb->producers() : QStringList();
    const QStringList engineers = mb ? mb->engineers() : QStringList();
    const QStringList mastering = mb ? mb->mastering() : QStringList();
    addCredits(Row::Producer, producers, release.fileTags.producer);
    addCredits(Row::Engineer, engineers, release.fileTags.engineer);
    // Mix engineers are among the engineer credits, so any of them stands for the mixer.
    if (engineers.isEmpty())
        addText(Row::Mixer, release.fileTags.mixer);
    // Mastering has no tag to fall back on, so it shows only MusicBrainz names.
    addCredits(Row::Mastering, mastering, {});
    // No row is added when the artwork count is zero.
    if (sources.artworkCount >= 1)
        addText(Row::Images, QString::number(sources.artworkCount));
    return rows;
}

} // namespace AlbumFacts
