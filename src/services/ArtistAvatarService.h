#pragma once

#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

// A picture of a person or group by name: the thumbnail of the artist's Wikipedia page, or failing that
// the picture Last.fm lists for the artist.
//
// Pictures are kept in ~/.quenlark/artist-avatars as "<key>.jpg", re-encoded as JPEG at quality 80; a
// name that neither source has a picture for gets an empty "<key>.notfound" file and is not asked for
// again. The marker is written only when no request failed for a passing reason (no network, a busy
// service, a refused key), so such a look-up is tried again later. Entries never expire.
//
// Picture downloads accept status 200 only, follow at most five redirects to http or https addresses and
// stop at kMaxImageBytes. No state in memory; any thread with an event loop may call it, any number of
// times at once.
class ArtistAvatarService {
public:
    static constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;
    // The greatest length of a key, in user-perceived characters.
    static constexpr int kKeyLength = 80;
    // The greatest length of a key in UTF-8 bytes: with ".notfound" and the ".XXXXXX" of a file being
    // written, its files stay within the 255 bytes a file name may have.
    static constexpr qsizetype kKeyBytes = 230;

    // The artist's picture from the folder or the web; none when neither source has one, and at once,
    // without a request, for an empty name. Never fails.
    static QCoro::Task<std::optional<QImage>> avatar(QString name);

    // The picture at a web address, downloaded as the pictures are and kept nowhere: none for an address
    // that is not http or https (without a request), for an answer other than 200, for a body larger
    // than kMaxImageBytes and for one that does not decode (Qt's image reader also refuses images too
    // large to hold in memory). Decoded on the thread pool. Never fails.
    static QCoro::Task<std::optional<QImage>> downloadPicture(QString address);

    // Whether the folder remembers that the name has no picture: a look-up that gave none without
    // leaving this mark may find one when asked again.
    static bool isKnownMissing(const QString &name);

    // The folder of the pictures, created on first use.
    static QString cacheDir();
    // The file name (without extension) of a name's picture: lower-cased, every " " and "/" made "_",
    // cut to its first 80 user-perceived characters. Names that agree in those share one picture. A key
    // still longer than kKeyBytes is cut to whole characters that leave room for "_" and the cache-key
    // hash of the 80-character key, which is appended.
    static QString cacheKey(const QString &name);
};
