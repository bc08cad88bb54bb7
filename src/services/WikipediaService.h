#pragma once

#include "services/WikiSummary.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// Page summaries from Wikipedia's REST API, in the English edition first and the Spanish one second:
// by page slug (as MusicBrainz relations carry them), by free-text query, or for an artist name and its
// usual collaboration variants.
//
// Kept in the metadata cache for 30 days:
//  - "wiki_<lang>_<summary address>": the summary's raw body, only when it gave a summary (so
//    disambiguation pages and pages without an introduction are asked for again);
//  - "wiki_title_<lang>_<lower(query)>": the first hit of a title search, or "(none)";
//  - "wiki_search_<lang>_<lower(query)>": the slug a free-text query led to, or "(none)".
// "(none)" is stored only when every request involved was answered: a search made while the network
// or the service is down stores nothing and is tried again next time.
//
// All look-ups are coroutines that never throw; every failure gives none.
class WikipediaService {
public:
    // The summary of the page a slug names (percent-escaped or not, with "_" or spaces): English, then
    // Spanish.
    static QCoro::Task<std::optional<WikiSummary>> fetchSummary(QString slug);
    // The summary of the page a free-text query names in edition `lang`: the query taken as a title
    // first, then the first hit of a title search.
    static QCoro::Task<std::optional<WikiSummary>> search(QString query, QString lang);
    // The summary of an artist's page: every variant of the name in English, then in Spanish.
    static QCoro::Task<std::optional<WikiSummary>> searchArtist(QString name);

    // The variants of an artist name in the order they are tried: the name; the part before the first
    // collaboration separator (" & ", " and ", " with ", " feat. ", " feat ", " ft. ", " ft ", " + ",
    // " y ", the first of these the name holds, in any letter case); the name with "/" as a space.
    static QStringList artistSearchQueries(const QString &name);

    // The summary in a page-summary answer; none for a disambiguation page or one without introduction.
    static std::optional<WikiSummary> parseSummary(const QJsonObject &json, const QString &lang);
};
