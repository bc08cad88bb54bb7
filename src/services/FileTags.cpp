/*
 * Gathers the label, catalogue number, country, barcode and credit texts for an album page,
 * preferring the album's own non-empty fields and otherwise taking the first listed tag name that
 * is present.
 */
#include "services/FileTags.h"

#include "core/Album.h"

#include <initializer_list>

namespace {

// The album's value when it has one, else the value of the first tag name present, else empty.
QString firstKnown(const QString &albumValue, const QMap<QString, QString> &tags,
                   std::initializer_list<QLatin1String> names)
{
    // A non-empty album value wins without the tags being looked at.
    if (!albumValue.isEmpty())
        return albumValue;
    for (const QLatin1String name : names) {
        // The first name present wins even with an empty value: with LABEL set to "" and PUBLISHER
        // to "X", the label comes out empty.
        const auto found = tags.constFind(name);
        if (found != tags.cend())
            return found.value();
    }
    return {};
}

} // namespace

FileTags FileTags::fromAlbum(const Album &album)
{
    return {.label = album.label, .catalog = album.catalogNumber, .country = album.country};
}

FileTags FileTags::fromAlbumAndTags(const Album &album, const QMap<QString, QString> &tags)
{
    // An empty album value, so the barcode and the credits come only from the tags.
    const QString none;
    return {
        .label = firstKnown(album.label, tags, {QLatin1String("LABEL"), QLatin1String("PUBLISHER")}),
        .catalog = firstKnown(album.catalogNumber, tags, {QLatin1String("CATALOGNUMBER")}),
        .country = firstKnown(album.country, tags, {QLatin1String("RELEASECOUNTRY")}),
        .barcode =
            firstKnown(none, tags, {QLatin1String("BARCODE"), QLatin1String("UPC"), QLatin1String("EAN")}),
        .producer = firstKnown(none, tags, {QLatin1String("PRODUCER")}),
        .engineer = firstKnown(none, tags, {QLatin1String("ENGINEER")}),
        .mixer = firstKnown(none, tags,
                            {QLatin1String("MIXER"), QLatin1String("MIXEDBY"), QLatin1String("MIXED BY")}),
    };
}
