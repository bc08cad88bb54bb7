/*
 * Runs an artist's online look-ups as coroutines: profiles asks MusicBrainz and Last.fm, and
 * summary finds a Wikipedia summary.
 */
#include "ui/browsers/ArtistLookup.h"

#include "services/LastFMService.h"
#include "services/MusicBrainzService.h"
#include "services/WikipediaService.h"

namespace ArtistLookup {

QCoro::Task<Profiles> profiles(QString name)
{
    // QCoro tasks start when they are created, so both requests are under way before the first
    // await.
    QCoro::Task<std::optional<MBArtistInfo>> musicBrainz = MusicBrainzService::searchArtist(name);
    QCoro::Task<std::optional<LastFMArtist>> lastfm = LastFMService::fetchArtist(name);
    std::optional<MBArtistInfo> mbInfo = co_await musicBrainz;
    std::optional<LastFMArtist> lastfmInfo = co_await lastfm;
    co_return Profiles{std::move(mbInfo), std::move(lastfmInfo)};
}

QCoro::Task<std::optional<WikiSummary>> summary(std::optional<MBArtistInfo> mbInfo, QString name,
                                                std::optional<WikiSummary> kept)
{
    // A MusicBrainz slug replaces `kept` outright; if that fetch finds nothing, the name search
    // below is tried, so `kept` counts only when there is no slug.
    if (mbInfo && mbInfo->wikipediaSlug) {
        const QString slug = *mbInfo->wikipediaSlug;
        kept = co_await WikipediaService::fetchSummary(slug);
    }
    if (kept)
        co_return kept;
    co_return co_await WikipediaService::searchArtist(name);
}

} // namespace ArtistLookup
