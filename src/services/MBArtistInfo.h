#pragma once

#include <QList>
#include <QString>

#include <optional>

// A MusicBrainz artist (person or group) as the browsers show it. Built from an artist look-up answer;
// every field the answer lacks is empty.
struct MBArtistInfo {
    struct Member {
        QString name;
        QString role;   // the relation's attributes joined with ", " (instruments, "original" …)
        QString period; // "1994–2001", "1994–present", or empty when the begin is unknown
        bool operator==(const Member &) const = default;
    };

    QString id; // the id the artist was looked up by
    QString name;
    QString type;
    QString beginDate;
    QString endDate;
    QString area;
    std::optional<QString> wikipediaSlug;
    QList<Member> members; // band memberships in either direction, one per name and period
};
