#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The base address (scheme, host, optional port and path prefix; no trailing slash) of every web
// service Quenlark talks to. Each service client builds its request addresses as
// `Endpoints::base(service) + "<path and query>"` and never spells a host itself, so the whole program
// can be pointed at other servers:
//
//  - tests call `Endpoints::setOverride(service, fixture.baseUrl())` and `clearOverrides()`;
//  - the environment variable QUENLARK_ENDPOINTS, read once on first use, does the same for a whole run,
//    as comma-separated `name=address` pairs, for example
//        QUENLARK_ENDPOINTS="musicbrainz=http://127.0.0.1:8080,wikipedia=http://127.0.0.1:8080/{lang}"
//    Names: musicbrainz, coverartarchive, discogs, discogs-web, lastfm, wikipedia, lrclib, drdatabase.
//    Addresses must be http or https; a malformed pair is ignored with a warning.
//
// Wikipedia has one host per language edition: its address holds the placeholder "{lang}", replaced by
// the language code ("en", "es"). An override without the placeholder serves every language.
//
// Thread-safe: read from any thread; overrides are set before the requests that should see them.
namespace Endpoints {

enum class Service {
    MusicBrainz,     // https://musicbrainz.org         (the web service lives under /ws/2)
    CoverArtArchive, // https://coverartarchive.org
    Discogs,         // https://api.discogs.com         (the API)
    DiscogsWeb,      // https://www.discogs.com         (the web site: release pages)
    LastFm,          // https://ws.audioscrobbler.com   (the API 2.0 lives under /2.0)
    Wikipedia,       // https://{lang}.wikipedia.org
    Lrclib,          // https://lrclib.net              (the API lives under /api)
    DrDatabase,      // https://dr.loudness-war.info
};

// The base address in force for `service`. For Wikipedia "{lang}" is left in; use wikipedia(lang).
QString base(Service service);
// The base address of the Wikipedia edition for `language`, e.g. "https://en.wikipedia.org".
QString wikipedia(const QString &language);

// The name of `service` in QUENLARK_ENDPOINTS.
QString name(Service service);

// The pairs of a QUENLARK_ENDPOINTS value that name a known service and an http(s) address.
QList<QPair<Service, QString>> parseOverrides(const QString &text);

void setOverride(Service service, const QString &address);
// Drops the overrides set with setOverride (those from QUENLARK_ENDPOINTS stay).
void clearOverrides();

} // namespace Endpoints
