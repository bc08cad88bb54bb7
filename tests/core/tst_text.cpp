/*
 * Tests the text helpers used for sorting, matching and display, and the hash that turns text into
 * cache keys. Each helper is a free function checked against a data table of inputs and expected
 * outputs, so the rows fix exact edge behaviour: empty, signed, out-of-range and non-ASCII input,
 * Unicode normalisation and ordering by code point rather than by UTF-16 unit. The relative-time
 * check uses a fixed clock so its rows don't depend on when the tests run.
 */
#include "core/CacheKey.h"
#include "core/Text.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <limits>
#include <optional>

// Needed so the optional number columns can be used with QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)

class TextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cacheKeyIsLowerHexDjb2_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("key");
        // djb2 starts at 5381, which is 1505 in hex, so an empty input gives the start value
        // unchanged.
        QTest::newRow("empty is the start value") << ""
                                                  << "1505";
        // One step of h × 33 + byte: 5381 × 33 + 97 = 177670, which is 2b606 in hex.
        QTest::newRow("one letter") << "a"
                                    << "2b606";
        // "é" is the two UTF-8 bytes 0xC3, 0xA9: (5381 × 33 + 195) × 33 + 169 = 5866513 = 598411
        // hex. Hashing its single UTF-16 unit 0xE9 would give 2b68e instead.
        QTest::newRow("hashes UTF-8 bytes, not UTF-16 units") << QString::fromUtf8("é") << "598411";
        // Forty steps overflow 64 bits; the expected key depends on the value wrapping modulo
        // 2^64.
        QTest::newRow("wraps at 64 bits") << QString(40, QLatin1Char('z')) << "22e8e87225b86815";
    }
    void cacheKeyIsLowerHexDjb2()
    {
        QFETCH(QString, input);
        QFETCH(QString, key);
        QCOMPARE(CacheKey::hash(input), key);
    }

    void foldKeyLowersAndDropsDiacritics_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accents") << QString::fromUtf8("Björk Héllo") << "bjork hello";
        // A combining acute accent after a plain "e" is dropped just like a precomposed accent.
        QTest::newRow("decomposed input") << QString::fromUtf8("Cafe\u0301") << "cafe";
        QTest::newRow("non-latin kept") << QString::fromUtf8("Ямщик") << QString::fromUtf8("ямщик");
        // Spaces are neither trimmed nor collapsed; only case and diacritics change.
        QTest::newRow("spaces kept") << "  A  B "
                                     << "  a  b ";
    }
    void foldKeyLowersAndDropsDiacritics()
    {
        QFETCH(QString, input);
        QFETCH(QString, folded);
        QCOMPARE(Text::foldKey(input), folded);
    }

    void nfcComposes() { QCOMPARE(Text::nfc(QString::fromUtf8("e\u0301")), QString::fromUtf8("\u00e9")); }

    void codePointOrderIsNotUtf16Order()
    {
        // In UTF-16 this starts with a high surrogate (0xD83D), which is below 0xE000, so a
        // unit-by-unit comparison would put it first; by code point U+E000 comes before U+1F600.
        const QString emoji = QString::fromUtf8("\U0001F600"); // surrogate pair in UTF-16
        const QString privateUse = QString(QChar(0xE000));
        QVERIFY(Text::codePointLess(privateUse, emoji));
        QVERIFY(!Text::codePointLess(emoji, privateUse));
        QVERIFY(Text::codePointLess(QStringLiteral("a"), QStringLiteral("ab")));
        QVERIFY(!Text::codePointLess(QStringLiteral("ab"), QStringLiteral("ab")));
        // No case folding: "B" (0x42) sorts before "a" (0x61).
        QVERIFY(Text::codePointLess(QStringLiteral("B"), QStringLiteral("a")));
    }

    void localizedOrderIgnoresCase()
    {
        QCOMPARE(Text::localizedCaseInsensitiveCompare(QStringLiteral("abba"), QStringLiteral("ABBA")), 0);
        QVERIFY(Text::localizedCaseInsensitiveLess(QStringLiteral("apple"), QStringLiteral("Banana")));
        QVERIFY(Text::localizedCaseInsensitiveLess(QStringLiteral("Banana"), QStringLiteral("cherry")));
    }

    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0:00";
        // Seconds are truncated, not rounded, so 59.9 shows as 0:59.
        QTest::newRow("fraction truncated") << 59.9 << "0:59";
        QTest::newRow("minutes") << 125.0 << "2:05";
        // Minutes are not rolled into hours: 3725 s is 62 × 60 + 5.
        QTest::newRow("over an hour stays minutes") << 3725.0 << "62:05";
        // Negative, NaN and infinite durations all show as zero rather than as a sign or garbage
        // digits.
        QTest::newRow("negative") << -3.0 << "0:00";
        QTest::newRow("nan") << std::nan("") << "0:00";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "0:00";
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Text::durationText(seconds), text);
    }

    void durationLarge_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "m"
                              << "0m";
        QTest::newRow("under a minute") << 59.9 << "m"
                                        << "0m";
        QTest::newRow("last minute of the hour") << 3599.0 << "m"
                                                 << "59m";
        // From one hour on, the form switches to hours and minutes and always uses "m", whatever
        // suffix was passed.
        QTest::newRow("one hour") << 3600.0 << "m"
                                  << "1h 0m";
        // 7325 s is 2 × 3600 + 125, giving 2 h and 2 min; the leftover 5 s are dropped.
        QTest::newRow("hours ignore the suffix m") << 7325.0 << "m"
                                                   << "2h 2m";
        QTest::newRow("hours ignore the suffix min") << 7325.0 << "min"
                                                     << "2h 2m";
        // Below an hour only minutes are shown, followed by the suffix as given.
        QTest::newRow("minutes take the suffix") << 125.0 << "min"
                                                 << "2min";
        QTest::newRow("negative") << -60.0 << "m"
                                  << "0m";
        QTest::newRow("nan") << std::nan("") << "m"
                             << "0m";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "m"
                                  << "0m";
    }
    void durationLarge()
    {
        QFETCH(double, seconds);
        QFETCH(QString, suffix);
        QFETCH(QString, text);
        QCOMPARE(Text::durationLarge(seconds, suffix), text);
    }

    void relativeTime_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << qint64(30) << "now";
        // A time after now also reads as "now" rather than as a negative age.
        QTest::newRow("in the future") << qint64(-600) << "now";
        // 359 s is 5 min 59 s, and truncation gives 5 minutes.
        QTest::newRow("minutes") << qint64(5 * 60 + 59) << "5 min. ago";
        QTest::newRow("hours") << qint64(3 * 3600) << "3 hr. ago";
        QTest::newRow("one day") << qint64(86400) << "1 day ago";
        QTest::newRow("days") << qint64(2 * 86400 + 5) << "2 days ago";
        QTest::newRow("weeks") << qint64(3 * 7 * 86400) << "3 wk. ago";
        // Months count as 30 days here: 120 days is 4 months.
        QTest::newRow("months") << qint64(4 * 30 * 86400) << "4 mo. ago";
        // Years count as 365 days: 730 days is 2 years.
        QTest::newRow("years") << qint64(2 * 365 * 86400) << "2 yr. ago";
    }
    void relativeTime()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        // A fixed instant in UTC keeps the rows independent of the real clock and time zone.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        // The time is placed secondsAgo before now, so a negative secondsAgo lies in the future.
        QCOMPARE(Text::relativeTime(now.addSecs(-secondsAgo), now), text);
    }

    void toInt64ReadsOnlyWholeDecimalNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::newRow("plain") << "42" << std::optional<qint64>(42);
        // One leading sign is allowed, plus or minus, but a sign with no digits is rejected.
        QTest::newRow("leading plus") << "+7" << std::optional<qint64>(7);
        QTest::newRow("negative") << "-3" << std::optional<qint64>(-3);
        QTest::newRow("largest") << "9223372036854775807"
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest") << "-9223372036854775808"
                                  << std::optional<qint64>(std::numeric_limits<qint64>::min());
        // A number outside the 64-bit range gives no value rather than wrapping or clamping.
        QTest::newRow("one past the largest") << "9223372036854775808" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("sign alone") << "-" << std::optional<qint64>();
        // Input is taken as a whole: surrounding spaces, a decimal point or trailing letters make
        // it unreadable.
        QTest::newRow("spaces") << " 4" << std::optional<qint64>();
        QTest::newRow("fraction") << "4.0" << std::optional<qint64>();
        QTest::newRow("letters") << "4a" << std::optional<qint64>();
        // Only ASCII digits count; the Arabic-Indic digit four is rejected.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٤") << std::optional<qint64>();
    }
    void toInt64ReadsOnlyWholeDecimalNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(Text::toInt64(text), number);
    }

    void toFiniteDoubleReadsOnlyWholeDecimalNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("number");
        QTest::newRow("fraction") << "0.85" << std::optional<double>(0.85);
        QTest::newRow("whole") << "1" << std::optional<double>(1);
        QTest::newRow("fraction alone") << ".5" << std::optional<double>(0.5);
        QTest::newRow("signed with exponent") << "-2.5e1" << std::optional<double>(-25);
        // A value that overflows to infinity is rejected, as are the words for NaN and infinity.
        QTest::newRow("too large") << "1e999" << std::optional<double>();
        QTest::newRow("not a number") << "nan" << std::optional<double>();
        QTest::newRow("infinity") << "inf" << std::optional<double>();
        // Any whitespace, leading or trailing, makes the text unreadable, and the decimal
        // separator must be a point.
        QTest::newRow("leading space") << " 0.5" << std::optional<double>();
        QTest::newRow("trailing line break") << "0.5\n" << std::optional<double>();
        QTest::newRow("comma") << "0,5" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
        // A point needs at least one digit: ".5" reads but "." does not.
        QTest::newRow("point alone") << "." << std::optional<double>();
    }
    void toFiniteDoubleReadsOnlyWholeDecimalNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, number);
        QCOMPARE(Text::toFiniteDouble(text), number);
    }

    void trimmedSpacesKeepsLineBreaks()
    {
        // Tabs, no-break spaces and em spaces are trimmed from both ends, while inner spaces stay.
        QCOMPARE(Text::trimmedSpaces(QString::fromUtf8("\t\u00a0\u2003 a b \t")), QStringLiteral("a b"));
        // Line breaks count as content, so they are neither trimmed nor treated as space.
        QCOMPARE(Text::trimmedSpaces(QStringLiteral("\na\n")), QStringLiteral("\na\n"));
        // Text made only of spaces becomes an empty string.
        QCOMPARE(Text::trimmedSpaces(QStringLiteral(" \t ")), QString());
    }

    void distinctInCodePointOrderComparesComposedForms()
    {
        const QString composedE = QString::fromUtf8("\u00e9");
        const QString decomposedE = QString::fromUtf8("e\u0301"); // sorts as U+00E9, after "z"
        const QStringList texts{QStringLiteral("b"), decomposedE, QStringLiteral("z"), QStringLiteral("B"),
                                QStringLiteral("a"), composedE,   QStringLiteral("b")};
        // Duplicates are found by composed form, so composed and decomposed "é" count as one, and
        // the one met first in the input, the decomposed one, is kept. Sorting also uses the
        // composed form: U+00E9 follows "z", and upper case precedes lower.
        QCOMPARE(Text::distinctInCodePointOrder(texts),
                 (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b"),
                              QStringLiteral("z"), decomposedE}));
    }

    void albumTitleKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        // The rows pin the order of removal: trailing parenthesised groups go one after another
        // and a bracketed group can still go after them, but once a bracketed group has gone, a
        // parenthesised group before it stays.
        QTest::newRow("bracket after parenthesis: only the bracket goes") << "Song (Live) [Remastered]"
                                                                          << "song (live)";
        QTest::newRow("parenthesis after bracket: both go") << "Song [Live] (Remastered)"
                                                            << "song";
        QTest::newRow("every trailing parenthesised group") << "Song (A) (B)"
                                                            << "song";
        // The album key keeps a remaster suffix; only the track key removes it.
        QTest::newRow("remaster suffix, tracks only") << "Song - Remastered 2011"
                                                      << "song - remastered 2011";
        QTest::newRow("remaster suffix in capitals") << "Song - REMASTER"
                                                     << "song - remaster";
        QTest::newRow("remaster not right after the dash stays") << "Song - 2011 Remaster"
                                                                 << "song - 2011 remaster";
        // Trailing groups are removed first, so "(Live)" goes even though the remaster words come
        // before it.
        QTest::newRow("groups go before the suffix is looked at") << "Song - Remastered (Live)"
                                                                  << "song - remastered";
        QTest::newRow("spaces trimmed, accents folded") << QString::fromUtf8("  Caf\u00e9  ") << "cafe";
        // A title that is nothing but a group gives an empty key.
        QTest::newRow("only a group") << "(Untitled)"
                                      << "";
        QTest::newRow("inner group kept") << "A (B) C"
                                          << "a (b) c";
        // A group is removed only when closed and at the very end.
        QTest::newRow("unclosed group kept") << "Song (Live"
                                             << "song (live";
    }
    void albumTitleKey()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(Text::albumTitleKey(title), key);
    }

    void trackTitleKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("bracket after parenthesis: only the bracket goes") << "Song (Live) [Remastered]"
                                                                          << "song (live)";
        QTest::newRow("parenthesis after bracket: both go") << "Song [Live] (Remastered)"
                                                            << "song";
        // The track key removes a suffix starting with "Remaster" right after " - ", in any case,
        // together with what follows it.
        QTest::newRow("remaster suffix goes") << "Song - Remastered 2011"
                                              << "song";
        QTest::newRow("remaster suffix in capitals") << "Song - REMASTER"
                                                     << "song";
        // The suffix must begin directly after the dash; "2011 Remaster" does not count.
        QTest::newRow("remaster not right after the dash stays") << "Song - 2011 Remaster"
                                                                 << "song - 2011 remaster";
        QTest::newRow("every trailing parenthesised group") << "Song (A) (B)"
                                                            << "song";
        QTest::newRow("spaces trimmed, accents folded") << QString::fromUtf8("  Caf\u00e9  ") << "cafe";
    }
    void trackTitleKey()
    {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(Text::trackTitleKey(title), key);
    }

    void removeTrailingGroupsKeepsCase()
    {
        // Unlike the key functions, these two remove the same parts but keep the original case.
        QCOMPARE(Text::removeTrailingGroups(QStringLiteral("Blue Hour (Remastered) [Hi-Res]")),
                 QStringLiteral("Blue Hour (Remastered)"));
        QCOMPARE(Text::removeRemasterSuffix(QStringLiteral("Blue Hour - Remastered 2011")),
                 QStringLiteral("Blue Hour"));
    }

    void sortInTitleOrderIgnoresCaseAndBreaksTies()
    {
        struct Item {
            QString title;
            int tie;
        };
        QList<Item> items{{QStringLiteral("beta"), 0},
                          {QString::fromUtf8("\u00c9cho"), 0},
                          {QStringLiteral("Alpha"), 2},
                          {QStringLiteral("alpha"), 1},
                          {QStringLiteral("delta"), 0}};
        // Titles compare in a localised, case-insensitive order, so "Écho" sorts as "echo", after
        // "delta". The second callback only decides among titles that compare equal, putting
        // "alpha" (tie 1) ahead of "Alpha" (tie 2).
        Text::sortInTitleOrder(
            items, [](const Item &item) { return item.title; },
            [](const Item &a, const Item &b) { return a.tie < b.tie; });
        QStringList titles;
        for (const Item &item : items)
            titles << item.title;
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                              QStringLiteral("delta"), QString::fromUtf8("\u00c9cho")}));
    }
};

QUENLARK_TEST_MAIN(TextTest)
#include "tst_text.moc"
