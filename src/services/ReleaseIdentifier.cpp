/*
 * Carries out the release cascade. standardTable() holds the look-ups for the whole process, and
 * standardLookUps() copies it and binds the MusicBrainz calls to a request origin.
 * loadReleaseInfo() builds the search values and reads the file tags. It then turns the
 * MusicBrainz and Discogs searches into lists of deferred steps and runs each list with
 * firstFound(), delivering each result as it comes. A last MusicBrainz search by Discogs'
 * catalogue number can follow. A latched check gates every look-up and delivery.
 */
#include "services/ReleaseIdentifier.h"

#include "core/AlbumTextKeys.h"
#include "services/DiscogsService.h"
#include "services/MusicBrainzService.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

using AlbumTextKeys::EditionHints;

// A deferred look-up: nothing is sent until it is called, so firstFound() can stop before the
// remaining requests.
template <typename Release> using Step = std::function<QCoro::Task<std::optional<Release>>()>;

// The values one run searches with (steps 1 and 3).
struct SearchValues {
    QString artist{};
    QString title{};
    QString searchTitle{};
    std::optional<QString> catalogQuery{};
    std::optional<QString> labelQuery{}; // the cleaned label; none when it is empty
    EditionHints hints{};
};

// The default reader yields an empty tag map for any path.
QCoro::Task<QMap<QString, QString>> readNothing(QString)
{
    co_return QMap<QString, QString>();
}

// This is a function-local static, so there is one table per process. The MusicBrainz entries stay
// empty here because they need an origin, and standardLookUps() fills them in its own copy.
// installFileTagReader() writes here, so copies made afterwards use the new reader, while copies
// taken earlier keep the old one.
ReleaseIdentifier::LookUps &standardTable()
{
    static ReleaseIdentifier::LookUps table{
        .readFileTags = &readNothing,
        .mbFetchRelease = {},
        .mbSearchByCatalog = {},
        .mbSearchRelease = {},
        .dgSearchByCatalog = &DiscogsService::searchByCatalog,
        .dgSearchByBarcode = &DiscogsService::searchByBarcode,
        .dgSearch = &DiscogsService::search,
    };
    return table;
}

// The caller's check, made to stay false once it has been false (in every copy): a superseded run never
// resumes.
std::function<bool()> latched(std::function<bool()> stillWanted)
{
    // Without a caller check, the run always counts as wanted.
    if (!stillWanted)
        return [] { return true; };
    // All copies share the flag. For example, if stillWanted answers false and later true, every
    // copy keeps answering false.
    return [stillWanted = std::move(stillWanted), superseded = std::make_shared<bool>(false)] {
        *superseded = *superseded || !stillWanted();
        return !*superseded;
    };
}

// Runs the steps in order until one finds a release; none when none does or the run is no longer wanted.
template <typename Release>
QCoro::Task<std::optional<Release>> firstFound(std::vector<Step<Release>> steps, std::function<bool()> wanted)
{
    for (const Step<Release> &step : steps) {
        // The check comes before each step, so a superseded run sends no further request. A found
        // result is returned unchecked, and the caller checks again after awaiting.
        if (!wanted())
            co_return std::nullopt;
        std::optional<Release> found = co_await step();
        if (found)
            co_return found;
    }
    co_return std::nullopt;
}

// The MusicBrainz searches that follow the look-up by the album's release id (steps 4.2 to 4.7).
std::vector<Step<MBRelease>> musicBrainzSearches(const SearchValues &values,
                                                 const ReleaseIdentifier::LookUps &lookUps)
{
    const auto &search = lookUps.mbSearchRelease;
    const auto &byCatalog = lookUps.mbSearchByCatalog;
    const QString artist = values.artist;
    const QString searchTitle = values.searchTitle;
    const std::optional<QString> label = values.labelQuery;
    // An empty optional, passed wherever a search should leave out that criterion.
    const std::optional<QString> none;
    std::vector<Step<MBRelease>> steps;
    if (values.catalogQuery) {
        const QString catno = *values.catalogQuery;
        if (label)
            steps.push_back([=, &byCatalog] { return byCatalog(artist, catno, label); });
        steps.push_back([=, &byCatalog] { return byCatalog(artist, catno, none); });
    }
    // With an empty search title, none of the searches by it are made. At most three are made
    // (hints, label, plain), so with a catalogue number and a label the list holds up to six
    // steps.
    if (!searchTitle.isEmpty()) {
        const EditionHints hints = values.hints;
        if (hints.format || hints.country)
            steps.push_back(
                [=, &search] { return search(artist, searchTitle, hints.format, hints.country, label); });
        if (label)
            steps.push_back([=, &search] { return search(artist, searchTitle, none, none, label); });
        steps.push_back([=, &search] { return search(artist, searchTitle, none, none, none); });
    }
    // When the two titles are equal, this step would repeat the plain search above. When both are
    // empty, no title search is made at all.
    if (values.searchTitle != values.title) {
        const QString title = values.title;
        steps.push_back([=, &search] { return search(artist, title, none, none, none); });
    }
    return steps;
}

// The Discogs searches (steps 5.1 to 5.5).
std::vector<Step<DiscogsRelease>> discogsSearches(const SearchValues &values, const FileTags &fileTags,
                                                  const std::optional<MBRelease> &mb,
                                                  const ReleaseIdentifier::LookUps &lookUps)
{
    const auto &byCatalog = lookUps.dgSearchByCatalog;
    const auto &byBarcode = lookUps.dgSearchByBarcode;
    const auto &search = lookUps.dgSearch;
    // MusicBrainz's country as it is, empty included; none without a release.
    const std::optional<QString> country = mb ? std::optional<QString>(mb->country) : std::nullopt;
    const std::optional<QString> label = values.labelQuery;
    const std::optional<QString> format = values.hints.format;
    std::vector<Step<DiscogsRelease>> steps;
    if (values.catalogQuery) {
        const QString catno = *values.catalogQuery;
        steps.push_back([=, &byCatalog] { return byCatalog(catno, country, label, format); });
    }
    if (mb && !mb->catalogNumber.isEmpty()) {
        const QString catno = mb->catalogNumber;
        steps.push_back([=, &byCatalog] { return byCatalog(catno, country, label, format); });
    }
    if (mb && !mb->barcode.isEmpty()) {
        const QString barcode = mb->barcode;
        steps.push_back([=, &byBarcode] { return byBarcode(barcode, country); });
    }
    if (!fileTags.barcode.isEmpty()) {
        const QString barcode = fileTags.barcode;
        steps.push_back([=, &byBarcode] { return byBarcode(barcode, country); });
    }
    if (!values.searchTitle.isEmpty()) {
        const QString artist = values.artist;
        const QString searchTitle = values.searchTitle;
        steps.push_back([=, &search] { return search(artist, searchTitle); });
    }
    return steps;
}

} // namespace

ReleaseIdentifier::LookUps ReleaseIdentifier::standardLookUps(RequestOrigin origin)
{
    LookUps lookUps = standardTable();
    lookUps.mbFetchRelease = [origin](QString id) { return MusicBrainzService::fetchRelease(id, origin); };
    lookUps.mbSearchByCatalog = [origin](QString artist, QString catno, std::optional<QString> label) {
        return MusicBrainzService::searchByCatalog(artist, catno, label, origin);
    };
    lookUps.mbSearchRelease = [origin](QString artist, QString album, std::optional<QString> format,
                                       std::optional<QString> country, std::optional<QString> label) {
        return MusicBrainzService::searchRelease(artist, album, format, country, label, origin);
    };
    return lookUps;
}

void ReleaseIdentifier::installFileTagReader(FileTagReader reader)
{
    standardTable().readFileTags = std::move(reader);
}

QCoro::Task<void> ReleaseIdentifier::loadReleaseInfo(Album album, QString musicLibraryPath, Delivery delivery,
                                                     LookUps lookUps)
{
    const std::function<bool()> wanted = latched(delivery.stillWanted);
    if (!wanted())
        co_return;

    // catalogQuery and labelQuery stay empty until the file tags are known.
    SearchValues values{.artist = album.artist,
                        .title = album.title,
                        .searchTitle = AlbumTextKeys::cleanTitleForSearch(album.title),
                        .hints = AlbumTextKeys::detectHints(album.title, album.format())};
    const std::optional<QString> titleCatalog = AlbumTextKeys::extractCatalog(album.title);

    // Without tracks, the tags come from the album alone. Otherwise they are rebuilt from the
    // album together with the first track's tag map.
    FileTags fileTags = FileTags::fromAlbum(album);
    if (!album.tracks.isEmpty()) {
        const QString path = musicLibraryPath + QLatin1Char('/') + album.tracks.first().file;
        const QMap<QString, QString> tags = co_await lookUps.readFileTags(path);
        fileTags = FileTags::fromAlbumAndTags(album, tags);
    }
    if (!wanted())
        co_return;
    // The check above comes first, so a superseded run delivers no tags.
    if (delivery.fileTags)
        delivery.fileTags(fileTags);

    // The title's catalogue number wins over the tagged one.
    if (titleCatalog)
        values.catalogQuery = titleCatalog;
    else if (!fileTags.catalog.isEmpty())
        values.catalogQuery = fileTags.catalog;
    const QString cleanedLabel = AlbumTextKeys::cleanLabel(fileTags.label);
    if (!cleanedLabel.isEmpty())
        values.labelQuery = cleanedLabel;

    std::optional<MBRelease> mb;
    bool fromAlbumId = false;
    // fromAlbumId is true only when the fetch by id found a release. A failed fetch falls through
    // to the searches, and its result may be replaced by the recheck at the end.
    if (!album.musicbrainzAlbumId.isEmpty()) {
        if (!wanted())
            co_return;
        const QString id = album.musicbrainzAlbumId;
        mb = co_await lookUps.mbFetchRelease(id);
        fromAlbumId = mb.has_value();
    }
    if (!mb) {
        std::vector<Step<MBRelease>> searches = musicBrainzSearches(values, lookUps);
        mb = co_await firstFound(std::move(searches), wanted);
    }
    if (!wanted())
        co_return;
    // Delivered even when nothing was found, so the receiver learns that MusicBrainz missed.
    if (delivery.mbRelease)
        delivery.mbRelease(mb);

    std::vector<Step<DiscogsRelease>> searches = discogsSearches(values, fileTags, mb, lookUps);
    const std::optional<DiscogsRelease> dg = co_await firstFound(std::move(searches), wanted);
    if (!wanted())
        co_return;
    if (delivery.dgRelease)
        delivery.dgRelease(dg);

    // Example: MusicBrainz "ABC-1" and Discogs "abc-1" differ exactly, so the recheck is made.
    // Without a MusicBrainz release it is made too, as long as Discogs has a catalogue number.
    if (!dg || dg->catalogNumber.isEmpty() || fromAlbumId || (mb && mb->catalogNumber == dg->catalogNumber))
        co_return;
    if (!wanted())
        co_return;
    const QString artist = album.artist;
    const QString catno = dg->catalogNumber;
    const std::optional<QString> noLabel;
    // The recheck searches by the album's raw artist and no label.
    const std::optional<MBRelease> rechecked = co_await lookUps.mbSearchByCatalog(artist, catno, noLabel);
    // A miss keeps the earlier delivery: nothing more is delivered.
    if (!rechecked || !wanted())
        co_return;
    if (delivery.mbRelease)
        delivery.mbRelease(rechecked);
}
