#pragma once

#include <QArrayData>
#include <QString>
#include <QStringView>

#include <cstddef>

// Makes texts whose characters lie one after another in shared blocks instead of each in a block of memory of
// its own. Each text made holds a reference to its block, as copies of a QString share their characters: a
// block goes when its last text goes, and whoever changes a text changes a copy of their own. Texts that live
// and die together (the titles of one library) thus cost their characters and leave no small blocks scattered
// among the others once they are let go of; a text that outlives the rest keeps its whole block.
//
// A text longer than an eighth of a block has a block of its own. Not thread-safe: one maker per thread.
class PackedTexts {
public:
    using Block = QTypedArrayData<char16_t>;
    // Room in a block for what is to be kept there, and the block, which holds one more reference for it.
    struct Room {
        Block *block;
        char16_t *start;
    };

    explicit PackedTexts(qsizetype charactersPerBlock) : m_blockSize(charactersPerBlock) {}
    ~PackedTexts();
    PackedTexts(const PackedTexts &) = delete;
    PackedTexts &operator=(const PackedTexts &) = delete;

    // A copy of `text`, followed by a 0 in its block.
    QString add(QStringView text);
    // Room for `characters` characters, its start aligned to `alignment` bytes (a power of 2, at most 8).
    Room take(qsizetype characters, std::size_t alignment = alignof(char16_t));
    // Room in a block of its own.
    static Room takeAlone(qsizetype characters);
    // Lets go of one reference to `block`, freeing it with the last.
    static void release(Block *block);

private:
    qsizetype m_blockSize;
    // The block the next texts go to, and where its free room begins and ends; the maker holds one reference
    // to it.
    Block *m_block = nullptr;
    char16_t *m_free = nullptr;
    char16_t *m_end = nullptr;
};
