/*
 * Checks the on-disk metadata cache through its public set and get calls, alongside test helpers
 * that write, read and count entry files directly and can backdate them. Each test starts from an
 * emptied cache, so rows never see each other's entries. Together the tests fix that one key maps
 * to one file under the home folder, keys are case-sensitive, freshness is the file's age measured
 * against the TTL, and stale, non-UTF-8 or non-object entries read as misses without being
 * deleted.
 */
#include "services/MetadataCache.h"
#include "support/MetadataCacheFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Seconds in a day; ages passed to the entry writer are in seconds, so 30 * kDay - 1 is 2591999.
constexpr qint64 kDay = 24 * 60 * 60;

} // namespace

class MetadataCacheTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and every data row, which is why entry counts can be
    // compared against zero.
    void init() { test::clearMetadataCache(); }

    void entryIsOneFileNamedByKeyHash()
    {
        MetadataCache::set("abc", "{\"a\":1}");
        // The expected name is a fixed literal, so any change to how a key becomes a file name
        // fails here.
        const QString file = QDir::homePath() + "/.quenlark/metadata/b885c8b.cache";
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(test::metadataCacheEntry("abc"), QByteArray("{\"a\":1}"));
        QCOMPARE(MetadataCache::get("abc", MetadataCache::kTtl), QByteArray("{\"a\":1}"));
    }

    void keysAreCaseSensitive()
    {
        MetadataCache::set("mb_search_artist_nova", "x");
        // The two keys differ only in one letter's case, and that alone must make a miss.
        QCOMPARE(MetadataCache::get("mb_search_artist_Nova", MetadataCache::kTtl), std::nullopt);
    }

    // The middle rows straddle the 30-day TTL by one second each way; a negative age puts the file
    // time in the future, which still counts as fresh.
    void freshnessByFileTime_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("just written") << qint64(0) << true;
        QTest::newRow("30 days minus a second") << 30 * kDay - 1 << true;
        QTest::newRow("30 days plus a second") << 30 * kDay + 1 << false;
        QTest::newRow("a year") << 365 * kDay << false;
        QTest::newRow("in the future") << -kDay << true;
    }
    void freshnessByFileTime()
    {
        QFETCH(qint64, age);
        QFETCH(bool, fresh);
        test::writeMetadataCacheEntry("wiki_title_en_nova lux", "Nova Lux (band)", age);
        QCOMPARE(MetadataCache::get("wiki_title_en_nova lux", MetadataCache::kTtl).has_value(), fresh);
        // A failed freshness check only reports a miss; the file itself must survive.
        QVERIFY(QFileInfo::exists(test::metadataCacheFile("wiki_title_en_nova lux"))); // a stale entry stays
    }

    void writingReplacesAndRestartsTheEntry()
    {
        // The entry starts 40 days old, so only a write that resets the file time makes the
        // following get a hit.
        test::writeMetadataCacheEntry("k", "old", 40 * kDay);
        MetadataCache::set("k", "new");
        QCOMPARE(MetadataCache::get("k", MetadataCache::kTtl), QByteArray("new"));
    }

    void missingEntryIsMiss()
    {
        QCOMPARE(MetadataCache::get("never written", MetadataCache::kTtl), std::nullopt);
        QCOMPARE(MetadataCache::getText("never written"), std::nullopt);
        // A miss must not leave an empty file behind.
        QCOMPARE(test::metadataCacheEntryCount(), 0); // reading creates nothing
    }

    void textEntriesMustBeUtf8()
    {
        MetadataCache::setText("good", QString::fromUtf8("Blue Hour (%C3%A1lbum) é"));
        QCOMPARE(MetadataCache::getText("good"), QString::fromUtf8("Blue Hour (%C3%A1lbum) é"));
        // Written straight to disk because the lone high byte is not valid UTF-8 and setText could
        // not produce it.
        test::writeMetadataCacheEntry("bad", QByteArray("caf\xe9", 4));
        QCOMPARE(MetadataCache::getText("bad"), std::nullopt);
    }

    // Only a body whose JSON root is an object counts as a hit; every other row is a miss.
    void rawBodyMustParseToAnObject_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hit");
        QTest::newRow("object") << QByteArray("{\"title\":\"Blue Hour\"}") << true;
        QTest::newRow("truncated") << QByteArray("{\"title\":\"Blue Ho") << false;
        QTest::newRow("array root") << QByteArray("[1,2]") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("HTML error page") << QByteArray("<html>busy</html>") << false;
    }
    void rawBodyMustParseToAnObject()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hit);
        test::writeMetadataCacheEntry("mb_release_x", bytes);
        QCOMPARE(MetadataCache::getObject("mb_release_x").has_value(), hit);
    }

    void writeRemakesARemovedFolder()
    {
        const QString folder = QDir::homePath() + "/.quenlark/metadata";
        // Removal must succeed first, or the test would not cover a missing folder.
        QVERIFY(QDir(folder).removeRecursively());
        MetadataCache::set("k", "v");
        QCOMPARE(MetadataCache::get("k", MetadataCache::kTtl), QByteArray("v"));
    }
};

QUENLARK_TEST_MAIN(MetadataCacheTest)
#include "tst_metadatacache.moc"
