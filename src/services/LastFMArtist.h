#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// An artist as Last.fm describes it: biography, tags, similar artists, counts and picture. Built from an
// artist.getinfo answer by LastFMService::parseArtist; every member the answer lacks is empty.
struct LastFMArtist {
    QString name;               // as Last.fm spells it; the name asked for when the answer has none
    QString bio;                // the full biography, markup removed
    QString summary;            // its first paragraph, markup removed
    QStringList tags;           // in Last.fm's order
    QStringList similarArtists; // in Last.fm's order
    QString listeners;          // a count as Last.fm writes it, "1234567"
    QString playcount;
    std::optional<QString> imageURL; // the largest picture
    QString url;                     // the artist's Last.fm page
};
