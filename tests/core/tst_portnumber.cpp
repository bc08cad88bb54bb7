/*
 * Table-driven test of PortNumber::parse. Each row pairs an input string with the port it must
 * yield, and 0 stands for no port. The rows accept plain ASCII decimal digits, with an optional
 * leading plus sign and leading zeros, in the range 1 to 65535. They refuse everything else,
 * including surrounding spaces, a minus sign and non-ASCII digits.
 */
#include "core/PortNumber.h"
#include "support/TestEnvironment.h"

class PortNumberTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // 0: not a port
        QTest::newRow("plain") << "6600" << 6600;
        QTest::newRow("plus sign") << "+6601" << 6601;
        QTest::newRow("leading zeros") << "006600" << 6600;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("too large") << "70000" << 0;
        // Far past any 64-bit integer, so parse must refuse it rather than let it wrap back into
        // range.
        QTest::newRow("far too large") << "99999999999999999999999" << 0;
        QTest::newRow("negative") << "-6600" << 0;
        QTest::newRow("sign alone") << "+" << 0;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("space before") << " 6600" << 0;
        QTest::newRow("space after") << "6600 " << 0;
        // These are digits to Unicode but not ASCII digits, and they must still be refused.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0666\u0666\u0660\u0660") << 0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        const std::optional<quint16> parsed = PortNumber::parse(text);
        // value_or(0) turns an empty result into 0. That is unambiguous only because the "zero"
        // row shows that 0 is never itself a valid port.
        QCOMPARE(parsed.value_or(0), port);
    }
};

QUENLARK_TEST_MAIN(PortNumberTest)
#include "tst_portnumber.moc"
