#pragma once

#include <QString>

#include <optional>

// The one rule for a TCP port typed by the user (the MPD port of the setup wizard and the settings):
// an optional "+" or "-" sign followed by decimal digits only, no spaces, whose value lies within 1 to
// 65535. "+6601" reads 6601; "", "0", "70000", "-1", " 6600" and "abc" are not ports.
namespace PortNumber {

// The port the text names, or none.
std::optional<quint16> parse(const QString &text);

// What the user reads when a text is not a port: "The port must be a number from 1 to 65535."
QString rangeMessage();

} // namespace PortNumber
