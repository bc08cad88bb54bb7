#pragma once

#include <QtGlobal>

// Chooses the windows of songs in which a library listing is read, so that every reply stays well under the
// output buffer of the MPD server that sends it, whatever its songs' tags weigh.
//
// MPD builds a whole reply before it sends it and drops the connection when the reply outgrows its buffer
// (8 MiB by default). The first window holds `firstSongs` songs; once pages have come, each window holds as
// many songs as `pageBytes` fits at the bytes per song read so far. A page whose connection MPD closed is
// asked again from its start with half its songs, and no later window is larger than that half again.
//
// Windows are half-open song ranges [start, end) in database order; they follow each other without a gap,
// and a reader may ask for the next one before the page of the last one has come (pages() then tells which
// pages have been read).
class ListingPages {
public:
    struct Window {
        qint64 start = 0;
        qint64 end = 0;

        qint64 size() const { return end - start; }
        bool operator==(const Window &) const = default;
    };

    static constexpr qint64 kFirstSongs = 1000;
    static constexpr qint64 kPageBytes = 4 * 1024 * 1024;

    explicit ListingPages(qint64 firstSongs = kFirstSongs, qint64 pageBytes = kPageBytes);

    // The window that follows the last one handed out.
    Window next();

    // The page of `window` came whole with `songs` songs in `bytes` bytes. True when it was the last page:
    // it held fewer songs than asked for.
    bool read(const Window &window, qint64 songs, qint64 bytes);

    // MPD closed the connection of `window`'s page. The windows start again at its start, with half its
    // songs; false when it held one song, which no smaller page can read.
    bool closed(const Window &window);

private:
    qint64 sizeOfNext() const;

    qint64 m_firstSongs;
    qint64 m_pageBytes;
    qint64 m_start = 0;   // where the next window starts
    qint64 m_ceiling = 0; // the most songs a window may hold after a closed page; 0 while none closed
    qint64 m_songs = 0;   // songs and bytes of the pages read so far
    qint64 m_bytes = 0;
};
