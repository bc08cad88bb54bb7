/*
 * Tests producer credits taken from MusicBrainz releases already held in the metadata cache.
 * ProducerCredits::cachedRelease finds an album's release by its id or, when the album has no id,
 * by a cached title search. ProducerScan applies that to a whole library off the calling thread
 * and files each credited name with the albums and matching roles it appears under. Further
 * helpers reduce a role to a lower-case base and build title-cased role lines. init clears the
 * cache, tests seed it through support helpers, and the resulting map is compared in a
 * one-line-per-name text form.
 */
#include "core/WorkPool.h"
#include "services/ProducerCredits.h"
#include "services/ProducerScan.h"
#include "support/AlbumBuilder.h"
#include "support/MetadataCacheFiles.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QThreadPool>

namespace {

// Seconds in a day; the rows at 29 and 31 days show that an entry more than 30 days old no longer
// counts.
constexpr qint64 kDay = 86400;
using Credits = QList<std::pair<QString, QString>>;

// The default artist and title match the title search that tests write for "Artist" and "Title".
Album album(const QString &id, const QString &musicbrainzId, const QString &artist = QStringLiteral("Artist"),
            const QString &title = QStringLiteral("Title"))
{
    return test::AlbumBuilder(id).musicbrainzAlbumId(musicbrainzId).artist(artist).title(title);
}

// The library of the scan tests: what each album's cached release credits.
//  one   (by id)    Rudy producer, Rudy mastering, rudy producer, Lee vocals, (no name) mix, Ann mix, Ann mix
//  two   (by id)    Rudy Executive Producer
//  three (by id)    no entry, though a title search points at a release
//  four  (no id)    found through its title search: Ann remixer
QList<Album> seededLibrary()
{
    // The name and role pairs cover matching and non-matching roles, a repeated pair, a case
    // variant and an unnamed credit; the expected map in the scan test follows from them.
    test::writeCachedRelease(QStringLiteral("id-one"),
                             test::releaseWithCredits({
                                 {QStringLiteral("Rudy"), QStringLiteral("producer")},
                                 {QStringLiteral("Rudy"), QStringLiteral("mastering")},
                                 {QStringLiteral("rudy"), QStringLiteral("producer")},
                                 {QStringLiteral("Lee"), QStringLiteral("vocals")},
                                 {QString(), QStringLiteral("mix")},
                                 {QStringLiteral("Ann"), QStringLiteral("mix")},
                                 {QStringLiteral("Ann"), QStringLiteral("mix")},
                             }));
    test::writeCachedRelease(
        QStringLiteral("id-two"),
        test::releaseWithCredits({{QStringLiteral("Rudy"), QStringLiteral("Executive Producer")}}));
    test::writeCachedRelease(QStringLiteral("id-four"),
                             test::releaseWithCredits({{QStringLiteral("Ann"), QStringLiteral("remixer")}}));
    // Three's search points at id-four, but album three has an id without an entry, and an album
    // with an id is not looked up by title, so three files nothing.
    test::writeReleaseSearch(QStringLiteral("Three"), QStringLiteral("Third"), QStringLiteral("id-four"));
    test::writeReleaseSearch(QStringLiteral("Four"), QStringLiteral("Fourth"), QStringLiteral("id-four"));
    return {album(QStringLiteral("one"), QStringLiteral("id-one")),
            album(QStringLiteral("two"), QStringLiteral("id-two")),
            album(QStringLiteral("three"), QStringLiteral("id-three"), QStringLiteral("Three"),
                  QStringLiteral("Third")),
            album(QStringLiteral("four"), QString(), QStringLiteral("Four"), QStringLiteral("Fourth"))};
}

// The map as "name: album [roles]; album [roles]" lines, names sorted.
QStringList described(const ProducerMap &map)
{
    QStringList lines;
    for (auto at = map.cbegin(); at != map.cend(); ++at) {
        QStringList albums;
        for (const ProducerAlbum &record : at.value())
            albums.append(record.id + QStringLiteral(" [") + record.roles.join(QStringLiteral(", ")) +
                          QLatin1Char(']'));
        lines.append(at.key() + QStringLiteral(": ") + albums.join(QStringLiteral("; ")));
    }
    // The sort is case-sensitive by character code, so "Ann" comes first and "Rudy" comes before
    // "rudy".
    lines.sort();
    return lines;
}

void runScan(ProducerScan &scan, const QList<Album> &albums)
{
    // The spy exists before start, so a finished signal emitted inside start is counted too. QTRY
    // then runs the event loop for up to 20 seconds until one arrives.
    QSignalSpy finished(&scan, &ProducerScan::finished);
    scan.start(albums);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
}

} // namespace

class ProducerCreditsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { test::clearMetadataCache(); }

    void aReleaseIsFoundInTheCacheOnly_data()
    {
        QTest::addColumn<QString>("musicbrainzId");
        QTest::addColumn<qint64>("entryAge"); // -1: no entry under the id
        QTest::addColumn<bool>("titleSearch");
        QTest::addColumn<bool>("found");
        QTest::newRow("by id") << QStringLiteral("rel") << 0LL << false << true;
        QTest::newRow("by id, 29 days old") << QStringLiteral("rel") << 29 * kDay << false << true;
        QTest::newRow("id without entry, title search present")
            << QStringLiteral("rel") << -1LL << true << false;
        QTest::newRow("id with an entry over 30 days old")
            << QStringLiteral("rel") << 31 * kDay << true << false;
        QTest::newRow("no id: by the title search") << QString() << -1LL << true << true;
        QTest::newRow("no id, no search") << QString() << -1LL << false << false;
    }

    void aReleaseIsFoundInTheCacheOnly()
    {
        QFETCH(QString, musicbrainzId);
        QFETCH(qint64, entryAge);
        QFETCH(bool, titleSearch);
        QFETCH(bool, found);
        const QByteArray json =
            test::releaseWithCredits({{QStringLiteral("Rudy"), QStringLiteral("producer")}});
        // A negative age writes no entry; otherwise the entry is written with that age.
        if (entryAge >= 0)
            test::writeCachedRelease(musicbrainzId, json, entryAge);
        // The searched release sits under its own id and is reached only through the title search
        // for the album's default artist and title.
        if (titleSearch) {
            test::writeCachedRelease(QStringLiteral("searched"), json);
            test::writeReleaseSearch(QStringLiteral("Artist"), QStringLiteral("Title"),
                                     QStringLiteral("searched"));
        }
        const std::optional<MBRelease> release =
            ProducerCredits::cachedRelease(album(QStringLiteral("a"), musicbrainzId));
        QCOMPARE(release.has_value(), found);
    }

    void theScanFilesEachNameAsWritten()
    {
        ProducerScan scan;
        const QList<Album> albums = seededLibrary();
        runScan(scan, albums);
        QVERIFY(!scan.isLoading());
        // All four albums count as loaded, three included, although it yields no release.
        QCOMPARE(scan.loadedCount(), 4);
        // Two matching roles: one record with both; a role twice: listed twice; case makes two people;
        // a performer and a credit without a name are not filed; "three" has an id and no entry.
        const QStringList expected{
            QStringLiteral("Ann: one [mix, mix]; four [remixer]"),
            QStringLiteral("Rudy: one [producer, mastering]; two [Executive Producer]"),
            QStringLiteral("rudy: one [producer]"),
        };
        QCOMPARE(described(scan.producerMap()), expected);
        // Roles are lower-cased, listed once each and sorted: "Executive Producer" and the two
        // "mix" credits give "executive producer" and one "mix". Vocals is not a matching role.
        QCOMPARE(scan.allRoles(),
                 (QStringList{QStringLiteral("executive producer"), QStringLiteral("mastering"),
                              QStringLiteral("mix"), QStringLiteral("producer"), QStringLiteral("remixer")}));
        // Three keys, one per distinct name as written: Ann, Rudy and rudy.
        QCOMPARE(scan.nameKeys().size(), 3);
    }

    void anEmptyLibraryEndsAtOnce()
    {
        ProducerScan scan;
        // A scan reports loading before it has been started.
        QVERIFY(scan.isLoading());
        QSignalSpy finished(&scan, &ProducerScan::finished);
        scan.start({});
        // Compared without waiting, because an empty library emits finished inside start.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!scan.isLoading());
        QCOMPARE(scan.loadedCount(), 0);
        QVERIFY(scan.producerMap().isEmpty());
    }

    void aNewScanCountsFromZeroAndReplacesTheMap()
    {
        ProducerScan scan;
        runScan(scan, seededLibrary());
        QCOMPARE(scan.producerMap().size(), 3);
        test::writeCachedRelease(
            QStringLiteral("id-five"),
            test::releaseWithCredits({{QStringLiteral("Nils"), QStringLiteral("balance engineer")}}));
        QSignalSpy finished(&scan, &ProducerScan::finished);
        scan.start({album(QStringLiteral("five"), QStringLiteral("id-five"))});
        // Restarting sets loading again and resets the count to zero at once, while the previous
        // map stays readable until the new scan fills it.
        QVERIFY(scan.isLoading());
        QCOMPARE(scan.loadedCount(), 0);
        QCOMPARE(scan.producerMap().size(), 3); // until the new scan finds a release
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        // The new map and role list hold only album five's credit; nothing from the first scan
        // remains.
        QCOMPARE(described(scan.producerMap()), QStringList{QStringLiteral("Nils: five [balance engineer]")});
        QCOMPARE(scan.allRoles(), QStringList{QStringLiteral("balance engineer")});
    }

    void aStoppedScanWritesNothingMore()
    {
        test::writeCachedRelease(
            QStringLiteral("id-many"),
            test::releaseWithCredits({{QStringLiteral("Rudy"), QStringLiteral("producer")}}));
        QList<Album> many;
        // Three thousand albums sharing one cached release.
        for (int i = 0; i < 3000; ++i)
            many.append(album(QString::number(i), QStringLiteral("id-many")));
        auto scan = std::make_unique<ProducerScan>();
        QSignalSpy changed(scan.get(), &ProducerScan::changed);
        scan->start(many);
        scan->stop();
        // Counts taken right after stop; they must not move once the pool drains and queued events
        // are delivered.
        const qsizetype seen = changed.size();
        const int counted = scan->loadedCount();
        workPool()->waitForDone();
        // processEvents delivers anything the pool's work queued for this thread before the counts
        // are compared.
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), seen);
        QCOMPARE(scan->loadedCount(), counted);

        // Gone mid-scan: the pool's work ends without touching it.
        scan->start(many);
        // Destroying the scan while its work is pending; this part has no checks and fails only if
        // the finishing work reaches the destroyed scan.
        scan.reset();
        workPool()->waitForDone();
        QCoreApplication::processEvents();
    }

    void theOwnScanKeepsOnlyTheExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two albums") << QStringLiteral("Rudy")
                                    << QStringList{QStringLiteral("one [producer, mastering]"),
                                                   QStringLiteral("two [Executive Producer]")};
        QTest::newRow("other case is another name")
            << QStringLiteral("rudy") << QStringList{QStringLiteral("one [producer]")};
        QTest::newRow("extra space") << QStringLiteral("Rudy ") << QStringList{};
        QTest::newRow("a performer only") << QStringLiteral("Lee") << QStringList{};
        QTest::newRow("found through the title search")
            << QStringLiteral("Ann")
            << QStringList{QStringLiteral("one [mix, mix]"), QStringLiteral("four [remixer]")};
    }

    void theOwnScanKeepsOnlyTheExactName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        // The stop flag stays false, so every album is examined, and the records come back in
        // library order.
        const std::atomic_bool stop = false;
        QStringList found;
        // Matching is exact: "rudy" is another name, "Rudy " with a space matches nothing, and a
        // name credited only as a performer gives no record.
        for (const ProducerAlbum &record : ProducerCredits::albumsCrediting(name, seededLibrary(), stop))
            found.append(record.id + QStringLiteral(" [") + record.roles.join(QStringLiteral(", ")) +
                         QLatin1Char(']'));
        QCOMPARE(found, expected);
    }

    void roleBases_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("base");
        // The rows pin the base: bracketed attributes go, and the rest is trimmed and lower-cased.
        // A role that opens with a bracket keeps its first part, without the opening bracket.
        QTest::newRow("attributes dropped")
            << QStringLiteral("Mastering (vinyl)") << QStringLiteral("mastering");
        QTest::newRow("text around the bracket")
            << QStringLiteral("Recording Engineer (tracks 1\u20133)") << QStringLiteral("recording engineer");
        QTest::newRow("starts with a bracket")
            << QStringLiteral("(assistant) mix (live)") << QStringLiteral("assistant) mix");
        QTest::newRow("spaces and tabs trimmed")
            << QStringLiteral(" \tProducer\t ") << QStringLiteral("producer");
    }

    void roleBases()
    {
        QFETCH(QString, role);
        QFETCH(QString, base);
        QCOMPARE(ProducerCredits::roleBase(role), base);
    }

    void roleLines()
    {
        // Records carry only an id and roles; the album is a default-constructed one.
        auto record = [](const QStringList &roles) {
            return ProducerAlbum{QStringLiteral("x"), Album(), roles};
        };
        // Roles are title-cased and merged by base across records: "Mastering" and "mastering
        // (vinyl)" give a single "Mastering".
        QCOMPARE(ProducerCredits::headerRoleLine(
                     {record({QStringLiteral("mastering")}), record({QStringLiteral("remastered by")})}),
                 QStringLiteral("Mastering, Remastered By"));
        QCOMPARE(ProducerCredits::headerRoleLine(
                     {record({QStringLiteral("Mastering"), QStringLiteral("mastering (vinyl)")})}),
                 QStringLiteral("Mastering"));
        // Within one album the roles come out sorted, so "Executive Producer" precedes "Producer".
        QCOMPARE(ProducerCredits::albumRoleLine(
                     record({QStringLiteral("Producer"), QStringLiteral("executive producer")})),
                 QStringLiteral("Executive Producer, Producer"));
        QCOMPARE(ProducerCredits::capitalizedWords(QStringLiteral("MIX engineer")),
                 QStringLiteral("Mix Engineer"));
        // An empty list of records gives an empty line.
        QCOMPARE(ProducerCredits::headerRoleLine({}), QString());
    }
};

QUENLARK_TEST_MAIN(ProducerCreditsTest)
#include "tst_producercredits.moc"
