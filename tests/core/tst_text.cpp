#include "core/CacheKey.h"
#include "core/Text.h"
#include "support/TestEnvironment.h"

#include <cmath>
#include <limits>
#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)

class TextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cacheKeyIsLowerHexDjb2_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty is the start value") << "" << "1505";
        QTest::newRow("one letter") << "a" << "2b606";
        QTest::newRow("hashes UTF-8 bytes, not UTF-16 units") << QString::fromUtf8("é") << "598411";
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
        QTest::newRow("decomposed input") << QString::fromUtf8("Cafe\u0301") << "cafe";
        QTest::newRow("non-latin kept") << QString::fromUtf8("Ямщик") << QString::fromUtf8("ямщик");
        QTest::newRow("spaces kept") << "  A  B " << "  a  b ";
    }
    void foldKeyLowersAndDropsDiacritics()
    {
        QFETCH(QString, input);
        QFETCH(QString, folded);
        QCOMPARE(Text::foldKey(input), folded);
    }

    void nfcComposes()
    {
        QCOMPARE(Text::nfc(QString::fromUtf8("e\u0301")), QString::fromUtf8("\u00e9"));
    }

    void codePointOrderIsNotUtf16Order()
    {
        const QString emoji = QString::fromUtf8("\U0001F600"); // surrogate pair in UTF-16
        const QString privateUse = QString(QChar(0xE000));
        QVERIFY(Text::codePointLess(privateUse, emoji));
        QVERIFY(!Text::codePointLess(emoji, privateUse));
        QVERIFY(Text::codePointLess(QStringLiteral("a"), QStringLiteral("ab")));
        QVERIFY(!Text::codePointLess(QStringLiteral("ab"), QStringLiteral("ab")));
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
        QTest::newRow("fraction truncated") << 59.9 << "0:59";
        QTest::newRow("minutes") << 125.0 << "2:05";
        QTest::newRow("over an hour stays minutes") << 3725.0 << "62:05";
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

    void toInt64ReadsOnlyWholeDecimalNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::newRow("plain") << "42" << std::optional<qint64>(42);
        QTest::newRow("leading plus") << "+7" << std::optional<qint64>(7);
        QTest::newRow("negative") << "-3" << std::optional<qint64>(-3);
        QTest::newRow("largest") << "9223372036854775807" << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest") << "-9223372036854775808" << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("one past the largest") << "9223372036854775808" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("sign alone") << "-" << std::optional<qint64>();
        QTest::newRow("spaces") << " 4" << std::optional<qint64>();
        QTest::newRow("fraction") << "4.0" << std::optional<qint64>();
        QTest::newRow("letters") << "4a" << std::optional<qint64>();
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٤") << std::optional<qint64>();
    }
    void toInt64ReadsOnlyWholeDecimalNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(Text::toInt64(text), number);
    }
};

QUENLARK_TEST_MAIN(TextTest)
#include "tst_text.moc"
