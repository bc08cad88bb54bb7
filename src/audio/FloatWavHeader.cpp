/*
 * Reads the opening bytes of a RIFF/WAVE stream incrementally. Whenever the prefix is too short to
 * decide, it returns Incomplete, so the caller can retry once more bytes have arrived. read()
 * walks the chunks and records where the samples begin. readFormat() checks the "fmt " contents
 * and fills in the rate and channels.
 */
#include "audio/FloatWavHeader.h"

#include <QtEndian>

#include <climits>

namespace {

constexpr quint16 kFloatTag = 3;
constexpr quint16 kExtensibleTag = 0xFFFE;

quint16 u16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 u32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// The format chunk's contents describe 32-bit floats; fills in the rate and channels.
bool readFormat(QByteArrayView format, FloatWavHeader *header)
{
    // Offsets: tag 0, channels 2, rate 4, bits per sample 14.
    if (format.size() < 16)
        return false;
    const quint16 tag = u16(format, 0);
    // For the extensible tag, the sub-format starts at offset 24, and its first two bytes hold the
    // format tag.
    const bool isFloat =
        tag == kFloatTag || (tag == kExtensibleTag && format.size() >= 26 && u16(format, 24) == kFloatTag);
    const quint16 channels = u16(format, 2);
    const quint32 rate = u32(format, 4);
    // Rates above INT_MAX are refused so that the rate fits the int field.
    if (!isFloat || u16(format, 14) != 32 || channels == 0 || rate == 0 || rate > quint32(INT_MAX))
        return false;
    header->channels = channels;
    header->sampleRate = int(rate);
    return true;
}

} // namespace

FloatWavHeader::Reading FloatWavHeader::read(QByteArrayView head, FloatWavHeader *header)
{
    // Only the bytes present are compared, so "RI" may still be a valid start, while "RX" is
    // already Invalid.
    const qsizetype known = qMin<qsizetype>(head.size(), 4);
    if (head.first(known) != QByteArrayView("RIFF").first(known))
        return Reading::Invalid;
    if (head.size() < 12)
        return Reading::Incomplete;
    if (head.sliced(8, 4) != "WAVE")
        return Reading::Invalid;
    bool formatSeen = false;
    qsizetype at = 12;
    for (;;) {
        if (head.size() < at + 8)
            return Reading::Incomplete;
        const QByteArrayView id = head.sliced(at, 4);
        // Read for every chunk, but not used for "data", whose size ffmpeg leaves as a
        // placeholder.
        const qsizetype size = u32(head, at + 4);
        at += 8;
        if (id == "data") {
            if (!formatSeen)
                return Reading::Invalid;
            // For a minimal header this is 12 + (8 + 16) + 8 = 44.
            header->dataOffset = at;
            return Reading::Complete;
        }
        if (head.size() < at + size)
            return Reading::Incomplete;
        if (id == "fmt ") {
            if (!readFormat(head.sliced(at, size), header))
                return Reading::Invalid;
            formatSeen = true;
        }
        // The pad byte is skipped: a 25-byte chunk advances 26.
        at += size + (size & 1);
    }
}
