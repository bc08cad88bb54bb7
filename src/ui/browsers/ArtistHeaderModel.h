#pragma once

#include "services/LastFMArtist.h"
#include "services/MBArtistInfo.h"
#include "services/WikiSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What an artist's header and information sections say, worked out from the online look-ups and the
// library, before any of it is drawn: the chips, the figures, the links and the sections that have
// content. The artist and composer panels build their views from it.
//
// Texts are shown as the records hold them. A link is offered for every non-empty address a record
// gives (opening it is WebLink's business, which refuses all but http(s) pages); the MusicBrainz link
// only for an id of the MusicBrainz form.
struct ArtistHeaderModel {
    struct Chip {
        QString text;
        QString icon; // a symbol name
        bool operator==(const Chip &) const = default;
    };
    struct Link {
        QString text;
        QString icon;
        QString url;
        bool operator==(const Link &) const = default;
    };
    struct Biography {
        QString text;
        QString source; // "Wikipedia" or "Last.fm"
        bool operator==(const Biography &) const = default;
    };

    // What the model is built from; the look-ups that found nothing are none.
    struct Inputs {
        std::optional<MBArtistInfo> mbInfo;
        std::optional<LastFMArtist> lastfm;
        std::optional<WikiSummary> wikiSummary;
        QStringList libraryGenres; // the tags shown when Last.fm gives none
        bool lastfmTags = true;    // false: the library's genres alone, whatever Last.fm says
        bool showMembers = true;
    };

    static constexpr int kMaxTags = 6;

    QList<Chip> metaChips; // kind, area, life span (only with a MusicBrainz artist)
    QStringList tags;      // at most kMaxTags
    QString listeners;     // "1.2M listeners", or empty
    QString plays;         // "34K plays", or empty
    QList<Link> links;     // Wikipedia, Last.fm, MusicBrainz
    std::optional<Biography> biography;
    QList<MBArtistInfo::Member> members; // empty unless shown
    QStringList similarArtists;

    static ArtistHeaderModel build(const Inputs &inputs);
};
