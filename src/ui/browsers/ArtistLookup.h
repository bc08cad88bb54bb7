#pragma once

#include "services/LastFMArtist.h"
#include "services/MBArtistInfo.h"
#include "services/WikiSummary.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <utility>

// The online look-ups of an artist or composer page, in the order the pages make them. Never fail: what
// a service does not find is none.
namespace ArtistLookup {

using Profiles = std::pair<std::optional<MBArtistInfo>, std::optional<LastFMArtist>>;

// The MusicBrainz artist and the Last.fm artist of a name, asked side by side.
QCoro::Task<Profiles> profiles(QString name);

// The encyclopaedia summary: the page of the MusicBrainz artist's slug (English, then Spanish), else
// the search by the name. `kept` is a summary found before, which spares the search.
QCoro::Task<std::optional<WikiSummary>> summary(std::optional<MBArtistInfo> mbInfo, QString name,
                                                std::optional<WikiSummary> kept);

} // namespace ArtistLookup
