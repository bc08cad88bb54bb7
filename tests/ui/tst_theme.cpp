/*
 * Checks the colour themes and the manager that picks one. The four themes come in picker order,
 * each with six chart colours whose first is its opaque accent, and each has fixed accent,
 * highlight and last chart colours. A ThemeManager built after the appTheme setting is written
 * takes its theme from that name, and falls back to Classic unless the name matches exactly. Every
 * setCurrent stores the theme's name and emits currentChanged, even when the theme is already
 * current.
 */
#include "support/TestEnvironment.h"
#include "ui/kit/AppTheme.h"
#include "ui/kit/ThemeManager.h"

#include <QSettings>
#include <QSignalSpy>

class TestTheme : public QObject {
    Q_OBJECT

private:
    // A valid value is written under appTheme and an invalid QVariant removes the key, so "nothing
    // stored" is a different case from an empty string.
    static void store(const QVariant &value)
    {
        QSettings settings;
        if (value.isValid())
            settings.setValue(QStringLiteral("appTheme"), value);
        else
            settings.remove(QStringLiteral("appTheme"));
    }

private Q_SLOTS:
    void themesInPickerOrderWithSixChartColours()
    {
        QStringList names;
        for (const AppTheme &theme : AppTheme::allThemes()) {
            names << theme.name;
            // Exactly six chart colours per theme; the first must equal the accent, and the accent
            // must be fully opaque (alpha 1.0).
            QCOMPARE(theme.chartColors.size(), 6);
            QCOMPARE(theme.chartColors.first(), theme.accent);
            QCOMPARE(theme.accent.alphaF(), 1.0f);
        }
        // The order of allThemes is the order the picker shows, so it is compared as a list and
        // not as a set.
        QCOMPARE(names, QStringList({"Classic", "Warm", "Mono", "Vinyl"}));
    }

    void paletteComponents_data()
    {
        QTest::addColumn<AppTheme>("theme");
        QTest::addColumn<QList<double>>("accent");
        QTest::addColumn<QList<double>>("highlight");
        QTest::addColumn<QList<double>>("lastChart");
        // Channels are fractions from 0 to 1, in red, green, blue order.
        QTest::newRow("classic") << AppTheme::classic << QList<double>{0.35, 0.55, 0.75}
                                 << QList<double>{0.7, 0.55, 0.3} << QList<double>{0.45, 0.55, 0.55};
        QTest::newRow("warm") << AppTheme::warm << QList<double>{0.75, 0.55, 0.3}
                              << QList<double>{0.8, 0.6, 0.25} << QList<double>{0.6, 0.4, 0.3};
        // Every Mono colour has three equal channels, so all three are grey.
        QTest::newRow("mono is grey") << AppTheme::mono << QList<double>{0.7, 0.7, 0.7}
                                      << QList<double>{0.85, 0.85, 0.85} << QList<double>{0.65, 0.65, 0.65};
        QTest::newRow("vinyl") << AppTheme::vinyl << QList<double>{0.3, 0.55, 0.4}
                               << QList<double>{0.7, 0.65, 0.5} << QList<double>{0.4, 0.55, 0.45};
    }
    void paletteComponents()
    {
        QFETCH(AppTheme, theme);
        QFETCH(QList<double>, accent);
        QFETCH(QList<double>, highlight);
        QFETCH(QList<double>, lastChart);
        const auto check = [](const QColor &c, const QList<double> &rgb) {
            // Each channel may differ by less than 1e-3, so 0.35 accepts any redF from 0.349 to
            // 0.351. The colour's hex name is printed when the check fails.
            QVERIFY2(qAbs(c.redF() - rgb[0]) < 1e-3 && qAbs(c.greenF() - rgb[1]) < 1e-3 &&
                         qAbs(c.blueF() - rgb[2]) < 1e-3,
                     qPrintable(c.name()));
        };
        check(theme.accent, accent);
        check(theme.highlight, highlight);
        check(theme.chartColors.last(), lastChart);
    }

    void startsFromStoredName_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing stored") << QVariant() << "Classic";
        QTest::newRow("exact name") << QVariant("Mono") << "Mono";
        QTest::newRow("vinyl") << QVariant("Vinyl") << "Vinyl";
        // Matching is exact: a lower-case name, an empty string and a trailing blank all fall back
        // to Classic, just as an unknown name does.
        QTest::newRow("other letter case") << QVariant("mono") << "Classic";
        QTest::newRow("empty") << QVariant("") << "Classic";
        QTest::newRow("unknown name") << QVariant("Midnight") << "Classic";
        QTest::newRow("name with blank") << QVariant("Warm ") << "Classic";
    }
    void startsFromStoredName()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        store(stored);
        ThemeManager manager;
        QCOMPARE(manager.current().name, expected);
        // An unmatched value stays as it was until a theme is chosen.
        QCOMPARE(QSettings().value(QStringLiteral("appTheme")), stored);
    }

    void everyAssignmentIsStoredAndAnnounced()
    {
        store(QStringLiteral("Warm"));
        ThemeManager manager;
        QSignalSpy changed(&manager, &ThemeManager::currentChanged);
        // The key is cleared after construction, so the next check shows that setCurrent writes
        // the name even when it picks the theme that is already current.
        store(QVariant());
        manager.setCurrent(AppTheme::warm);
        QCOMPARE(QSettings().value(QStringLiteral("appTheme")).toString(), QStringLiteral("Warm"));
        manager.setCurrent(AppTheme::vinyl);
        QCOMPARE(manager.current(), AppTheme::vinyl);
        QCOMPARE(QSettings().value(QStringLiteral("appTheme")).toString(), QStringLiteral("Vinyl"));
        // Both assignments emit, including the first one, which left Warm as the current theme.
        QCOMPARE(changed.count(), 2);
        // A new manager reads back the last name that was stored.
        QCOMPARE(ThemeManager().current(), AppTheme::vinyl);
    }

    void sharedIsOneInstance()
    {
        QVERIFY(ThemeManager::shared() != nullptr);
        // Every call returns the same non-null instance.
        QCOMPARE(ThemeManager::shared(), ThemeManager::shared());
    }
};

QUENLARK_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
