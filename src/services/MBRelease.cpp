/*
 * Picks the names of a release's credits by keywords in their role, with fixed keyword sets for
 * producers, engineers and mastering.
 */
#include "services/MBRelease.h"

QStringList MBRelease::creditNames(const QStringList &keywords) const
{
    QStringList names;
    for (const Credit &credit : credits) {
        // A substring match on the lower-cased role: "Recording Engineer" matches both "engineer"
        // and "recording", and the name is still added once.
        const QString role = credit.role.toLower();
        const bool matches = std::any_of(keywords.cbegin(), keywords.cend(),
                                         [&](const QString &keyword) { return role.contains(keyword); });
        // Duplicates are judged by exact name, so the same person spelled differently is listed
        // twice.
        if (matches && !names.contains(credit.name))
            names.append(credit.name);
    }
    return names;
}

QStringList MBRelease::producers() const
{
    return creditNames({QStringLiteral("producer"), QStringLiteral("executive producer")});
}

QStringList MBRelease::engineers() const
{
    return creditNames({QStringLiteral("engineer"), QStringLiteral("recording"), QStringLiteral("mix"),
                        QStringLiteral("balance")});
}

QStringList MBRelease::mastering() const
{
    return creditNames({QStringLiteral("mastering")});
}
