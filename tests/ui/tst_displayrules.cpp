/*
 * Pins DisplayRules' mappings from a DR value to a colour, badge text and bar fraction, and from a
 * format string to a colour. It also checks that SystemColors picks hues by the palette's
 * lightness and fades the foreground levels, mostly through data-driven rows.
 */
#include "support/TestEnvironment.h"
#include "ui/kit/DisplayRules.h"

class TestDisplayRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows sit on each band edge: 14 and up is Green, 10–13 Yellow, 7–9 Orange, and 6 or less
    // Red, negatives included.
    void drColourScale_data()
    {
        QTest::addColumn<int>("dr");
        QTest::addColumn<SystemColor>("color");
        QTest::newRow("20") << 20 << SystemColor::Green;
        QTest::newRow("14 is the first green") << 14 << SystemColor::Green;
        QTest::newRow("13") << 13 << SystemColor::Yellow;
        QTest::newRow("10") << 10 << SystemColor::Yellow;
        QTest::newRow("9") << 9 << SystemColor::Orange;
        QTest::newRow("7") << 7 << SystemColor::Orange;
        QTest::newRow("6") << 6 << SystemColor::Red;
        QTest::newRow("0") << 0 << SystemColor::Red;
        QTest::newRow("negative") << -4 << SystemColor::Red;
    }
    void drColourScale()
    {
        QFETCH(int, dr);
        QFETCH(SystemColor, color);
        QCOMPARE(DisplayRules::drColor(dr), color);
    }

    void badgeText()
    {
        QCOMPARE(DisplayRules::drBadgeText(8), QStringLiteral("DR8"));
        QCOMPARE(DisplayRules::drBadgeText(12), QStringLiteral("DR12"));
    }

    // The fraction is DR over 20, held within 0 to 1: 5 gives 0.25, 30 stays at 1.0, and -2 stays
    // at 0.0.
    void barFraction_data()
    {
        QTest::addColumn<int>("dr");
        QTest::addColumn<double>("fraction");
        QTest::newRow("5 fills a quarter") << 5 << 0.25;
        QTest::newRow("10 fills half") << 10 << 0.5;
        QTest::newRow("20 fills all") << 20 << 1.0;
        QTest::newRow("30 is capped") << 30 << 1.0;
        QTest::newRow("0 is empty") << 0 << 0.0;
        QTest::newRow("negative is empty") << -2 << 0.0;
    }
    void barFraction()
    {
        QFETCH(int, dr);
        QFETCH(double, fraction);
        QCOMPARE(DisplayRules::drBarFraction(dr), fraction);
    }

    // Case does not matter. Any DSF or DFF in the string makes it Green whatever follows.
    // Otherwise FLAC, WAV or AIFF gives Blue, MQA Purple, and MP3 or AAC Orange. Anything else,
    // ALAC and the empty string included, gives Secondary.
    void formatColour_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<SystemColor>("color");
        QTest::newRow("lower-case dsf") << "dsf" << SystemColor::Green;
        QTest::newRow("DSD before FLAC") << "DSF / FLAC" << SystemColor::Green;
        QTest::newRow("DSF beats MP3") << "DSF / MP3" << SystemColor::Green;
        QTest::newRow("dff") << "DFF" << SystemColor::Green;
        QTest::newRow("FLAC before MP3") << "FLAC / MP3" << SystemColor::Blue;
        QTest::newRow("wav") << "WAV" << SystemColor::Blue;
        QTest::newRow("aiff") << "AIFF" << SystemColor::Blue;
        QTest::newRow("mqa") << "MQA" << SystemColor::Purple;
        QTest::newRow("mp3") << "MP3" << SystemColor::Orange;
        QTest::newRow("aac in m4a") << "AAC" << SystemColor::Orange;
        QTest::newRow("alac falls through") << "ALAC" << SystemColor::Secondary;
        QTest::newRow("ogg falls through") << "OGG" << SystemColor::Secondary;
        QTest::newRow("empty") << "" << SystemColor::Secondary;
    }
    void formatColour()
    {
        QFETCH(QString, format);
        QFETCH(SystemColor, color);
        QCOMPARE(DisplayRules::formatColor(format), color);
    }

    // Two hand-built palettes, white on black and black on near-black, must be told apart as light
    // and dark, and must give different greens.
    void hueFollowsPaletteAndForegroundFades()
    {
        QPalette light;
        light.setColor(QPalette::Window, Qt::white);
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        QVERIFY(!SystemColors::isDark(light));
        QVERIFY(SystemColors::isDark(dark));
        QVERIFY(SystemColors::color(SystemColor::Green, light) !=
                SystemColors::color(SystemColor::Green, dark));
        QCOMPARE(SystemColors::color(SystemColor::Green, light).alphaF(), 1.0f);

        // In the dark palette every level keeps white's RGB and only its alpha drops, strictly,
        // from Primary to Quaternary; previous starts at 1.0, so even Primary must be below full
        // opacity.
        const SystemColor levels[] = {SystemColor::Primary, SystemColor::Secondary, SystemColor::Tertiary,
                                      SystemColor::Quaternary};
        float previous = 1.0f;
        for (SystemColor level : levels) {
            const QColor c = SystemColors::color(level, dark);
            QCOMPARE(c.rgb() & 0xffffff, QColor(Qt::white).rgb() & 0xffffff);
            QVERIFY(c.alphaF() < previous);
            previous = c.alphaF();
        }
    }
};

QUENLARK_TEST_MAIN(TestDisplayRules)
#include "tst_displayrules.moc"
