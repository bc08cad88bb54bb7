#include "core/SharedText.h"

#include "core/PackedTexts.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <utility>
#include <vector>

namespace {

// The table is split into parts by the texts' hashes, each with its own lock, so that threads reading a
// library at once seldom wait for each other. A part keeps its texts in blocks that never move, found
// without a lock; a text's number tells its part and its place there.
constexpr int kPartBits = 4;
constexpr quint32 kParts = 1u << kPartBits;
constexpr int kPlaceBits = 22; // texts per part: about four million
constexpr int kBlockBits = 10;
constexpr quint32 kBlockSize = 1u << kBlockBits;
constexpr quint32 kBlocks = 1u << (kPlaceBits - kBlockBits);
// Hashes are taken with one seed for the whole run, so that a part's lookup can be laid out again.
constexpr size_t kSeed = 0x9e3779b9u;
// The characters of a part's texts are copied one after another into blocks of this many (PackedTexts). A
// text thus costs its characters, not a block of memory of its own, and the table's texts, which stay to the
// end, never lie among the small blocks of a library being read: once that library is let go of, its pages
// are wholly free and go back to the system.
constexpr qsizetype kCharsPerBlock = 16 * 1024;

struct Part {
    QMutex mutex;
    std::atomic<QString *> blocks[kBlocks] = {};
    quint32 count = 0;
    // The copies of its texts, their characters packed; the part never lets go of them.
    PackedTexts characters{kCharsPerBlock};
    // Open addressing: each entry of the lookup holds a text's place plus 1, or 0 when free; at most half of
    // them are used.
    std::vector<quint32> lookup;
};

Part *parts()
{
    // Never destroyed: texts may be read until the very end of the run.
    static Part *const table = new Part[kParts];
    return table;
}

const QString kEmpty;

QString &textAt(Part &part, quint32 place)
{
    return part.blocks[place >> kBlockBits].load(std::memory_order_acquire)[place & (kBlockSize - 1)];
}

// Lays the part's lookup out again, twice as many.
void grow(Part &part)
{
    std::vector<quint32> lookup(qMax<size_t>(64, part.lookup.size() * 2), 0);
    const size_t mask = lookup.size() - 1;
    for (quint32 place = 0; place < part.count; ++place) {
        size_t slot = (qHash(textAt(part, place), kSeed) >> kPartBits) & mask;
        while (lookup[slot] != 0)
            slot = (slot + 1) & mask;
        lookup[slot] = place + 1;
    }
    part.lookup = std::move(lookup);
}

} // namespace

quint32 SharedText::numberOf(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const size_t hash = qHash(text, kSeed);
    const quint32 partNumber = quint32(hash) & (kParts - 1);
    Part &part = parts()[partNumber];
    const QMutexLocker lock(&part.mutex);
    if (2 * (size_t(part.count) + 1) > part.lookup.size())
        grow(part);
    const size_t mask = part.lookup.size() - 1;
    size_t slot = (hash >> kPartBits) & mask;
    for (; part.lookup[slot] != 0; slot = (slot + 1) & mask) {
        const quint32 place = part.lookup[slot] - 1;
        if (textAt(part, place) == text)
            return (partNumber << kPlaceBits | place) + 1;
    }
    const quint32 place = part.count;
    if (place >> kPlaceBits)
        qFatal("More distinct song texts than the program can hold");
    std::atomic<QString *> &block = part.blocks[place >> kBlockBits];
    if (!block.load(std::memory_order_relaxed))
        block.store(new QString[kBlockSize], std::memory_order_release);
    textAt(part, place) = part.characters.add(text);
    ++part.count;
    part.lookup[slot] = place + 1;
    return (partNumber << kPlaceBits | place) + 1;
}

const QString &SharedText::text() const
{
    if (m_number == 0)
        return kEmpty;
    const quint32 index = m_number - 1;
    return textAt(parts()[index >> kPlaceBits], index & ((1u << kPlaceBits) - 1));
}
