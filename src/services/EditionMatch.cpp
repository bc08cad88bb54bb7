/*
 * Compares an album's label and catalogue number with a MusicBrainz release, and finds the other
 * local albums that share its edition key. labelsAgree and catalogKey hold the comparison rules
 * that both edition tests share. findOtherEditions takes its keys from a supplied function, so a
 * cache can stand in for editionKey.
 */
#include "services/EditionMatch.h"

#include "core/AlbumTextKeys.h"
#include "core/Text.h"

#include <algorithm>
#include <vector>

namespace EditionMatch {

namespace {

bool labelsAgree(const QString &cleanedLocal, const QString &releaseLabel)
{
    // A missing label on either side never vetoes a match.
    if (cleanedLocal.isEmpty() || releaseLabel.isEmpty())
        return true;
    // Containment works both ways and ignores case, so "Blue Note" and "BLUE NOTE RECORDS" agree.
    return releaseLabel.contains(cleanedLocal, Qt::CaseInsensitive) ||
           cleanedLocal.contains(releaseLabel, Qt::CaseInsensitive);
}

// A catalogue number as compared: without spaces and hyphens, lower-cased.
QString catalogKey(QString catalog)
{
    // "ABC-1 23" becomes "abc123".
    catalog.remove(QLatin1Char(' '));
    catalog.remove(QLatin1Char('-'));
    return Text::lower(catalog);
}

} // namespace

bool mbMatchesEdition(const Album &album, const FileTags &fileTags, const std::optional<MBRelease> &mbRelease)
{
    if (!mbRelease)
        return true;
    const QString localLabel = album.label.isEmpty() ? fileTags.label : album.label;
    const bool labelAgreement = labelsAgree(AlbumTextKeys::cleanLabel(localLabel), mbRelease->label);
    // The catalogue number written in the title wins over the tags; the tags' value may itself be
    // empty.
    const QString localCatalog = AlbumTextKeys::extractCatalog(album.title).value_or(fileTags.catalog);
    if (localCatalog.isEmpty() || mbRelease->catalogNumber.isEmpty())
        return labelAgreement;
    const QString k = catalogKey(localCatalog);
    const QString m = catalogKey(mbRelease->catalogNumber);
    // Local "ABC 123" and release "ABC-123-2" give "abc123" and "abc1232"; one contains the other,
    // so they match as long as the labels agree too.
    return labelAgreement && (m.contains(k) || k.contains(m));
}

bool panelMatchesEdition(const QString &albumLabel, const std::optional<MBRelease> &release)
{
    return !release || labelsAgree(AlbumTextKeys::cleanLabel(albumLabel), release->label);
}

EditionKey editionKey(const Album &album)
{
    return {Text::foldKey(album.artist), AlbumTextKeys::normalizeForMatch(album.title)};
}

QList<Album> findOtherEditions(const Album &album, const QList<Album> &allAlbums)
{
    return findOtherEditions(album, allAlbums, &editionKey);
}

QList<Album> findOtherEditions(const Album &album, const QList<Album> &allAlbums, const EditionKeyOf &keyOf)
{
    const EditionKey key = keyOf(album);
    struct Edition {
        QString format;
        const Album *album;
    };
    std::vector<Edition> editions;
    for (const Album &other : allAlbums) {
        // The album itself is excluded by id before keyOf runs, so keyOf is called once for the
        // album and once for each other album.
        if (other.id == album.id || keyOf(other) != key)
            continue;
        // The stored pointers point into allAlbums and are copied out before the function returns.
        editions.push_back({other.format(), &other});
    }
    // stable_sort keeps library order among albums of the same format.
    std::stable_sort(editions.begin(), editions.end(), [](const Edition &a, const Edition &b) {
        return Text::codePointLess(a.format, b.format);
    });
    QList<Album> found;
    found.reserve(qsizetype(editions.size()));
    for (const Edition &edition : editions)
        found.append(*edition.album);
    return found;
}

} // namespace EditionMatch
