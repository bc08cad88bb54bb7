/*
 * Hands out room in shared reference-counted blocks: take() fills the current block and starts
 * another when it runs out, and add() turns each room's reference into a QString.
 */
#include "core/PackedTexts.h"

#include <algorithm>
#include <cstdint>

namespace {

// The characters to skip from `at` to the next start aligned to `alignment` bytes.
qsizetype padding(const char16_t *at, std::size_t alignment)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    // The bytes to the next multiple, counted in characters: an address ending in 2 with alignment
    // 8 skips (8 - 2) % 8 = 6 bytes, 3 characters; an aligned address skips 0.
    return qsizetype((alignment - address % alignment) % alignment / sizeof(char16_t));
}

} // namespace

PackedTexts::~PackedTexts()
{
    if (m_block)
        release(m_block);
}

void PackedTexts::release(Block *block)
{
    if (!block->deref())
        Block::deallocate(block);
}

PackedTexts::Room PackedTexts::takeAlone(qsizetype characters)
{
    // A block's characters start aligned for any plain value.
    const auto [block, start] = Block::allocate(characters);
    if (!block)
        qFatal("No memory for texts");
    return {block, start}; // its only reference is the caller's
}

PackedTexts::Room PackedTexts::take(qsizetype characters, std::size_t alignment)
{
    // With 4096 characters to a block, anything above 512 gets a block of its own.
    if (characters > m_blockSize / 8)
        return takeAlone(characters);
    const qsizetype skipped = m_block ? padding(m_free, alignment) : 0;
    char16_t *start = m_free + skipped;
    if (!m_block || m_end - m_free < skipped + characters) {
        const Room fresh = takeAlone(m_blockSize);
        // The maker's reference to the old block goes; texts made in it keep it alive.
        if (m_block)
            release(m_block);
        m_block = fresh.block;
        m_end = fresh.start + m_blockSize;
        start = fresh.start;
    }
    m_free = start + characters;
    // The caller's reference; a fresh block's first reference is the maker's.
    m_block->ref();
    return {m_block, start};
}

QString PackedTexts::add(QStringView text)
{
    const qsizetype size = text.size();
    const Room room = take(size + 1);
    std::copy(text.utf16(), text.utf16() + size, room.start);
    room.start[size] = u'\0';
    return QString(QString::DataPointer(room.block, room.start, size));
}
