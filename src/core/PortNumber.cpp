/*
 * Reads a port number typed by the user one digit at a time, and gives the message shown when the
 * text is not a port.
 */
#include "core/PortNumber.h"

namespace PortNumber {

std::optional<quint16> parse(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Stopping as soon as the value passes 65535 keeps it from overflowing on a long run of
        // digits: "700000" stops at its fifth digit.
        if (value > 65535)
            return std::nullopt;
    }
    if (negative || value < 1)
        return std::nullopt;
    return static_cast<quint16>(value);
}

QString rangeMessage()
{
    return QStringLiteral("The port must be a number from 1 to 65535.");
}

} // namespace PortNumber
