/*
 * Looks up MusicBrainz and Discogs releases for a list of local editions, one edition after
 * another, and hands each find to the delivery callbacks. For each edition, findMusicBrainz tries
 * the edition's own release id, then catalogue and title searches. findDiscogs then searches by
 * the title's catalogue number, the MusicBrainz catalogue number and barcode, and the title,
 * steering by the MusicBrainz country. When the Discogs release carries a catalogue number that
 * the MusicBrainz find lacks, MusicBrainz is asked again by that number. stillWanted is checked
 * before the searches and after each wait, and once it answers false the run stops without further
 * deliveries.
 */
#include "services/EditionReleaseLoader.h"

#include "core/AlbumTextKeys.h"
#include "services/DiscogsService.h"
#include "services/MusicBrainzService.h"

#include <utility>

namespace {

using Delivery = EditionReleaseLoader::Delivery;
using Wanted = std::function<bool()>;

// What one edition is searched with; made afresh for each edition.
struct EditionSearch {
    QString albumId{};
    QString artist{};
    QString releaseId{};   // the edition's MusicBrainz album id, possibly empty
    QString searchTitle{}; // possibly empty
    std::optional<QString> titleCatalog{};
    std::optional<QString> label{}; // the edition's label as written; none when it is empty
};

EditionSearch searchFor(const Album &edition)
{
    // An empty label becomes none, so the label-narrowed searches are skipped and no empty label
    // is sent.
    return {.albumId = edition.id,
            .artist = edition.artist,
            .releaseId = edition.musicbrainzAlbumId,
            .searchTitle = AlbumTextKeys::cleanTitleForEditionSearch(edition.title),
            .titleCatalog = AlbumTextKeys::extractCatalog(edition.title),
            .label = edition.label.isEmpty() ? std::nullopt : std::optional<QString>(edition.label)};
}

// A MusicBrainz search after the look-up by id: by catalogue number or by search title.
struct MusicBrainzQuery {
    bool byCatalog = false;
    QString text{};
    std::optional<QString> label{};
};

QList<MusicBrainzQuery> musicBrainzQueries(const EditionSearch &search)
{
    QList<MusicBrainzQuery> queries;
    // Label-narrowed queries come first. Catalogue "ABC-1", label "Blue" and title "Kind" give, in
    // order: catalogue with label, catalogue, title with label, title. Without a catalogue or a
    // title, those queries are left out.
    if (search.titleCatalog) {
        if (search.label)
            queries.append({.byCatalog = true, .text = *search.titleCatalog, .label = search.label});
        queries.append({.byCatalog = true, .text = *search.titleCatalog});
    }
    if (!search.searchTitle.isEmpty()) {
        if (search.label)
            queries.append({.text = search.searchTitle, .label = search.label});
        queries.append({.text = search.searchTitle});
    }
    return queries;
}

struct MusicBrainzFound {
    std::optional<MBRelease> release{};
    bool byReleaseId = false; // found by the edition's own release id
};

QCoro::Task<MusicBrainzFound> findMusicBrainz(EditionSearch search, Wanted wanted, RequestOrigin origin)
{
    if (!search.releaseId.isEmpty()) {
        // The run is checked before the look-up by id, and again before each search query.
        if (!wanted())
            co_return MusicBrainzFound{};
        const QString id = search.releaseId;
        std::optional<MBRelease> byId = co_await MusicBrainzService::fetchRelease(id, origin);
        // A failed look-up by id falls through to the searches, and a release they find has
        // byReleaseId false.
        if (byId)
            co_return MusicBrainzFound{.release = std::move(byId), .byReleaseId = true};
    }
    const QList<MusicBrainzQuery> queries = musicBrainzQueries(search);
    for (const MusicBrainzQuery &query : queries) {
        if (!wanted())
            co_return MusicBrainzFound{};
        // The two optional arguments between the title and the label are left unset.
        const std::optional<QString> none;
        QCoro::Task<std::optional<MBRelease>> call =
            query.byCatalog
                ? MusicBrainzService::searchByCatalog(search.artist, query.text, query.label, origin)
                : MusicBrainzService::searchRelease(search.artist, query.text, none, none, query.label,
                                                    origin);
        std::optional<MBRelease> found = co_await call;
        // The first query that finds a release ends the search; later queries are not sent.
        if (found)
            co_return MusicBrainzFound{.release = std::move(found)};
    }
    co_return MusicBrainzFound{};
}

// A Discogs search: by a catalogue number, by a barcode or by the search title.
struct DiscogsQuery {
    enum Kind { Catalog, Barcode, Title } kind;
    QString text{};
};

QList<DiscogsQuery> discogsQueries(const EditionSearch &search, const std::optional<MBRelease> &mb)
{
    QList<DiscogsQuery> queries;
    // Query order: the title's catalogue number, the MusicBrainz catalogue number, the MusicBrainz
    // barcode, then the title.
    if (search.titleCatalog)
        queries.append({DiscogsQuery::Catalog, *search.titleCatalog});
    if (mb && !mb->catalogNumber.isEmpty())
        queries.append({DiscogsQuery::Catalog, mb->catalogNumber});
    if (mb && !mb->barcode.isEmpty())
        queries.append({DiscogsQuery::Barcode, mb->barcode});
    if (!search.searchTitle.isEmpty())
        queries.append({DiscogsQuery::Title, search.searchTitle});
    return queries;
}

QCoro::Task<std::optional<DiscogsRelease>> findDiscogs(EditionSearch search, std::optional<MBRelease> mb,
                                                       Wanted wanted)
{
    // The MusicBrainz release's country as it is, an empty one included; none without a release.
    const std::optional<QString> country = mb ? std::optional<QString>(mb->country) : std::nullopt;
    const std::optional<QString> noFormat;
    const QList<DiscogsQuery> queries = discogsQueries(search, mb);
    for (const DiscogsQuery &query : queries) {
        if (!wanted())
            co_return std::nullopt;
        QCoro::Task<std::optional<DiscogsRelease>> call =
            query.kind == DiscogsQuery::Catalog
                ? DiscogsService::searchByCatalog(query.text, country, search.label, noFormat)
            : query.kind == DiscogsQuery::Barcode ? DiscogsService::searchByBarcode(query.text, country)
                                                  : DiscogsService::search(search.artist, query.text);
        std::optional<DiscogsRelease> found = co_await call;
        if (found)
            co_return found;
    }
    co_return std::nullopt;
}

// Whether MusicBrainz is asked again by the Discogs release's catalogue number.
bool needsCatalogRecheck(const MusicBrainzFound &mb, const DiscogsRelease &dg)
{
    // No recheck is made when Discogs gave no catalogue number, or when MusicBrainz found the
    // edition by its own release id.
    if (dg.catalogNumber.isEmpty() || mb.byReleaseId)
        return false;
    // A MusicBrainz release found by title with "ABC-1", against a Discogs "ABC-2", is rechecked.
    // The comparison is exact, so "abc-1" against "ABC-1" is rechecked too.
    return !mb.release || mb.release->catalogNumber != dg.catalogNumber;
}

// The look-ups of one edition; false when the run is no longer wanted.
QCoro::Task<bool> lookUpEdition(Album edition, Delivery delivery)
{
    // The reference points into the coroutine's own copy of delivery, so it stays valid across the
    // waits.
    const Wanted &wanted = delivery.stillWanted;
    const EditionSearch search = searchFor(edition);

    const MusicBrainzFound mb = co_await findMusicBrainz(search, wanted, delivery.origin);
    if (!wanted())
        co_return false;
    if (mb.release && delivery.mbRelease)
        delivery.mbRelease(search.albumId, *mb.release);

    const std::optional<DiscogsRelease> dg = co_await findDiscogs(search, mb.release, wanted);
    if (!wanted())
        co_return false;
    if (!dg)
        co_return true;
    if (delivery.dgRelease)
        delivery.dgRelease(search.albumId, *dg);

    if (!needsCatalogRecheck(mb, *dg))
        co_return true;
    const QString catno = dg->catalogNumber;
    const std::optional<QString> noLabel;
    const std::optional<MBRelease> rechecked =
        co_await MusicBrainzService::searchByCatalog(search.artist, catno, noLabel, delivery.origin);
    if (!wanted())
        co_return false;
    if (rechecked && delivery.mbRelease)
        delivery.mbRelease(search.albumId, *rechecked);
    co_return true;
}

} // namespace

QCoro::Task<void> EditionReleaseLoader::loadReleaseInfo(QList<Album> editions, Delivery delivery)
{
    if (!delivery.stillWanted)
        delivery.stillWanted = [] { return true; };
    // std::as_const keeps the loop from detaching the list.
    for (const Album &edition : std::as_const(editions)) {
        if (!delivery.stillWanted())
            co_return;
        // Each edition's look-ups finish before the next edition starts; false from one edition
        // ends the whole run.
        const bool goOn = co_await lookUpEdition(edition, delivery);
        if (!goOn)
            co_return;
    }
}
