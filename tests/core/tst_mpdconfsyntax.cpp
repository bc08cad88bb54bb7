/*
 * Table-driven test of MPDConfSyntax::readSetting on single mpd.conf lines: each row gives a line
 * and the key and value it must yield, and every row must leave opensBlock false. The rows settle
 * where a comment starts: a '#' after whitespace ends an unquoted value, while a '#' inside an
 * unquoted word or inside quotes stays part of the value, and an unquoted value may span several
 * words.
 */
#include "core/MPDConfSyntax.h"
#include "support/TestEnvironment.h"

namespace {

// One row in a single struct keeps the table to one column; Q_DECLARE_METATYPE below lets QFETCH
// carry it.
struct SettingRow {
    QString line;
    QString key;
    QString value;
};

} // namespace

Q_DECLARE_METATYPE(SettingRow)

// Reading single lines of mpd.conf as MPD reads them.
class MPDConfSyntaxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readSetting_data()
    {
        QTest::addColumn<SettingRow>("row");
        QTest::newRow("unquoted") << SettingRow{"port 6600", "port", "6600"};
        QTest::newRow("comment after an unquoted value") << SettingRow{"port 6600 # x", "port", "6600"};
        QTest::newRow("comment after a tab") << SettingRow{"port\t6600\t#x", "port", "6600"};
        QTest::newRow("# inside an unquoted word stays")
            << SettingRow{"music_directory /srv/a#b", "music_directory", "/srv/a#b"};
        QTest::newRow("unquoted value of several words")
            << SettingRow{"music_directory /srv/my music # old disk", "music_directory", "/srv/my music"};
        // A comment straight after the key leaves an empty value rather than taking "#" as the
        // value.
        QTest::newRow("nothing but a comment") << SettingRow{"port # none", "port", ""};
        QTest::newRow("quoted # stays")
            << SettingRow{"music_directory \"/srv/a #b\"", "music_directory", "/srv/a #b"};
        QTest::newRow("comment after a quoted value")
            << SettingRow{"music_directory \"/srv/a\" # b", "music_directory", "/srv/a"};
    }
    void readSetting()
    {
        QFETCH(SettingRow, row);
        const MPDConfSyntax::Setting setting = MPDConfSyntax::readSetting(row.line);
        QCOMPARE(setting.key, row.key);
        QCOMPARE(setting.value, row.value);
        // None of these lines ends with an opening brace, so none of them may be read as the start
        // of a block.
        QVERIFY(!setting.opensBlock);
    }
};

QUENLARK_TEST_MAIN(MPDConfSyntaxTest)
#include "tst_mpdconfsyntax.moc"
