#pragma once

#include "services/DiscogsRelease.h"
#include "services/MBRelease.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace test {

// The records that the scripted release look-ups of the album tests answer with, by name. A name the
// table does not know gives a record with only its id (MusicBrainz) or title (Discogs) set.

// "mbA": GB, PLR 042 and a barcode; "mbRe": a JP reissue, SRCS-971; "mbSlug": one that names its
// Wikipedia page.
inline MBRelease scriptedMbRelease(const QString &name)
{
    MBRelease r;
    r.id = name;
    if (name == QLatin1String("mbA")) {
        r.country = QStringLiteral("GB");
        r.catalogNumber = QStringLiteral("PLR 042");
        r.barcode = QStringLiteral("5012345678900");
    } else if (name == QLatin1String("mbRe")) {
        r.country = QStringLiteral("JP");
        r.catalogNumber = QStringLiteral("SRCS-971");
    } else if (name == QLatin1String("mbSlug")) {
        r.wikipediaSlug = QStringLiteral("Kind_of_Blue_(%C3%A1lbum)");
    }
    return r;
}

// "dgA": mbA's catalogue number; "dgB": mbRe's; "dgb": mbA's in another letter case.
inline DiscogsRelease scriptedDgRelease(const QString &name)
{
    DiscogsRelease r;
    r.title = name;
    if (name == QLatin1String("dgA"))
        r.catalogNumber = QStringLiteral("PLR 042");
    else if (name == QLatin1String("dgB"))
        r.catalogNumber = QStringLiteral("SRCS-971");
    else if (name == QLatin1String("dgb"))
        r.catalogNumber = QStringLiteral("plr 042");
    return r;
}

// One scripted call: logs it as "name(arg|arg|…)" in `calls`, runs `onCall`, and gives the record name that
// `answers` holds for that exact call, or nothing.
inline std::optional<QString> scriptedAnswer(const QHash<QString, QString> &answers, QStringList &calls,
                                             const std::function<void(const QString &call)> &onCall,
                                             const QString &call)
{
    calls << call;
    if (onCall)
        onCall(call);
    const auto found = answers.constFind(call);
    return found == answers.cend() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace test
