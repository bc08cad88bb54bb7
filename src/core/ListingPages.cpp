/*
 * Hands out back-to-back song windows, each sized from the bytes per song read so far; a closed
 * window rewinds the start to it and caps every later size at half of it.
 */
#include "core/ListingPages.h"

#include <algorithm>

ListingPages::ListingPages(qint64 firstSongs, qint64 pageBytes)
    : m_firstSongs(std::max<qint64>(firstSongs, 1)), m_pageBytes(std::max<qint64>(pageBytes, 1))
{
}

ListingPages::Window ListingPages::next()
{
    const Window window{m_start, m_start + sizeOfNext()};
    m_start = window.end;
    return window;
}

bool ListingPages::read(const Window &window, qint64 songs, qint64 bytes)
{
    m_songs += songs;
    m_bytes += bytes;
    return songs < window.size();
}

bool ListingPages::closed(const Window &window)
{
    if (window.size() <= 1)
        return false;
    // The ceiling only falls: a closed window of 600 songs caps later ones at 300, and a later
    // closed window of 200 lowers it to 100.
    m_ceiling = m_ceiling > 0 ? std::min(m_ceiling, window.size() / 2) : window.size() / 2;
    m_start = window.start;
    return true;
}

qint64 ListingPages::sizeOfNext() const
{
    qint64 size = m_firstSongs;
    if (m_songs > 0 && m_bytes > 0)
        size = std::max<qint64>(1, qint64(double(m_pageBytes) * double(m_songs) / double(m_bytes)));
    return m_ceiling > 0 ? std::min(size, m_ceiling) : size;
}
