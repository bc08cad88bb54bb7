/*
 * Fills a ReleaseIdentifier::LookUps whose MusicBrainz and Discogs look-ups are coroutines that
 * finish at once with std::nullopt, while reading file tags stays with the caller's reader.
 */
#include "support/player/NoReleaseFound.h"

namespace test {

ReleaseIdentifier::LookUps lookUpsFindingNothing(ReleaseIdentifier::FileTagReader readFileTags)
{
    ReleaseIdentifier::LookUps lookUps;
    // The caller's reader is moved in, so file tags are still read as the test chooses; only the
    // remote look-ups are replaced.
    lookUps.readFileTags = std::move(readFileTags);
    // Each look-up ignores its arguments; the parameter lists are there only to match the
    // signatures of the LookUps members they are assigned to.
    lookUps.mbFetchRelease = [](QString) -> QCoro::Task<std::optional<MBRelease>> { co_return std::nullopt; };
    lookUps.mbSearchByCatalog = [](QString, QString,
                                   std::optional<QString>) -> QCoro::Task<std::optional<MBRelease>> {
        co_return std::nullopt;
    };
    lookUps.mbSearchRelease = [](QString, QString, std::optional<QString>, std::optional<QString>,
                                 std::optional<QString>) -> QCoro::Task<std::optional<MBRelease>> {
        co_return std::nullopt;
    };
    lookUps.dgSearchByCatalog = [](QString, std::optional<QString>, std::optional<QString>,
                                   std::optional<QString>) -> QCoro::Task<std::optional<DiscogsRelease>> {
        co_return std::nullopt;
    };
    lookUps.dgSearchByBarcode = [](QString,
                                   std::optional<QString>) -> QCoro::Task<std::optional<DiscogsRelease>> {
        co_return std::nullopt;
    };
    lookUps.dgSearch = [](QString, QString) -> QCoro::Task<std::optional<DiscogsRelease>> {
        co_return std::nullopt;
    };
    return lookUps;
}

} // namespace test
