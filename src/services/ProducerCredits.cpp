/*
 * Picks the production-type credits (producer, engineer, mixing and the like) out of MusicBrainz
 * releases, using only releases already in the cache. file groups them by credit name into a
 * ProducerMap; albumsCrediting scans an album list for one name and can be stopped. The remaining
 * functions build display lines from roles: each is cut to its base before any bracket,
 * lower-cased, passed through Text::distinctInCodePointOrder and capitalised word by word.
 */
#include "services/ProducerCredits.h"

#include "core/Text.h"
#include "services/MusicBrainzService.h"

#include <algorithm>

namespace ProducerCredits {

// Keywords are matched as substrings of the lower-cased role. For example, "Mixing Engineer"
// matches through "mix" and "engineer", and "producer" alone already matches "executive producer".
const QStringList producerRoleKeywords = {
    QStringLiteral("producer"), QStringLiteral("executive producer"), QStringLiteral("mastering"),
    QStringLiteral("engineer"), QStringLiteral("recording"),          QStringLiteral("mix"),
    QStringLiteral("balance"),  QStringLiteral("remastered"),         QStringLiteral("remixer"),
};

bool isProducerRole(const QString &role)
{
    const QString lowered = role.toLower();
    return std::any_of(producerRoleKeywords.cbegin(), producerRoleKeywords.cend(),
                       [&](const QString &keyword) { return lowered.contains(keyword); });
}

std::optional<MBRelease> cachedRelease(const Album &album)
{
    // An album with a MusicBrainz id uses the id cache; otherwise it uses the artist and title
    // search cache. Neither path goes to the network.
    if (!album.musicbrainzAlbumId.isEmpty())
        return MusicBrainzService::cachedRelease(album.musicbrainzAlbumId);
    return MusicBrainzService::fetchCachedRelease(album.artist, album.title);
}

QList<MBRelease::Credit> producerCredits(const MBRelease &release)
{
    QList<MBRelease::Credit> credits;
    for (const MBRelease::Credit &credit : release.credits) {
        // Credits with an empty name are dropped because they cannot be filed under anyone.
        if (!credit.name.isEmpty() && isProducerRole(credit.role))
            credits.append(credit);
    }
    return credits;
}

void file(ProducerMap &map, const Album &album, const QList<MBRelease::Credit> &credits)
{
    for (const MBRelease::Credit &credit : credits) {
        // operator[] creates an empty list the first time a name is seen.
        QList<ProducerAlbum> &albums = map[credit.name];
        // Credits of one album are filed together, so its record, if any, is the last one.
        if (!albums.isEmpty() && albums.last().id == album.id)
            albums.last().roles.append(credit.role);
        else
            albums.append(ProducerAlbum{album.id, album, {credit.role}});
    }
}

QList<ProducerAlbum> albumsCrediting(const QString &name, const QList<Album> &albums,
                                     const std::atomic_bool &stop)
{
    QList<ProducerAlbum> found;
    for (const Album &album : albums) {
        // Stopping keeps the albums found so far and returns them as a partial result.
        if (stop)
            break;
        const std::optional<MBRelease> release = cachedRelease(album);
        if (!release)
            continue;
        QStringList roles;
        for (const MBRelease::Credit &credit : producerCredits(*release)) {
            // The name must match exactly, including case, as the release spells it.
            if (credit.name == name)
                roles.append(credit.role);
        }
        if (!roles.isEmpty())
            found.append(ProducerAlbum{album.id, album, roles});
    }
    return found;
}

QString roleBase(const QString &role)
{
    // Only the text before the first "(" is used, so "Producer (additional)" gives "Producer ",
    // then "producer". An empty role gives an empty base.
    const QStringList pieces = role.split(QLatin1Char('('), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    QString base = pieces.first();
    qsizetype start = 0;
    qsizetype end = base.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // Only spaces and tabs are trimmed, not other whitespace.
    while (start < end && blank(base.at(start)))
        ++start;
    while (end > start && blank(base.at(end - 1)))
        --end;
    return base.mid(start, end - start).toLower();
}

QString capitalizedWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Any whitespace starts a new word, but a hyphen does not: "co-producer" becomes
        // "Co-producer".
        if (c.isSpace()) {
            result.append(c);
            wordStart = true;
            continue;
        }
        // A character outside the basic plane is two units; it is cased as a whole.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        result.append(wordStart ? character.toUpper() : character.toLower());
        wordStart = false;
        i += length - 1;
    }
    return result;
}

QStringList roleBases(const QList<ProducerAlbum> &albums)
{
    QStringList bases;
    for (const ProducerAlbum &album : albums) {
        for (const QString &role : album.roles)
            bases.append(roleBase(role));
    }
    return Text::distinctInCodePointOrder(bases);
}

QStringList allRoles(const ProducerMap &map)
{
    QStringList bases;
    for (const QList<ProducerAlbum> &albums : map)
        bases.append(roleBases(albums));
    return Text::distinctInCodePointOrder(bases);
}

QString headerRoleLine(const QList<ProducerAlbum> &albums)
{
    // Capitalising after the join gives "mix, producer" as "Mix, Producer".
    return capitalizedWords(roleBases(albums).join(QStringLiteral(", ")));
}

QString albumRoleLine(const ProducerAlbum &album)
{
    QStringList roles;
    for (const QString &role : album.roles)
        roles.append(capitalizedWords(roleBase(role)));
    // Different roles with the same base give the same capitalised text, so "Producer" and
    // "Producer (additional)" show once.
    return Text::distinctInCodePointOrder(roles).join(QStringLiteral(", "));
}

bool hasRoleContaining(const QList<ProducerAlbum> &albums, const QString &filter)
{
    // The role is lower-cased but the filter is not, so only a lower-case filter can match.
    // Bracketed attributes count too.
    return std::any_of(albums.cbegin(), albums.cend(), [&](const ProducerAlbum &album) {
        return std::any_of(album.roles.cbegin(), album.roles.cend(),
                           [&](const QString &role) { return role.toLower().contains(filter); });
    });
}

} // namespace ProducerCredits
