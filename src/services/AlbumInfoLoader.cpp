/*
 * Gathers an album panel's web facts in a fixed cascade, handing each to the caller as it is
 * written. loadInfo builds SearchValues from the inputs and optional file tags, starts the release
 * and artist look-ups together, then runs the album summary, the artist summary, the Discogs step
 * and a MusicBrainz recheck in that order. Each step writes into one shared Found through deliver,
 * which checks stillWanted before it writes or calls the caller's callback. A step returns false
 * once the caller stops wanting the run, and every later step is then skipped.
 */
#include "services/AlbumInfoLoader.h"

#include "core/AlbumTextKeys.h"
#include "services/FileTags.h"
#include "services/MusicBrainzService.h"
#include "services/WikipediaService.h"

#include <QList>

#include <utility>

namespace {

using AlbumTextKeys::Variant;
using Found = AlbumInfoLoader::Found;
using Inputs = AlbumInfoLoader::Inputs;
using LookUps = AlbumInfoLoader::LookUps;

// The values one run searches with (steps 1 to 3).
struct SearchValues {
    QString artist{};
    QString title{};
    QString searchTitle{};
    std::optional<QString> catalogQuery{};
    QString label{};   // as written, never cleaned
    QString barcode{}; // from the tags only
    AlbumTextKeys::EditionHints hints{};
};

std::optional<QString> unlessEmpty(const QString &text)
{
    // Lets an empty label or catalogue number be passed on as absent, so no search is sent with an
    // empty value.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// One MusicBrainz release search of the release look-up: by catalogue number or by title.
struct ReleaseQuery {
    bool byCatalog = false;
    QString text{}; // the catalogue number or the title
    std::optional<QString> format{};
    std::optional<QString> country{};
    std::optional<QString> label{};
};

// The searches of the release look-up (its steps 2 to 7), in order.
QList<ReleaseQuery> releaseQueries(const SearchValues &values)
{
    // For example, with catalogue query "ABC-123", label "Blue Note", search title "Kind of Blue",
    // no hints and raw title "Kind of Blue (Remastered)", five searches follow: catalogue with
    // label, catalogue, title with label, title, raw title.
    const std::optional<QString> label = unlessEmpty(values.label);
    QList<ReleaseQuery> queries;
    if (values.catalogQuery) {
        if (label)
            queries.append({.byCatalog = true, .text = *values.catalogQuery, .label = label});
        queries.append({.byCatalog = true, .text = *values.catalogQuery});
    }
    if (!values.searchTitle.isEmpty()) {
        const AlbumTextKeys::EditionHints &hints = values.hints;
        // This search carries the label along with the hints, and it is sent only when at least
        // one hint exists.
        if (hints.format || hints.country)
            queries.append({.text = values.searchTitle,
                            .format = hints.format,
                            .country = hints.country,
                            .label = label});
        if (label)
            queries.append({.text = values.searchTitle, .label = label});
        queries.append({.text = values.searchTitle});
    }
    // The raw title is tried last, and only when cleaning changed it, so the same title is never
    // sent twice.
    if (values.searchTitle != values.title)
        queries.append({.text = values.title});
    return queries;
}

// The release look-up: by the album's release id, whose answer is final, else the first search that
// finds one.
QCoro::Task<std::optional<MBRelease>> findRelease(SearchValues values, QString albumId,
                                                  ReleaseIdentifier::LookUps lookUps,
                                                  std::function<bool()> wanted)
{
    // With a release id no search is made, even when the fetch finds nothing.
    if (!albumId.isEmpty()) {
        if (!wanted())
            co_return std::nullopt;
        co_return co_await lookUps.mbFetchRelease(albumId);
    }
    const QList<ReleaseQuery> queries = releaseQueries(values);
    for (const ReleaseQuery &query : queries) {
        // Checked before each search, so a run the caller dropped stops between searches, not only
        // at delivery.
        if (!wanted())
            co_return std::nullopt;
        QCoro::Task<std::optional<MBRelease>> call =
            query.byCatalog ? lookUps.mbSearchByCatalog(values.artist, query.text, query.label)
                            : lookUps.mbSearchRelease(values.artist, query.text, query.format, query.country,
                                                      query.label);
        std::optional<MBRelease> found = co_await call;
        if (found)
            co_return found;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<MBArtistInfo>> findArtist(QString name, LookUps lookUps,
                                                    std::function<bool()> wanted)
{
    // An empty name is never sent; the look-up then simply finds nothing.
    if (name.isEmpty() || !wanted())
        co_return std::nullopt;
    co_return co_await lookUps.mbSearchArtist(name);
}

// Writes a field of the run and hands it to the caller.
template <typename T>
bool deliver(std::optional<T> &field, std::optional<T> value, const std::function<bool()> &wanted,
             const std::function<void(const std::optional<T> &)> &to)
{
    // An unwanted run leaves the field untouched and calls no callback. Otherwise the value is
    // written even when absent, which clears a field carried over from an earlier run.
    if (!wanted())
        return false;
    field = std::move(value);
    if (to)
        to(field);
    return true;
}

// Step 5: the album summary.
QCoro::Task<bool> findAlbumSummary(SearchValues values, Found *found, LookUps lookUps,
                                   AlbumInfoLoader::Delivery delivery)
{
    const std::function<bool()> &wanted = delivery.stillWanted;
    // The slug result is written even when absent, so the searches below run only if the slug gave
    // nothing.
    if (found->release && found->release->wikipediaSlug) {
        const QString slug = *found->release->wikipediaSlug;
        std::optional<WikiSummary> summary = co_await lookUps.wikiSummary(slug);
        if (!deliver(found->albumWiki, std::move(summary), wanted, delivery.albumWiki))
            co_return false;
    }
    // Without a search title the searches are skipped, but a slug result stays.
    if (values.searchTitle.isEmpty())
        co_return true;
    const QString en = QStringLiteral("en");
    const QStringList queries{
        values.searchTitle + QLatin1Char(' ') + values.artist + QStringLiteral(" album"),
        values.searchTitle + QStringLiteral(" (") + values.artist + QStringLiteral(" album)"),
        values.searchTitle};
    // The loop ends as soon as a search writes a summary; a miss is still delivered as absent and
    // the next query is tried.
    for (qsizetype i = 0; i < queries.size() && !found->albumWiki; ++i) {
        const bool titleAlone = i == queries.size() - 1;
        // Every extract contains the empty name: without an artist the title alone proves nothing.
        if (titleAlone && values.artist.isEmpty())
            break;
        if (!wanted())
            co_return false;
        const QString query = queries.at(i);
        std::optional<WikiSummary> summary = co_await lookUps.wikiSearch(query, en);
        // A title-alone hit is dropped unless its extract names the artist, ignoring case, so that
        // a different work of the same name is not taken.
        if (summary && titleAlone && !summary->extract.contains(values.artist, Qt::CaseInsensitive))
            summary.reset();
        if (!deliver(found->albumWiki, std::move(summary), wanted, delivery.albumWiki))
            co_return false;
    }
    co_return true;
}

// Step 6: the artist summary.
QCoro::Task<bool> findArtistSummary(QString artist, Found *found, LookUps lookUps,
                                    AlbumInfoLoader::Delivery delivery)
{
    const std::function<bool()> &wanted = delivery.stillWanted;
    if (found->artistInfo && found->artistInfo->wikipediaSlug) {
        const QString slug = *found->artistInfo->wikipediaSlug;
        std::optional<WikiSummary> summary = co_await lookUps.wikiSummary(slug);
        if (!deliver(found->artistWiki, std::move(summary), wanted, delivery.artistWiki))
            co_return false;
    }
    // The name search runs only when the slug gave nothing and there is a name to send.
    if (found->artistWiki || artist.isEmpty())
        co_return true;
    if (!wanted())
        co_return false;
    std::optional<WikiSummary> summary = co_await lookUps.wikiSearchArtist(artist);
    co_return deliver(found->artistWiki, std::move(summary), wanted, delivery.artistWiki);
}

// One Discogs search of step 7.
struct DiscogsQuery {
    enum Kind { Catalog, Barcode, Search } kind;
    QString text{}; // the catalogue number, the barcode or the search title
};

// Step 7: the Discogs release. The first search always writes; the others only while none is known.
QCoro::Task<bool> findDiscogs(SearchValues values, Found *found, LookUps lookUps,
                              AlbumInfoLoader::Delivery delivery)
{
    const std::function<bool()> &wanted = delivery.stillWanted;
    const std::optional<MBRelease> release = found->release;
    // The country comes from the MusicBrainz release alone, and without a release none is sent.
    const std::optional<QString> country = release ? std::optional<QString>(release->country) : std::nullopt;
    const std::optional<QString> label = unlessEmpty(values.label);
    const std::optional<QString> noFormat;
    QList<DiscogsQuery> queries;
    if (values.catalogQuery)
        queries.append({DiscogsQuery::Catalog, *values.catalogQuery});
    if (release && !release->catalogNumber.isEmpty())
        queries.append({DiscogsQuery::Catalog, release->catalogNumber});
    if (release && !release->barcode.isEmpty())
        queries.append({DiscogsQuery::Barcode, release->barcode});
    if (!values.barcode.isEmpty())
        queries.append({DiscogsQuery::Barcode, values.barcode});
    if (!values.searchTitle.isEmpty())
        queries.append({DiscogsQuery::Search, values.searchTitle});

    for (qsizetype i = 0; i < queries.size(); ++i) {
        // Only the catalogue query, when there is one, runs regardless of a Discogs release
        // already in the field; every other query runs only while the field is empty.
        const bool first = i == 0 && values.catalogQuery;
        if (!first && found->discogs)
            break;
        if (!wanted())
            co_return false;
        const DiscogsQuery &query = queries.at(i);
        const ReleaseIdentifier::LookUps &dg = lookUps.releases;
        QCoro::Task<std::optional<DiscogsRelease>> call =
            query.kind == DiscogsQuery::Catalog   ? dg.dgSearchByCatalog(query.text, country, label, noFormat)
            : query.kind == DiscogsQuery::Barcode ? dg.dgSearchByBarcode(query.text, country)
                                                  : dg.dgSearch(values.artist, query.text);
        std::optional<DiscogsRelease> release = co_await call;
        // Every answer is delivered, a miss included, and the loop breaks once a release is in the
        // field.
        if (!deliver(found->discogs, std::move(release), wanted, delivery.discogs))
            co_return false;
    }
    co_return true;
}

} // namespace

AlbumInfoLoader::Inputs AlbumInfoLoader::Inputs::fromAlbum(const Album &album)
{
    // Only the first track's file is carried, because only its tags are read.
    return {.artist = album.artist,
            .albumTitle = album.title,
            .musicbrainzAlbumId = album.musicbrainzAlbumId,
            .fileLabel = album.label,
            .fileCatalog = album.catalogNumber,
            .fileCountry = album.country,
            .firstTrackFile = album.tracks.isEmpty() ? QString() : album.tracks.first().file.text()};
}

AlbumInfoLoader::LookUps AlbumInfoLoader::standardLookUps(RequestOrigin origin)
{
    return {
        .releases = ReleaseIdentifier::standardLookUps(origin),
        .mbSearchArtist = [origin](QString name) { return MusicBrainzService::searchArtist(name, origin); },
        .wikiSummary = &WikipediaService::fetchSummary,
        .wikiSearch = &WikipediaService::search,
        .wikiSearchArtist = &WikipediaService::searchArtist};
}

QCoro::Task<void> AlbumInfoLoader::loadInfo(Inputs inputs, Found current, QString musicLibraryPath,
                                            Delivery delivery, LookUps lookUps)
{
    // An absent check is replaced by one that always answers true, so every step can call it
    // without testing it.
    if (!delivery.stillWanted)
        delivery.stillWanted = [] { return true; };
    const std::function<bool()> wanted = delivery.stillWanted;
    if (!wanted())
        co_return;

    SearchValues values{
        .artist = inputs.artist,
        .title = inputs.albumTitle,
        .searchTitle = AlbumTextKeys::cleanTitleForSearch(inputs.albumTitle, Variant::InfoPanel),
        .label = inputs.fileLabel,
        .hints = AlbumTextKeys::detectHints(inputs.albumTitle, QString(), Variant::InfoPanel)};
    QString catalogue = inputs.fileCatalog;
    if (!inputs.firstTrackFile.isEmpty()) {
        const QString path = musicLibraryPath + QLatin1Char('/') + inputs.firstTrackFile;
        // The tags are awaited before anything is sent, and the run is checked again afterwards,
        // because the wait can be long.
        const QMap<QString, QString> tags = co_await lookUps.releases.readFileTags(path);
        if (!wanted())
            co_return;
        // Only the album's own label and catalogue number are given, so FileTags falls back to the
        // tags just where these are empty.
        Album own;
        own.label = inputs.fileLabel;
        own.catalogNumber = inputs.fileCatalog;
        const FileTags fromTags = FileTags::fromAlbumAndTags(own, tags);
        values.label = fromTags.label;
        catalogue = fromTags.catalog;
        values.barcode = fromTags.barcode;
    }
    // A catalogue number in the title wins over the album's or the tags'; an empty fallback stays
    // absent.
    values.catalogQuery = AlbumTextKeys::extractCatalog(inputs.albumTitle, Variant::InfoPanel);
    if (!values.catalogQuery)
        values.catalogQuery = unlessEmpty(catalogue);

    // Step 4: both MusicBrainz look-ups are under way before either is awaited.
    QCoro::Task<std::optional<MBRelease>> releaseLookUp =
        findRelease(values, inputs.musicbrainzAlbumId, lookUps.releases, wanted);
    // Both tasks are created before either is awaited, so the two MusicBrainz look-ups are in
    // flight at the same time.
    QCoro::Task<std::optional<MBArtistInfo>> artistLookUp = findArtist(inputs.artist, lookUps, wanted);
    std::optional<MBRelease> release = co_await releaseLookUp;
    std::optional<MBArtistInfo> artistInfo = co_await artistLookUp;
    // Remembered before the release is moved away, so that step 8 never replaces an answer to the
    // album's own release id.
    const bool releaseFromAlbumId = release && !inputs.musicbrainzAlbumId.isEmpty();
    Found found = std::move(current);
    // Both results are written only after both are awaited, the release before the artist; either
    // delivery failing ends the run.
    if (!deliver(found.release, std::move(release), wanted, delivery.release) ||
        !deliver(found.artistInfo, std::move(artistInfo), wanted, delivery.artistInfo))
        co_return;

    if (!co_await findAlbumSummary(values, &found, lookUps, delivery))
        co_return;
    if (!co_await findArtistSummary(inputs.artist, &found, lookUps, delivery))
        co_return;
    if (!co_await findDiscogs(values, &found, lookUps, delivery))
        co_return;

    // Step 8: the Discogs catalogue number may identify the release better than a search did.
    const std::optional<DiscogsRelease> &discogs = found.discogs;
    if (discogs && !discogs->catalogNumber.isEmpty() && !releaseFromAlbumId &&
        (!found.release || found.release->catalogNumber != discogs->catalogNumber)) {
        if (!wanted())
            co_return;
        const QString catno = discogs->catalogNumber;
        const std::optional<QString> noLabel;
        std::optional<MBRelease> rechecked =
            co_await lookUps.releases.mbSearchByCatalog(inputs.artist, catno, noLabel);
        // A recheck that finds nothing leaves the earlier release as it is; only a release found
        // is delivered.
        if (rechecked && !deliver(found.release, std::move(rechecked), wanted, delivery.release))
            co_return;
    }

    if (!wanted())
        co_return;
    // finished is called only for a run still wanted after every step, so a dropped run never
    // reports completion.
    if (delivery.finished)
        delivery.finished();
}
