#pragma once

#include "core/Track.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One folder of the library with its tracks, as the library listing is grouped (see LibraryModel).
// A plain value that holds its tracks by value; lists identify their albums by `id`.
//
// The album's own texts come from the first song of the folder in the listing. `genres` and
// `composers` hold each name once, in code-point order; `tracks` keep the order of the listing.
struct Album {
    QString id; // equal to `folder`
    QString title;
    QString artist;
    // The folder of the album's files relative to MPD's music folder (empty for the top of the music
    // folder); for the tracks of a cue sheet, the folder that holds the sheet.
    QString folder;
    QString date;
    QString originalDate;
    QString label;
    QString catalogNumber;
    QString country;
    QString musicbrainzAlbumId;
    QStringList genres;
    QStringList composers;
    QList<Track> tracks;
    std::optional<qint64> avgDR;

    // The file types of the tracks: each distinct extension once, in upper case and code-point order,
    // joined with " / " ("FLAC / MP3"). Files without an extension add nothing.
    QString format() const;

    // The length of all tracks in whole seconds, as "42 min" below an hour and "1h 5min" from an hour on.
    QString formattedDuration() const;

    bool operator==(const Album &) const = default;
};

// Every member moves by a plain copy of its bytes.
Q_DECLARE_TYPEINFO(Album, Q_RELOCATABLE_TYPE);
