#pragma once

#include <QString>
#include <QStringList>

// A certified pressing: the physical release a digitised album was made from, as the album page shows
// it and as the pressing file in the album's folder keeps it. Made from a Discogs release with
// DiscogsRelease::toPressingInfo().
struct PressingInfo {
    qint64 discogsId = 0;
    QString catalogNumber;
    QString label;
    QString country;
    QString year; // "1977", or empty when unknown
    QStringList formats;
    QString masteringEngineer;
    QString url; // the release's web page
    QString cutBy;
    QString pressedAt;
    QString recordedAt;
    QString mixedAt;
    QString matrixRunout;

    // Whether any of the details beyond the release itself is known (cutting engineer, plants and
    // studios, runout inscriptions).
    bool hasDetailedInfo() const
    {
        return !cutBy.isEmpty() || !pressedAt.isEmpty() || !recordedAt.isEmpty() || !mixedAt.isEmpty() ||
               !matrixRunout.isEmpty();
    }

    bool operator==(const PressingInfo &) const = default;
};
