/*
 * Reads MusicBrainz-form ids into 16 bytes and rebuilds their text on each read; readDigits serves
 * QString and UTF-8 views alike through codeUnit, and any text it rejects is kept whole.
 */
#include "core/MusicBrainzId.h"

namespace {

constexpr qsizetype kLength = 36;

bool isDash(qsizetype at)
{
    // Where the groups of 8, 4, 4, 4 and 12 digits end.
    return at == 8 || at == 13 || at == 18 || at == 23;
}

// The value of a lower-case hexadecimal digit, or -1.
int digitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

char16_t codeUnit(QChar c)
{
    return c.unicode();
}

char16_t codeUnit(char c)
{
    return uchar(c);
}

} // namespace

template <typename View> bool MusicBrainzId::readDigits(View text)
{
    if (text.size() != kLength)
        return false;
    std::array<quint8, 16> bytes{};
    for (qsizetype at = 0, digit = 0; at < kLength; ++at) {
        const char16_t c = codeUnit(text[at]);
        if (isDash(at)) {
            if (c != u'-')
                return false;
            continue;
        }
        const int value = digitValue(c);
        if (value < 0)
            return false;
        // Even digits fill a byte's high half and odd ones its low half: "3f" as digits 0 and 1
        // gives byte 0 the value 0x3f.
        bytes[size_t(digit / 2)] |= quint8(digit % 2 ? value : value << 4);
        ++digit;
    }
    // Stored only on success, so a rejected text leaves m_bytes as constructed.
    m_bytes = bytes;
    return true;
}

MusicBrainzId::MusicBrainzId(QStringView text)
{
    // A valid id whose bytes isBytes() does not accept is kept as text as well.
    if (!readDigits(text) || !isBytes())
        m_text = SharedText(text);
}

MusicBrainzId::MusicBrainzId(QByteArrayView utf8)
{
    if (!readDigits(utf8) || !isBytes())
        m_text = SharedText(QString::fromUtf8(utf8));
}

QString MusicBrainzId::text() const
{
    if (!isBytes())
        return m_text.text();
    static constexpr char kDigits[] = "0123456789abcdef";
    QString text(kLength, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype at = 0, digit = 0; at < kLength; ++at) {
        if (isDash(at)) {
            out[at] = u'-';
            continue;
        }
        const quint8 byte = m_bytes[size_t(digit / 2)];
        // Reverses readDigits: a byte's high half gives the even digit and its low half the odd
        // one.
        out[at] = QLatin1Char(kDigits[digit % 2 ? byte & 0xf : byte >> 4]);
        ++digit;
    }
    return text;
}
