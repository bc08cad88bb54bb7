#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The one text module: every comparison, folding and formatting of user-visible text goes through here,
// so that album grouping, search, version keys and sorting agree with each other.
namespace Text {

// Unicode default lower-casing.
QString lower(const QString &text);

// Removes diacritics (canonical decomposition, combining marks dropped, recomposed to NFC):
// "Björk" -> "Bjork", "Héllo" -> "Hello". Case is kept.
QString foldDiacritics(const QString &text);

// Lower-cased and diacritic-folded: the form used to match titles and names.
QString foldKey(const QString &text);

// Canonical composition (normalization form C).
QString nfc(const QString &text);

// True when a sorts before b by Unicode code point (not by UTF-16 unit).
bool codePointLess(const QString &a, const QString &b);

// Locale-aware, case-insensitive three-way comparison (<0, 0, >0), as a listener expects names sorted.
int localizedCaseInsensitiveCompare(const QString &a, const QString &b);
bool localizedCaseInsensitiveLess(const QString &a, const QString &b);

// Minutes and seconds, "%d:%02d"; a non-finite or negative number of seconds reads as "0:00".
QString durationText(double seconds);

// A decimal integer as MPD and the stores write numbers: an optional leading "+" or "-", then digits and
// nothing else. None for anything else, including a number outside the 64-bit range.
std::optional<qint64> toInt64(QStringView text);

} // namespace Text
