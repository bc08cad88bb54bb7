#pragma once

#include <QMap>
#include <QString>

struct Album;

// The release facts an album page knows from the album itself and from its first file's container
// tags: seven texts, each empty when nothing is known. Filled once per release identification, before
// any web look-up, and shown wherever the album's own fields are empty.
struct FileTags {
    QString label{};
    QString catalog{};
    QString country{};
    QString barcode{};
    QString producer{};
    QString engineer{};
    QString mixer{};

    // The album's label, catalogue number and country; nothing else is known without its file.
    static FileTags fromAlbum(const Album &album);

    // Each field from the album's own value when that is not empty, else from the first of its tag
    // names present in `tags` (keys upper-case), even when that tag's value is empty:
    //   label     album label,  LABEL, PUBLISHER
    //   catalog   album catalogue number,  CATALOGNUMBER
    //   country   album country,  RELEASECOUNTRY
    //   barcode   BARCODE, UPC, EAN
    //   producer  PRODUCER
    //   engineer  ENGINEER
    //   mixer     MIXER, MIXEDBY, MIXED BY
    static FileTags fromAlbumAndTags(const Album &album, const QMap<QString, QString> &tags);

    bool operator==(const FileTags &) const = default;
};
