#pragma once

#include "core/Album.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

// What the library's genre pass asks of the genre enricher: an album's entry in the genre cache, and a web
// look-up for an album without one. The pass calls cachedGenres first and enrichGenres only when the cache
// holds no entry and some service can be asked about the album, and pauses after every web look-up.
class GenreLookup {
public:
    virtual ~GenreLookup() = default;

    // What a web look-up gave.
    struct Found {
        QStringList genres; // the names to add, possibly none
        // Some request of this look-up went unanswered (no network, a busy service, a refused key): its
        // answer may be cut short, and was not stored. Requests that other work of the program made
        // meanwhile do not count.
        bool unanswered = false;

        bool operator==(const Found &) const = default;
    };

    // The cache's entry for the album, without any network request: none when the cache holds no entry for
    // it, otherwise the stored list (empty when the entry records that nothing was found). It may read a
    // file, so the pass calls it on the thread pool: it must be safe on any thread.
    virtual std::optional<QStringList> cachedGenres(const Album &album) const = 0;

    // Genre names to add to the album, possibly none, looked up on the web and stored in the cache under
    // the key cachedGenres reads (unless a request went unanswered). None of them equals, lower-cased, a
    // lower-cased genre the album already has. Called on the GUI thread; never fails.
    virtual QCoro::Task<Found> enrichGenres(Album album) = 0;

    // Whether enrichGenres could ask any web service about the album; false when it would send no request
    // (then it could find nothing, and the pass neither asks nor pauses). Reads no file; GUI thread.
    virtual bool canAskTheWeb(const Album &album) const = 0;
};
