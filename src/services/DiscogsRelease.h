#pragma once

#include "services/PressingInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One physical release on Discogs with the collector data the album page, the editions comparison,
// the cover look-up and the pressing store use. Built from a release answer by
// DiscogsService::parseRelease; every member the answer lacks, or has of another kind, is empty.
struct DiscogsRelease {
    struct TracklistEntry {
        QString position; // "A1", "2-03"
        QString title;    // never empty
        QString duration; // as Discogs writes it, "4:05", or empty
        bool operator==(const TracklistEntry &) const = default;
    };

    qint64 id = 0; // the id the release was asked for
    QString title;
    int year = 0; // 0 when unknown
    QString country;
    QString label;         // of the first label entry
    QString catalogNumber; // of the first label entry
    QStringList formats;   // "Vinyl (LP, Album)", "CD"
    QStringList genres;
    QStringList styles;
    QString notes;
    std::optional<QString> imageURL; // the first image
    QString url;                     // the release's page on the Discogs web site
    QList<TracklistEntry> tracklist;
    std::optional<QString> lowestPrice; // the marketplace's lowest price, two decimals: "12.50"
    // Credits and companies: names in order of first appearance, each once, joined with ", ", with
    // Discogs' disambiguation numbers ("Lena Vark (2)") removed.
    QString masteringEngineer;
    QString cutBy;
    QString pressedAt;
    QString recordedAt;
    QString mixedAt;
    // The matrix and runout inscriptions, "Side A: XYZ-1 A · XYZ-1 B".
    QString matrixRunout;

    // The pressing record of this release; the year as text, empty when unknown.
    PressingInfo toPressingInfo() const;
};
