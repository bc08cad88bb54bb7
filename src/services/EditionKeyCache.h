#pragma once

#include "core/Album.h"
#include "services/EditionMatch.h"

#include <QHash>
#include <QString>

// The edition keys of a library's albums (EditionMatch::editionKey), computed once per album id and
// computed again only when that album's artist or title changes. A library that changes often (one copy
// per DR measurement) then costs a hash look-up per album instead of folding every title again.
// Not thread-safe; one owner.
class EditionKeyCache {
public:
    EditionMatch::EditionKey keyOf(const Album &album);

private:
    struct Entry {
        QString artist; // as the key was computed from
        QString title;
        EditionMatch::EditionKey key;
    };
    QHash<QString, Entry> m_entries; // by album id
};
