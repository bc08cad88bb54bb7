/*
 * Gives an album's stored edition key while its artist and title still match the stored ones;
 * otherwise it computes and replaces the key.
 */
#include "services/EditionKeyCache.h"

EditionMatch::EditionKey EditionKeyCache::keyOf(const Album &album)
{
    auto found = m_entries.find(album.id);
    if (found != m_entries.end() && found->artist == album.artist && found->title == album.title)
        return found->key;
    const EditionMatch::EditionKey key = EditionMatch::editionKey(album);
    m_entries.insert(album.id, {album.artist, album.title, key});
    return key;
}
