#pragma once

#include <QCollatorSortKey>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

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

// A long duration for summaries: below an hour the whole minutes followed by `suffix` ("42m", "42min"),
// from an hour on "<hours>h <minutes>m" whatever the suffix. Seconds are cut, never rounded; a
// non-finite or negative number of seconds reads as 0.
QString durationLarge(double seconds, const QString &suffix);
// A long duration as album and artist figures show it: "59 min" below an hour, "1h 2min" from an hour
// on. Seconds are cut; a non-finite, negative or absurdly large number of seconds reads as "0 min".
QString hoursMinutes(double seconds);

// How browser rows, search rows and the tab bar count albums and tracks: "<n> albums · <m> tracks".
QString albumsAndTracks(qint64 albums, qint64 tracks);
// The same line with another text after the album count: "<n> albums · <rest>".
QString albumsAnd(qint64 albums, const QString &rest);

// How long ago `then` was, seen from `now`, in a short phrase: "now" under a minute (and for a time in
// the future), then "5 min. ago", "3 hr. ago", "2 days ago", "3 wk. ago", "4 mo. ago", "2 yr. ago",
// each unit counted in whole units (a month is 30 days, a year 365).
QString relativeTime(const QDateTime &then, const QDateTime &now);

// A decimal integer as MPD and the stores write numbers: an optional leading "+" or "-", then digits and
// nothing else. None for anything else, including a number outside the 64-bit range.
std::optional<qint64> toInt64(QStringView text);
// A decimal number written as the whole text: an optional sign, digits with an optional fraction (or a
// fraction alone, ".5") and an optional exponent; no white space. None for anything else, including
// values too large to be finite ("1e999").
std::optional<double> toFiniteDouble(QStringView text);
// Trims white space from both ends: space characters of every kind (Unicode category Zs) and tabs.
// Line breaks are not white space here.
QString trimmedSpaces(const QString &text);
// The pieces of a text between its slashes, each trimmed as trimmedSpaces does; pieces left empty are
// dropped ("Rock / Pop" -> "Rock", "Pop"). The form in which a genre tag names several genres.
QStringList slashSeparated(const QString &text);

// Each text once, in code-point order of their canonical composed forms. Canonically equivalent texts
// count as one text (the first of them is kept, as it was given).
QStringList distinctInCodePointOrder(const QStringList &texts);

// Removes trailing parenthesised groups, with the white space around each, for as long as the text ends
// with one; then trailing bracketed groups the same way. Parentheses are not looked at again after the
// brackets, so "Song (Live) [2011]" keeps "(Live)" while "Song [Live] (2011)" loses both. Case-sensitive.
QString removeTrailingGroups(const QString &text);

// Removes one trailing remaster suffix: a dash with optional white space around it, a word beginning with
// "remaster" in any case, and the rest of the text ("Song - Remastered 2011" -> "Song").
QString removeRemasterSuffix(const QString &text);

// A name written as a title: split at spaces into words (runs of spaces give no empty words), each word's
// first character (grapheme) upper-cased and the rest kept, joined again with single spaces. A word of at
// most two characters already in capitals (an abbreviation: "UK", "DJ", "80") stays as it is:
// "uk garage" -> "Uk Garage", "hip-hop" -> "Hip-hop".
QString titleCased(const QString &name);

// An album title reduced for a web search: straight and curly double quotation marks and guillemets
// trimmed from both ends, a leading four-digit year with the white space after it removed once, then
// trailing groups removed as removeTrailingGroups does ("1999 "Night Songs" (Deluxe)" -> "Night Songs").
// Not trimmed of white space: each search adds its own steps before that.
QString titleForSearch(const QString &title);

// The key under which two album titles name the same album (other editions): trailing groups removed,
// then lower-cased, trimmed of spaces and tabs and diacritic-folded.
QString albumTitleKey(const QString &title);

// The key under which two track titles name the same song (other versions): trailing groups removed, then
// one remaster suffix, then lower-cased, trimmed of spaces and tabs and diacritic-folded
// ("Song (Live) [Remastered]" -> "song (live)", "Song - Remastered 2011" -> "song").
QString trackTitleKey(const QString &title);

// The sort key of a text in title order (the locale's case-insensitive order), for sorting many items
// without comparing them through the collator again and again.
QCollatorSortKey titleSortKey(const QString &text);

// Sorts items in title order given the title sort key of each (keys[i] for items[i]). Items whose titles
// compare equal are ordered by tieLess, so the result does not depend on the order in which the items came.
template <typename T, typename TieLess>
void sortByTitleKeys(QList<T> &items, const std::vector<QCollatorSortKey> &keys, TieLess tieLess)
{
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c < 0 : tieLess(items[a], items[b]);
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (const qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

// Sorts items by titleOf(item) in title order, as sortByTitleKeys.
template <typename T, typename TitleOf, typename TieLess>
void sortInTitleOrder(QList<T> &items, TitleOf titleOf, TieLess tieLess)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const T &item : items)
        keys.push_back(titleSortKey(titleOf(item)));
    sortByTitleKeys(items, keys, tieLess);
}

} // namespace Text
