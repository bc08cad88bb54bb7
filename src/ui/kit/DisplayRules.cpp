/*
 * Maps DR values and format texts to the colours, text and bar fractions that the DR and format
 * views share.
 */
#include "ui/kit/DisplayRules.h"

#include <QStringList>

#include <algorithm>

namespace DisplayRules {

SystemColor drColor(int dr)
{
    // The thresholds are tested from high to low, so the first one passed decides. For example, 12
    // gives yellow, 7 gives orange, and 0 or a negative value gives red.
    if (dr >= 14)
        return SystemColor::Green;
    if (dr >= 10)
        return SystemColor::Yellow;
    if (dr >= 7)
        return SystemColor::Orange;
    return SystemColor::Red;
}

QString drBadgeText(int dr)
{
    return QStringLiteral("DR") + QString::number(dr);
}

double drBarFraction(int dr)
{
    // Example: 25 gives 1.25, which is clamped to 1; -3 is clamped to 0.
    return std::clamp(double(dr) / 20.0, 0.0, 1.0);
}

SystemColor formatColor(const QString &format)
{
    struct Rule {
        QStringList needles;
        SystemColor color;
    };
    // Static, so the table is built once. Its order is the priority order.
    static const Rule rules[] = {
        {{QStringLiteral("DSF"), QStringLiteral("DFF"), QStringLiteral("DSD")}, SystemColor::Green},
        {{QStringLiteral("FLAC"), QStringLiteral("WAV"), QStringLiteral("AIFF")}, SystemColor::Blue},
        {{QStringLiteral("MQA")}, SystemColor::Purple},
        {{QStringLiteral("MP3"), QStringLiteral("AAC")}, SystemColor::Orange},
    };
    // Upper-casing lets "flac" match. The match is on substrings, so "DSF / FLAC" is green because
    // the DSD rule comes first.
    const QString upper = format.toUpper();
    for (const Rule &rule : rules) {
        for (const QString &needle : rule.needles) {
            if (upper.contains(needle))
                return rule.color;
        }
    }
    return SystemColor::Secondary;
}

} // namespace DisplayRules
