/*
 * Turns the optional online look-ups and the library's genres into the header model, so the panels
 * draw nothing they have not already decided. build takes each part from the record that can give
 * it. The free helpers leave out whatever is absent or empty, so every chip, link and section in
 * the result has content.
 */
#include "ui/browsers/ArtistHeaderModel.h"

#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "ui/browsers/LibraryFigures.h"

namespace {

QList<ArtistHeaderModel::Chip> metaChipsOf(const MBArtistInfo &artist)
{
    QList<ArtistHeaderModel::Chip> chips;
    if (!artist.type.isEmpty())
        chips.append({artist.type, QStringLiteral("person.fill")});
    if (!artist.area.isEmpty())
        chips.append({artist.area, QStringLiteral("mappin")});
    if (!artist.beginDate.isEmpty()) {
        // For example, begin "1962" with no end gives "since 1962", while begin "1962" with end
        // "2012" gives "1962 – 2012". An end date without a begin date gives no chip.
        const QString span = artist.endDate.isEmpty()
                                 ? QStringLiteral("since ") + artist.beginDate
                                 : artist.beginDate + QStringLiteral(" \u2013 ") + artist.endDate;
        chips.append({span, QStringLiteral("calendar")});
    }
    return chips;
}

QList<ArtistHeaderModel::Link> linksOf(const ArtistHeaderModel::Inputs &in)
{
    QList<ArtistHeaderModel::Link> links;
    // add skips empty addresses, so a record without a URL gives no link rather than a dead one.
    const auto add = [&links](const QString &text, const QString &icon, const QString &address) {
        if (!address.isEmpty())
            links.append({text, icon, address});
    };
    if (in.wikiSummary)
        add(QStringLiteral("Wikipedia"), QStringLiteral("book"), in.wikiSummary->pageURL);
    if (in.lastfm)
        add(QStringLiteral("Last.fm"), QStringLiteral("music.note"), in.lastfm->url);
    // Only an id that passes isMusicBrainzId is put into the address.
    if (in.mbInfo && MusicBrainzService::isMusicBrainzId(in.mbInfo->id)) {
        add(QStringLiteral("MusicBrainz"), QStringLiteral("circle.grid.3x3"),
            Endpoints::base(Endpoints::Service::MusicBrainz) + QStringLiteral("/artist/") + in.mbInfo->id);
    }
    return links;
}

std::optional<ArtistHeaderModel::Biography> biographyOf(const ArtistHeaderModel::Inputs &in)
{
    // A Wikipedia summary wins whenever one is present, even with an empty extract; the Last.fm
    // summary is used only when it is non-empty.
    if (in.wikiSummary)
        return ArtistHeaderModel::Biography{in.wikiSummary->extract, QStringLiteral("Wikipedia")};
    if (in.lastfm && !in.lastfm->summary.isEmpty())
        return ArtistHeaderModel::Biography{in.lastfm->summary, QStringLiteral("Last.fm")};
    return std::nullopt;
}

} // namespace

ArtistHeaderModel ArtistHeaderModel::build(const Inputs &in)
{
    ArtistHeaderModel model;
    if (in.mbInfo)
        model.metaChips = metaChipsOf(*in.mbInfo);
    // For example, with lastfmTags true but no Last.fm tags, the library's genres are used; with
    // lastfmTags false, the genres are used whatever Last.fm has.
    const bool fromLastfm = in.lastfmTags && in.lastfm && !in.lastfm->tags.isEmpty();
    const QStringList &tags = fromLastfm ? in.lastfm->tags : in.libraryGenres;
    // For example, ten tags keep only the first six; fewer tags are kept whole, and an empty list
    // gives no tags.
    model.tags = tags.mid(0, kMaxTags);
    if (in.lastfm) {
        if (!in.lastfm->listeners.isEmpty())
            model.listeners =
                LibraryFigures::formatNumber(in.lastfm->listeners) + QStringLiteral(" listeners");
        if (!in.lastfm->playcount.isEmpty())
            model.plays = LibraryFigures::formatNumber(in.lastfm->playcount) + QStringLiteral(" plays");
        // The similar artists are copied whenever a Last.fm record exists, even an empty list.
        model.similarArtists = in.lastfm->similarArtists;
    }
    model.links = linksOf(in);
    model.biography = biographyOf(in);
    // Members come only from MusicBrainz, and only when the inputs ask for them.
    if (in.mbInfo && in.showMembers)
        model.members = in.mbInfo->members;
    return model;
}
