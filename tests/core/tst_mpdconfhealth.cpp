/*
 * Tests the health checks that MPDConfHealth derives from an MPD configuration, where each Check
 * pairs a setting label with a pass flag and the text shown for it. A configuration comes either
 * from a default MPDConf or from a file that checksOf writes into the home folder, with a fixed
 * music_directory line put first, then parses with MPDConfFile and hands to MPDConfHealth::checks.
 * byLabel picks one check out of the list, so the data-driven rows can each compare a single
 * setting while the two whole-list tests compare every check in order.
 */
#include "core/MPDConfFile.h"
#include "core/MPDConfHealth.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

using Check = MPDConfHealth::Check;
// Registering Check lets QTest::addColumn<Check> and QFETCH carry whole checks as row data.
Q_DECLARE_METATYPE(Check)

namespace {

// The checks of a configuration file with these lines (and a music folder), as the detection reads it.
QList<Check> checksOf(const QByteArray &lines)
{
    const QString path = QDir::homePath() + QStringLiteral("/health.conf");
    QFile file(path);
    // Every row writes the same path, so Truncate is needed: without it a shorter text would leave
    // the tail of the previous row's lines in the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("music_directory \"/srv/music\"\n" + lines);
    file.close();
    // A parse that fails falls back to the default MPDConf, which gives the same checks as the
    // no-file test.
    return MPDConfHealth::checks(MPDConfFile::parseMPDConf(path).value_or(MPDConf{}));
}

Check byLabel(const QList<Check> &checks, const QString &label)
{
    for (const Check &check : checks) {
        if (check.label == label)
            return check;
    }
    // An unmatched label yields a default-constructed Check, so the comparison in singleSettings
    // fails and prints it instead of crashing.
    return {};
}

} // namespace

class MpdConfHealthTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noFileFailsEverySettingButReplaygainAndAutoUpdate()
    {
        const QList<Check> expected{
            {"sticker_file", false, QStringLiteral("missing \u2014 preferred versions won't persist")},
            {"follow_outside_symlinks", false,
             QStringLiteral("no \u2014 music sources via symlinks won't work")},
            {"follow_inside_symlinks", false, QStringLiteral("no \u2014 nested symlinks won't resolve")},
            {"replaygain", true, "not set (bitperfect)"},
            {"auto_update", true, QStringLiteral("no \u2014 run `mpc update` manually after adding music")},
            {"db_file", false, "not set"},
        };
        // QCOMPARE on lists compares position by position, so this also fixes the order of the six
        // checks; with nothing set, replaygain and auto_update still pass.
        QCOMPARE(MPDConfHealth::checks(MPDConf{}), expected);
    }

    void everySettingPresentPasses()
    {
        const QString home = QDir::homePath();
        const QList<Check> expected{
            {"sticker_file", true, home + "/.mpd/sticker.sql"},
            {"follow_outside_symlinks", true, "yes"},
            {"follow_inside_symlinks", true, "yes"},
            {"replaygain", true, "off"},
            {"auto_update", true, "yes"},
            {"db_file", true, home + "/.mpd/database"},
        };
        // "YES" is reported as "yes", so the symlink setting ignores letter case (unlike
        // replaygain, where "Off" warns), and each "~" comes back expanded to the home folder.
        QCOMPARE(checksOf("sticker_file \"~/.mpd/sticker.sql\"\nfollow_outside_symlinks \"YES\"\n"
                          "follow_inside_symlinks \"yes\"\nreplaygain \"off\"\nauto_update \"yes\"\n"
                          "db_file \"~/.mpd/database\"\n"),
                 expected);
    }

    void singleSettings_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<Check>("check");
        QTest::newRow("replaygain album warns")
            << QByteArray("replaygain \"album\"") << Check{"replaygain", false, "album"};
        QTest::newRow("replaygain off passes")
            << QByteArray("replaygain \"off\"") << Check{"replaygain", true, "off"};
        QTest::newRow("replaygain Off warns: letter case counts")
            << QByteArray("replaygain \"Off\"") << Check{"replaygain", false, "Off"};
        QTest::newRow("db_file with ~ is shown expanded")
            << QByteArray("db_file \"~/.mpd/database\"")
            << Check{"db_file", true, QDir::homePath() + QStringLiteral("/.mpd/database")};
        QTest::newRow("auto_update yes")
            << QByteArray("auto_update \"yes\"") << Check{"auto_update", true, "yes"};
        // "no" keeps the check passing but replaces the value with the advice to update by hand.
        QTest::newRow("auto_update no still passes")
            << QByteArray("auto_update \"no\"")
            << Check{"auto_update", true,
                     QStringLiteral("no \u2014 run `mpc update` manually after adding music")};
    }
    void singleSettings()
    {
        QFETCH(QByteArray, lines);
        QFETCH(Check, check);
        QCOMPARE(byLabel(checksOf(lines), check.label), check);
    }
};

QUENLARK_TEST_MAIN(MpdConfHealthTest)
#include "tst_mpdconfhealth.moc"
