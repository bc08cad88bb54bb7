#pragma once

#include "services/DiscogsRelease.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// Physical releases from the Discogs API: one release by its id, or the best release found by
// catalogue number, by artist and album title, or by barcode.
//
// Requests carry the user's consumer key and secret (AppSettings) in the "Authorization" header, never
// in the address. The searches need both; a release look-up without them is sent unauthenticated.
//
// Kept in the metadata cache for 30 days:
//  - "discogs_release_<id>": the release answer's raw body;
//  - "discogs_catno_<catno>[_<country>][_lbl_<label>]", "discogs_search_<artist>_<album>" and
//    "discogs_barcode_<barcode>[_<country>]" (all lower-cased but the barcode): the id a search chose,
//    or "(none)". "(none)" is stored only when Discogs answered the search: a search made while the
//    service is unreachable or busy, or that it refused for its credentials, stores nothing and is
//    tried again next time.
//
// All look-ups are coroutines that never throw; a look-up that fails or finds nothing gives none.
class DiscogsService {
public:
    static QCoro::Task<std::optional<DiscogsRelease>> fetchRelease(qint64 id);
    // The best release with this catalogue number, optionally sent with its label; a country and a
    // format (such as "CD", "Vinyl", "SACD") only steer the choice among the hits.
    static QCoro::Task<std::optional<DiscogsRelease>>
    searchByCatalog(QString catalogNumber, std::optional<QString> country = std::nullopt,
                    std::optional<QString> label = std::nullopt,
                    std::optional<QString> format = std::nullopt);
    static QCoro::Task<std::optional<DiscogsRelease>> search(QString artist, QString album);
    static QCoro::Task<std::optional<DiscogsRelease>>
    searchByBarcode(QString barcode, std::optional<QString> country = std::nullopt);

    // Whether both the consumer key and the consumer secret are set; read anew at each call.
    static bool isConfigured();

    // The release record of a release answer, for the id it was asked for.
    static DiscogsRelease parseRelease(qint64 id, const QJsonObject &json);

    // The ids of a search answer's "results", best first. Hits score -20 when their formats mention an
    // unofficial release or a bootleg, +15 when they include the preferred format (-5 when SACD was
    // preferred and is missing) and +10 when their country is the preferred one (letter case aside);
    // equal scores keep Discogs' order. Hits without a whole-number id are left out.
    static QList<qint64> rankResults(const QJsonArray &results,
                                     const std::optional<QString> &preferredCountry,
                                     const std::optional<QString> &preferredFormat);
};
