#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A MusicBrainz release as the album page, the editions comparison and the browsers show it. Built
// from a release look-up answer; every field the answer lacks is empty.
struct MBRelease {
    struct Credit {
        QString name;
        QString role; // the relation type, with its attributes in brackets: "producer (co)"
        bool operator==(const Credit &) const = default;
    };

    QString id; // the id the release was looked up by
    QString title;
    QString artist; // the credited names joined with ", "
    QString date;
    QString country;
    QString label;         // of the first label entry
    QString catalogNumber; // of the first label entry
    QString barcode;
    QString status;
    QList<Credit> credits; // release-level relations, then recording-level ones not already listed
    std::optional<QString> wikipediaSlug; // the page part of the encyclopaedia address, still encoded
    QStringList genres;

    // The names of the credits whose role, lower-cased, contains one of `keywords` (given in lower
    // case), in credit order, each name once.
    QStringList creditNames(const QStringList &keywords) const;

    QStringList producers() const;
    QStringList engineers() const;
    QStringList mastering() const;
};
