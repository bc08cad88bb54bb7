/*
 * Cleans and inspects album text with fixed regular expressions and plain substring tests. Every
 * pattern is a thread_local static, compiled once per thread and then reused without locking. The
 * cleaning functions pass the text through removeFirst in a fixed order, and each step works on
 * what the earlier ones left. extractCatalog takes a candidate from a pattern and lets
 * isRejectedCandidate veto it, and both title cleaners share versionTail.
 */
#include "core/AlbumTextKeys.h"

#include "core/Text.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace AlbumTextKeys {

namespace {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto kUnicodeIgnoringCase =
    QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption;

// Deletes the first match of pattern, if any.
QString removeFirst(QString text, const QRegularExpression &pattern)
{
    // Only the leftmost match goes, so a pattern ending in .*$ cuts a whole tail in one step.
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    return text;
}

// The test is case-sensitive, so callers lower- or upper-case the text to suit the literal parts.
bool containsAny(const QString &text, std::initializer_list<QLatin1String> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](QLatin1String part) { return text.contains(part); });
}

// A parenthesised candidate that names a version, an edition or a disc of the album rather than its
// catalogue number.
bool isRejectedCandidate(const QString &candidate, Variant variant)
{
    // An ordinary word with a disc, volume or part number, or a mix with its year.
    static thread_local const QRegularExpression ordinaryWord(
        QStringLiteral("^(disc|disk|cd|vol|volume|part|pt|side|book|act)\\.?[\\s-]\\d{1,2}\\s*$"
                       "|^(mono|stereo)[\\s-]\\d{4}\\s*$"),
        kUnicodeIgnoringCase);
    // The substring tests read the lowered text, so "Remastered" is caught; the pattern below is
    // case-insensitive itself and reads the candidate as given.
    const QString lowered = Text::lower(candidate);
    if (containsAny(lowered, {QLatin1String("remaster"), QLatin1String("deluxe"), QLatin1String("live"),
                              QLatin1String("edition")}))
        return true;
    // Only the panel vetoes "bonus" or "disc" anywhere in the candidate: "(DISC1)" has no
    // separator for the ordinary-word pattern, so the album page returns "DISC1" while the panel
    // returns none.
    if (variant == Variant::InfoPanel &&
        containsAny(lowered, {QLatin1String("bonus"), QLatin1String("disc")}))
        return true;
    return ordinaryWord.match(candidate).hasMatch();
}

// A dash and a remaster, deluxe or bonus remark, with everything after it ("Aja - Remastered 2019").
const QRegularExpression &versionTail()
{
    // Matches from the first dash that leads to one of the words, so removing it turns "Aja - Live
    // - Deluxe" into "Aja - Live".
    static thread_local const QRegularExpression pattern(
        QStringLiteral("\\s*-\\s*(remaster|deluxe|bonus).*$"), kUnicodeIgnoringCase);
    return pattern;
}

} // namespace

QString cleanLabel(const QString &label)
{
    static thread_local const QRegularExpression phonogram(QStringLiteral("^\\(P\\)\\s*"), kUnicode);
    static thread_local const QRegularExpression copyright(QStringLiteral("^\\(C\\)\\s*"), kUnicode);
    static thread_local const QRegularExpression sign(QString::fromUtf8("^[\u2117\u00A9]\\s*"), kUnicode);
    return Text::trimmedSpaces(removeFirst(removeFirst(removeFirst(label, phonogram), copyright), sign));
}

std::optional<QString> extractCatalog(const QString &title, Variant variant)
{
    static thread_local const QRegularExpression lettersFirst(
        QStringLiteral("\\(([A-Z]{2,}[\\s-]?\\d[\\w\\s-]*)\\)"), kUnicodeIgnoringCase);
    static thread_local const QRegularExpression digitsFirst(
        QStringLiteral("\\((\\d+[\\s-][A-Z][\\w\\s-]*)\\)"), kUnicodeIgnoringCase);
    if (!title.contains(QLatin1Char('(')))
        return std::nullopt;
    // Each form looks at its first parenthesised match only: in "X (Disc 2) (SRCS 971)" the
    // letters form sees "Disc 2", which is rejected, the digits form matches nothing, and the
    // result is none.
    for (const QRegularExpression *pattern : {&lettersFirst, &digitsFirst}) {
        const QRegularExpressionMatch match = pattern->match(title);
        if (!match.hasMatch())
            continue;
        QString candidate = match.captured(1);
        if (!isRejectedCandidate(candidate, variant))
            return candidate;
    }
    return std::nullopt;
}

QString normalizeForMatch(const QString &title)
{
    return Text::albumTitleKey(title);
}

QString cleanTitleForSearch(const QString &title, Variant variant)
{
    static thread_local const QRegularExpression discType(
        QStringLiteral("\\s+(SHM-CD|SHM-SACD|HDCD|MQA-CD|XRCD|K2HD|HQCD|Blu-spec CD|UHQCD).*$"),
        kUnicodeIgnoringCase);
    // The panel list adds "PT-SHM"; both lists need white space before the disc type, so a title
    // that starts with one keeps it.
    static thread_local const QRegularExpression panelDiscType(
        QStringLiteral("\\s+(PT-SHM|SHM-CD|SHM-SACD|HDCD|MQA-CD|XRCD|K2HD|HQCD|Blu-spec CD|UHQCD).*$"),
        kUnicodeIgnoringCase);
    static thread_local const QRegularExpression editionTail(
        QStringLiteral("\\s+(Legacy|Anniversary|Collector|Limited|Special)\\s+(Collection|Edition).*$"),
        kUnicodeIgnoringCase);
    static thread_local const QRegularExpression discTail(QStringLiteral("\\s*-\\s*(CD|Disc)\\s.*$"),
                                                          kUnicodeIgnoringCase);
    static thread_local const QRegularExpression trailingYear(QStringLiteral("\\s+\\d{4}\\s*$"), kUnicode);

    QString result = Text::titleForSearch(title);
    result = removeFirst(std::move(result), variant == Variant::InfoPanel ? panelDiscType : discType);
    result = removeFirst(std::move(result), editionTail);
    result = removeFirst(std::move(result), versionTail());
    // Order matters: if the earlier steps leave "Blue 1971 - Disc 2", the disc tail leaves "Blue
    // 1971" and only then does the year step leave "Blue".
    result = removeFirst(std::move(result), discTail);
    result = removeFirst(std::move(result), trailingYear);
    return Text::trimmedSpaces(result);
}

QString cleanTitleForEditionSearch(const QString &title)
{
    return Text::trimmedSpaces(removeFirst(Text::titleForSearch(title), versionTail()));
}

EditionHints detectHints(const QString &title, const QString &format, Variant variant)
{
    // "lp" as a word of its own: "Kind of Blue LP", "(LP)", but not "Help!" or "Alpha".
    static thread_local const QRegularExpression lpWord(QStringLiteral("\\blp\\b"), kUnicodeIgnoringCase);
    const QString sacd = QStringLiteral("sacd");
    const QString japan = QStringLiteral("JP");
    const QString t = Text::lower(title);
    // The format rule comes first, so a DSD album page gives sacd and JP whatever its title says.
    if (variant == Variant::AlbumPage) {
        const QString f = format.toUpper();
        if (containsAny(f, {QLatin1String("DSF"), QLatin1String("DFF"), QLatin1String("DSD")}))
            return {sacd, japan};
    }
    // "shm-sacd" is tested before plain "sacd", which it also contains, so it keeps its JP
    // country.
    if (containsAny(t, {QLatin1String("shm-sacd"), QLatin1String("shm sacd")}))
        return {sacd, japan};
    if (containsAny(t, {QLatin1String("shm-cd"), QLatin1String("shm cd"), QLatin1String("uhqcd"),
                        QLatin1String("blu-spec"), QLatin1String("hqcd")}))
        return {QStringLiteral("cd"), japan};
    if (t.contains(sacd))
        return {sacd, std::nullopt};
    if (containsAny(t, {QLatin1String("xrcd"), QLatin1String("k2hd")}))
        return {std::nullopt, japan};
    // "Blue (LP)" gives Vinyl in the panel through the word boundaries, but not on the album page,
    // where "(" rather than a space stands before "lp".
    const bool lp =
        variant == Variant::AlbumPage ? t.contains(QLatin1String(" lp")) : lpWord.match(t).hasMatch();
    if (lp || t.contains(QLatin1String("vinyl")))
        return {QStringLiteral("Vinyl"), std::nullopt};
    return {};
}

} // namespace AlbumTextKeys
