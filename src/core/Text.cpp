/*
 * Implements the Text functions over QString: Unicode folding and normalisation, code-point and
 * locale-aware comparison, duration and count formatting, strict number parsing, trimming and
 * splitting, and the cleaning steps behind title keys. The matching keys are built by chaining
 * these steps: trailing groups removed, then a remaster suffix for track titles only, then
 * lower-casing, trimming and diacritic folding. The compare, less and sort-key functions all go
 * through one case-insensitive QCollator per thread, so they agree on order. Each regular
 * expression is compiled once per thread and kept for later calls.
 */
#include "core/Text.h"

#include <QCollator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Text {

QString lower(const QString &text)
{
    return text.toLower();
}

QString foldDiacritics(const QString &text)
{
    // Plain ASCII has no marks to drop and is its own normal form; most names and titles are.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    // Decomposition splits a precomposed letter into its base and combining marks ("é" becomes "e"
    // plus U+0301), so dropping the marks leaves the base; spacing marks (category Mc) are kept.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    // Recomposing joins whatever base-and-mark sequences remain, so the result is in the same form
    // nfc() gives.
    return out.normalized(QString::NormalizationForm_C);
}

QString foldKey(const QString &text)
{
    return foldDiacritics(lower(text));
}

QString nfc(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool codePointLess(const QString &a, const QString &b)
{
    // UTF-16 order differs from code-point order only for surrogates against U+E000..U+FFFF.
    auto ia = a.cbegin();
    auto ib = b.cbegin();
    while (ia != a.cend() && ib != b.cend()) {
        char32_t ca = ia->unicode();
        char32_t cb = ib->unicode();
        // A valid surrogate pair is read as one code point, and the iterator steps over its first
        // half here; a lone surrogate compares as its own unit. U+1F600 is D83D DE00 in UTF-16,
        // which sorts before U+E000 by units but after it as 0x1F600.
        if (ia->isHighSurrogate() && ia + 1 != a.cend() && (ia + 1)->isLowSurrogate()) {
            ca = QChar::surrogateToUcs4(*ia, *(ia + 1));
            ++ia;
        }
        if (ib->isHighSurrogate() && ib + 1 != b.cend() && (ib + 1)->isLowSurrogate()) {
            cb = QChar::surrogateToUcs4(*ib, *(ib + 1));
            ++ib;
        }
        if (ca != cb)
            return ca < cb;
        ++ia;
        ++ib;
    }
    // Reached when one text ran out: a is less only when it is a proper prefix of b, so equal
    // texts give false.
    return ia == a.cend() && ib != b.cend();
}

static QCollator &collator()
{
    // QCollator is not thread-safe; each thread keeps its own.
    static thread_local QCollator c = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        // Digits compare as characters, not as numbers: "10" sorts before "9".
        made.setNumericMode(false);
        return made;
    }();
    return c;
}

int localizedCaseInsensitiveCompare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

bool localizedCaseInsensitiveLess(const QString &a, const QString &b)
{
    return collator().compare(a, b) < 0;
}

QString durationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Capping at int's maximum keeps the conversion below defined; the fraction is cut, so 125.9
    // gives 125 and "2:05". Minutes are not wrapped into hours: 3600 gives "60:00".
    const double capped = std::min(seconds, double(std::numeric_limits<int>::max()));
    const int total = int(capped);
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

namespace {

qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return 0;
    // Capped at half the qint64 maximum because that maximum, as a double, rounds up past the
    // range and would overflow the conversion.
    return qint64(std::min(seconds, double(std::numeric_limits<qint64>::max() / 2)));
}

} // namespace

QString durationLarge(double seconds, const QString &suffix)
{
    const qint64 whole = wholeSeconds(seconds);
    // The minutes within the current hour: 3725 seconds leaves 125 past the hour, so 2 minutes,
    // and the result is "1h 2m".
    const qint64 minutes = (whole % 3600) / 60;
    if (whole < 3600)
        return QString::number(minutes) + suffix;
    return QStringLiteral("%1h %2m").arg(whole / 3600).arg(minutes);
}

QString hoursMinutes(double seconds)
{
    // A sum that no whole number of seconds can hold (a corrupt duration) counts as nothing.
    const qint64 whole = seconds < 9.2e18 ? wholeSeconds(seconds) : 0;
    const qint64 minutes = (whole % 3600) / 60;
    if (whole < 3600)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1h %2min").arg(whole / 3600).arg(minutes);
}

QString albumsAndTracks(qint64 albums, qint64 tracks)
{
    return albumsAnd(albums, QStringLiteral("%1 tracks").arg(tracks));
}

QString albumsAnd(qint64 albums, const QString &rest)
{
    return QStringLiteral("%1 albums \u00b7 ").arg(albums) + rest;
}

QString relativeTime(const QDateTime &then, const QDateTime &now)
{
    // Negative when `then` lies after `now`; every count is then below 1 and the phrase is "now".
    const qint64 seconds = then.secsTo(now);
    struct Unit {
        qint64 seconds;
        const char *singular;
        const char *plural;
    };
    // Largest first; the first unit that fits at least once names the phrase.
    static constexpr Unit units[] = {
        {365 * 86400, "%1 yr. ago", "%1 yr. ago"}, {30 * 86400, "%1 mo. ago", "%1 mo. ago"},
        {7 * 86400, "%1 wk. ago", "%1 wk. ago"},   {86400, "%1 day ago", "%1 days ago"},
        {3600, "%1 hr. ago", "%1 hr. ago"},        {60, "%1 min. ago", "%1 min. ago"},
    };
    for (const Unit &unit : units) {
        // The division cuts: 2 days and 23 hours is 255600 seconds, 2 whole days, so "2 days ago".
        const qint64 count = seconds / unit.seconds;
        if (count >= 1)
            return QString::fromLatin1(count == 1 ? unit.singular : unit.plural).arg(count);
    }
    return QStringLiteral("now");
}

std::optional<double> toFiniteDouble(QStringView text)
{
    static thread_local const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // An exponent past double's range converts to infinity ("1e999") and is refused.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> toInt64(QStringView text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    qint64 value = 0;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Checks that value * 10 - digit stays at or above the minimum, before computing it; the
        // division truncates toward zero. With value -922337203685477580, digit 8 gives exactly
        // the minimum, while digit 9 is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    // The minimum has no positive counterpart, so "9223372036854775808" without a minus sign is
    // refused.
    if (!negative && value == lowest)
        return std::nullopt;
    return negative ? value : -value;
}

static bool isSpaceOrTab(QChar c)
{
    // Zs covers the ordinary space, the no-break space and the ideographic space; a tab is a
    // control character and needs its own test.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    // Nothing to trim: the argument is returned as given.
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

QStringList slashSeparated(const QString &text)
{
    QStringList pieces;
    // Empty parts between adjacent slashes are skipped by the split, and parts of only spaces by
    // the check below: "Rock / / Pop" gives "Rock", "Pop".
    for (const QString &piece : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString trimmed = trimmedSpaces(piece);
        if (!trimmed.isEmpty())
            pieces.append(std::move(trimmed));
    }
    return pieces;
}

QStringList distinctInCodePointOrder(const QStringList &texts)
{
    std::vector<std::pair<QString, qsizetype>> composed; // (composed form, index of the text)
    composed.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        composed.emplace_back(nfc(texts[i]), i);
    std::stable_sort(composed.begin(), composed.end(),
                     [](const auto &a, const auto &b) { return codePointLess(a.first, b.first); });
    QStringList distinct;
    distinct.reserve(texts.size());
    for (size_t i = 0; i < composed.size(); ++i) {
        // Equivalent texts are adjacent after sorting; only the first of each run is kept.
        if (i == 0 || composed[i].first != composed[i - 1].first)
            distinct.append(texts[composed[i].second]);
    }
    return distinct;
}

// Removes the leftmost match of pattern for as long as there is one.
static QString removeWhileMatching(QString text, const QRegularExpression &pattern)
{
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            return text;
        // Matching starts again from the text's start after each removal: "Song (A) (B)" loses "
        // (B)" first, then " (A)".
        text.remove(match.capturedStart(), match.capturedLength());
    }
}

// The text ends with close, possibly followed by white space: the only texts a trailing group can match.
static bool endsWithGroup(const QString &text, QChar close)
{
    qsizetype end = text.size();
    // isSpace also counts line breaks here, as the patterns' "\s" does.
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return end > 0 && text.at(end - 1) == close;
}

QString removeTrailingGroups(const QString &text)
{
    // Each thread keeps its own compiled patterns.
    static thread_local const QRegularExpression parenthesised(
        QStringLiteral("\\s*\\([^)]*\\)\\s*$"), QRegularExpression::UseUnicodePropertiesOption);
    static thread_local const QRegularExpression bracketed(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"),
                                                           QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    // The cheap check skips the regular expression for the many titles that end without a group.
    if (endsWithGroup(result, QLatin1Char(')')))
        result = removeWhileMatching(result, parenthesised);
    if (endsWithGroup(result, QLatin1Char(']')))
        result = removeWhileMatching(result, bracketed);
    return result;
}

QString removeRemasterSuffix(const QString &text)
{
    static thread_local const QRegularExpression suffix(QStringLiteral("\\s*-\\s*remaster.*$"),
                                                        QRegularExpression::UseUnicodePropertiesOption |
                                                            QRegularExpression::CaseInsensitiveOption);
    // A text without "remaster" in any case cannot match, so the pattern is run only on the few
    // that have it.
    if (!text.contains(QLatin1String("remaster"), Qt::CaseInsensitive))
        return text;
    const QRegularExpressionMatch match = suffix.match(text);
    if (!match.hasMatch())
        return text;
    QString result = text;
    result.remove(match.capturedStart(), match.capturedLength());
    return result;
}

// A word with its first grapheme upper-cased; an abbreviation of at most two capitals stays as it is.
static QString capitalized(const QString &word)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    // The second boundary is measured only when a first grapheme does not already end the word.
    // "DJ" has two graphemes and equals its upper-case form, so it stays; "dj" gives "Dj".
    const qsizetype firstEnd = graphemes.toNextBoundary();
    const qsizetype secondEnd = firstEnd == word.size() ? firstEnd : graphemes.toNextBoundary();
    if (secondEnd == word.size() && word == word.toUpper())
        return word;
    return word.left(firstEnd).toUpper() + word.mid(firstEnd);
}

QString titleCased(const QString &name)
{
    // Only plain spaces split words; a tab stays inside its word.
    QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words)
        word = capitalized(word);
    return words.join(QLatin1Char(' '));
}

QString titleForSearch(const QString &title)
{
    static const QString quotes = QString::fromUtf8("\"\u201C\u201D\u00AB\u00BB");
    // A year is removed only when white space follows its four digits: "1999" alone or "1999:"
    // stays.
    static thread_local const QRegularExpression leadingYear(QStringLiteral("^\\d{4}\\s+"),
                                                             QRegularExpression::UseUnicodePropertiesOption);
    qsizetype begin = 0;
    qsizetype end = title.size();
    while (begin < end && quotes.contains(title.at(begin)))
        ++begin;
    while (end > begin && quotes.contains(title.at(end - 1)))
        --end;
    QString result = title.mid(begin, end - begin);
    const QRegularExpressionMatch year = leadingYear.match(result);
    if (year.hasMatch())
        result.remove(year.capturedStart(), year.capturedLength());
    return removeTrailingGroups(result);
}

QString albumTitleKey(const QString &title)
{
    // Groups are removed first, while case and spacing are as given: "Björk (Deluxe) " gives
    // "Björk", then "björk", then "bjork".
    return foldDiacritics(trimmedSpaces(lower(removeTrailingGroups(title))));
}

QString trackTitleKey(const QString &title)
{
    // "Héllo - Remaster (Mono)" loses " (Mono)", then " - Remaster", and reads "hello".
    return foldDiacritics(trimmedSpaces(lower(removeRemasterSuffix(removeTrailingGroups(title)))));
}

QCollatorSortKey titleSortKey(const QString &text)
{
    // In the C locale the collator compares the texts themselves, ignoring case, but its sort keys are the
    // plain texts; case-folding them first keeps the keys in the collator's order.
    const QCollator &c = collator();
    if (c.locale().language() == QLocale::C)
        return c.sortKey(text.toCaseFolded());
    return c.sortKey(text);
}

} // namespace Text
