/*
 * Exercises the pressing sidecar kept in each album folder: certifying fetches a release from a
 * local Discogs fixture and writes it as sorted, indented JSON, PressingCertification encodes,
 * decodes and reads that file, and PressingStore holds pressings in memory keyed by canonical
 * folder path while writing them through to disk. initTestCase serves one release (1234567) and
 * points the library path at a temporary directory, and init clears the metadata cache before
 * every test. Tests build album folders inside that directory, write or plant files there, then
 * compare the bytes on disk, what read and get return, and the store's signals and log lines.
 */
#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "services/DiscogsRelease.h"
#include "services/Endpoints.h"
#include "services/PressingCertification.h"
#include "services/PressingStore.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using test::HttpFixture;

namespace {

// The sidecar's name is taken from PressingCertification, so every path built below follows it.
const QString kFile = QString::fromLatin1(PressingCertification::kFileName);

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A failed open yields a marker text instead of empty bytes, so a failing comparison shows the
    // file was unreadable rather than empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY and QCOMPARE return from this helper on failure; the test is already marked failed,
    // but its caller keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A complete pressing with no detail members set; tests write it with set and expect exactly it
// back from get or read.
PressingInfo samplePressing()
{
    PressingInfo info;
    info.discogsId = 42;
    info.catalogNumber = QStringLiteral("PLR 042");
    info.label = QStringLiteral("Polar Records");
    info.country = QStringLiteral("Sweden");
    info.year = QStringLiteral("1997");
    info.formats = {QStringLiteral("Vinyl (LP, Album)")};
    info.masteringEngineer = QStringLiteral("Lena Vark");
    info.url = QStringLiteral("https://www.discogs.com/release/42");
    return info;
}

// A pressing file as another program (or an older Quenlark) may have written it, with `info`'s
// members given as JSON text.
QByteArray sidecar(const QByteArray &infoMembers, const QByteArray &certifiedAt = "2024-05-01T12:34:56Z")
{
    // Plain concatenation: infoMembers must be comma-separated members without a trailing comma.
    // Version and certifiedBy are always included, so only rows that edit the result afterwards
    // can drop them.
    return "{\"version\": 2, \"certifiedAt\": \"" + certifiedAt +
           "\", \"certifiedBy\": \"Quenlark\", \"info\": {" + infoMembers + "}}";
}

// The members a readable file needs. Year and masteringEngineer are present but empty, which shows
// that empty text still counts. Rows edit this text by search and replace, so each piece they
// search for, such as "7," for discogsId, must occur only once.
const QByteArray kRequiredMembers =
    R"x("discogsId": 7, "catalogNumber": "C-1", "label": "L", "country": "DE", )x"
    R"x("year": "", "formats": ["CD"], "masteringEngineer": "", "url": "u")x";

} // namespace

// Shares one Discogs fixture and one temporary music library across all tests; folders made by
// album stay until the object is destroyed.
class PressingStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> discogs;
    QTemporaryDir music;

    QString album(const QString &name)
    {
        const QString path = music.filePath(name);
        // mkpath makes intermediate folders, so "Nova Lux/Blue Hour" creates both levels. An
        // existing folder is reused, so every row of the data-driven read test writes into the
        // same "Readers" folder.
        QDir().mkpath(path);
        return path;
    }

    // Certifies and waits until the store is done with it.
    std::optional<PressingInfo> certify(const QString &path, qint64 id)
    {
        // Each call uses a new store and waits for its certified signal. The signal's second
        // argument is the optional pressing: empty when the release is unknown or the folder is
        // not written.
        PressingStore store;
        QSignalSpy done(&store, &PressingStore::certified);
        store.certify(path, id);
        // qFatal ends the whole test run, because a store that never signals would leave nothing
        // to compare.
        if (!done.wait(10000))
            qFatal("no end of certification");
        return done.first().at(1).value<std::optional<PressingInfo>>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Only /releases/1234567 is served, from a recorded reply; release 999, used below, has no
        // reply.
        discogs = test::openServiceFixture({Endpoints::Service::Discogs});
        discogs->serveJson("/releases/1234567",
                           HttpFixture::readReplyFile("services/replies/discogs/release.json"));
        // Certified folders must lie inside this library; the last test certifies a folder outside
        // it.
        AppSettings::shared()->setMusicLibraryPath(music.path());
    }
    // Clears cached metadata before each test, so no test starts with what an earlier one left in
    // the cache.
    void init() { test::clearMetadataCache(); }

    void certifyingWritesTheDiscogsReleaseAsThePressingFile()
    {
        const QString folder = album("Nova Lux/Blue Hour");
        // One second back, then truncated to whole seconds at the check below, because the file
        // stores no milliseconds: a start at 10:00:05.730 gives a lower bound of 10:00:04.000.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const std::optional<PressingInfo> info = certify(folder, 1234567);
        QVERIFY(info);

        QByteArray written = readFile(folder + '/' + kFile);
        // Captures a whole-second UTC stamp with a Z suffix. A stamp with milliseconds or an
        // offset does not match and fails the test.
        static const QRegularExpression date(
            QStringLiteral(R"x("certifiedAt": "(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")x"));
        const QRegularExpressionMatch match = date.match(QString::fromUtf8(written));
        QVERIFY2(match.hasMatch(), written.constData());
        const QDateTime certifiedAt = QDateTime::fromString(match.captured(1), Qt::ISODate);
        QVERIFY(certifiedAt >= before.addMSecs(-before.time().msec()) &&
                certifiedAt <= QDateTime::currentDateTimeUtc());
        // The stamp is the only part that varies, so it is swapped for <now> and the rest is
        // compared byte for byte.
        written.replace(match.captured(1).toUtf8(), "<now>");

        // The expected file shows the format: keys sorted at every level, a four-space indent, a
        // trailing newline, '/' escaped as '\/', detail members filled from the recorded release,
        // and version stored as a number.
        const QByteArray expected = R"x({
    "certifiedAt": "<now>",
    "certifiedBy": "Quenlark",
    "info": {
        "catalogNumber": "PLR 042",
        "country": "Sweden",
        "cutBy": "Tom Ekdal, Per Sand",
        "discogsId": 1234567,
        "formats": [
            "Vinyl (LP, Album)",
            "CD",
            " (Promo)"
        ],
        "label": "Polar Records",
        "masteringEngineer": "Lena Vark, Ines Holm",
        "matrixRunout": "Side A: XYZ-1 A · XYZ-1 B · NORDPRESS 97",
        "mixedAt": "Hallway Studios",
        "pressedAt": "Nordpress",
        "recordedAt": "Studio Blå",
        "url": "https:\/\/www.discogs.com\/release\/1234567-Nova-Lux-Blue-Hour",
        "year": "1997"
    },
    "version": 2
}
)x";
        QCOMPARE(written, expected);
        // What was written reads back as the pressing, and the store holds it.
        QCOMPARE(PressingCertification::read(folder), info);
        // A new store holds nothing for this folder in memory, so get must find the file that
        // certification wrote.
        PressingStore store;
        QCOMPARE(store.get(folder), info);
    }

    void encodingWritesEveryKeySortedWithEmptyValues()
    {
        PressingInfo info = samplePressing();
        // An empty format list is still written, as [].
        info.formats.clear();
        PressingCertification::Sidecar file;
        // The 789 milliseconds are dropped when encoding, so the decoded time checked at the end
        // has whole seconds.
        file.certifiedAt = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56, 789), Qt::UTC);
        file.info = info;
        const QByteArray expected = R"x({
    "certifiedAt": "2024-05-01T12:34:56Z",
    "certifiedBy": "Quenlark",
    "info": {
        "catalogNumber": "PLR 042",
        "country": "Sweden",
        "cutBy": "",
        "discogsId": 42,
        "formats": [],
        "label": "Polar Records",
        "masteringEngineer": "Lena Vark",
        "matrixRunout": "",
        "mixedAt": "",
        "pressedAt": "",
        "recordedAt": "",
        "url": "https:\/\/www.discogs.com\/release\/42",
        "year": "1997"
    },
    "version": 2
}
)x";
        // Detail members the sample leaves unset are written as empty strings, so every key
        // appears.
        QCOMPARE(PressingCertification::encode(file), expected);
        const auto decoded = PressingCertification::decode(expected);
        QVERIFY(decoded);
        QCOMPARE(decoded->info, info);
        QCOMPARE(decoded->certifiedAt, QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::UTC));
    }

    // Each row varies one thing in an otherwise readable file. Detail members may be null or
    // numbers. The stamp may carry an offset, but not fractional seconds or a missing zone.
    // Required members must exist with their types: discogsId a whole number, year as text,
    // formats a list of text.
    void aPressingFileReadsOnlyWhenComplete_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("readable");
        QTest::newRow("required keys only") << sidecar(kRequiredMembers) << true;
        QTest::newRow("details null or numbers")
            << sidecar(kRequiredMembers + R"x(, "cutBy": null, "mixedAt": 3)x") << true;
        QTest::newRow("date with an offset")
            << sidecar(kRequiredMembers, "2024-05-01T14:34:56+02:00") << true;
        QTest::newRow("date with fractional seconds")
            << sidecar(kRequiredMembers, "2024-05-01T12:34:56.5Z") << false;
        QTest::newRow("date without a zone") << sidecar(kRequiredMembers, "2024-05-01T12:34:56") << false;
        QTest::newRow("url missing") << sidecar(QByteArray(kRequiredMembers).replace(R"x(, "url": "u")x", ""))
                                     << false;
        QTest::newRow("discogsId as text")
            << sidecar(QByteArray(kRequiredMembers).replace("7,", "\"7\",")) << false;
        QTest::newRow("discogsId not whole")
            << sidecar(QByteArray(kRequiredMembers).replace("7,", "7.5,")) << false;
        QTest::newRow("year as a number")
            << sidecar(QByteArray(kRequiredMembers).replace(R"x("year": "")x", R"x("year": 1977)x")) << false;
        QTest::newRow("a format not text")
            << sidecar(QByteArray(kRequiredMembers).replace(R"x(["CD"])x", "[1]")) << false;
        // These two rows edit the whole sidecar, because version and certifiedBy lie outside info.
        QTest::newRow("certifiedBy missing")
            << QByteArray(sidecar(kRequiredMembers)).replace(R"x("certifiedBy": "Quenlark", )x", "") << false;
        QTest::newRow("version missing")
            << QByteArray(sidecar(kRequiredMembers)).replace(R"x("version": 2, )x", "") << false;
        // Truncated JSON and an empty file both read as nothing.
        QTest::newRow("not JSON") << QByteArray("{\"version\": 2,") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void aPressingFileReadsOnlyWhenComplete()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, readable);
        const QString folder = album("Readers");
        // WriteOnly truncates, so each row replaces the previous row's file in the shared folder.
        writeFile(folder + '/' + kFile, file);
        QCOMPARE(PressingCertification::read(folder).has_value(), readable);
    }

    void detailsMissingFromTheFileReadAsEmpty()
    {
        const QString folder = album("No details");
        writeFile(folder + '/' + kFile, sidecar(kRequiredMembers));
        const std::optional<PressingInfo> info = PressingCertification::read(folder);
        QVERIFY(info);
        QCOMPARE(info->discogsId, 7);
        QCOMPARE(info->formats, QStringList{"CD"});
        QCOMPARE(info->cutBy, QString());
        // Only required members are present, so hasDetailedInfo is false until a detail member
        // such as matrixRunout is added below.
        QVERIFY(!info->hasDetailedInfo());

        writeFile(folder + '/' + kFile, sidecar(kRequiredMembers + R"x(, "matrixRunout": "A1")x"));
        QVERIFY(PressingCertification::read(folder)->hasDetailedInfo());
    }

    void getReadsTheFolderUntilItFindsAPressing()
    {
        const QString folder = album("Later");
        PressingStore store;
        QSignalSpy changed(&store, &PressingStore::cacheChanged);
        // A missing file gives nullopt without emitting cacheChanged, and the miss is not
        // remembered: the next get reads the folder again and finds the file written in between.
        QCOMPARE(store.get(folder), std::nullopt);
        writeFile(folder + '/' + kFile, sidecar(kRequiredMembers));
        QCOMPARE(store.get(folder)->catalogNumber, QStringLiteral("C-1"));
        // Exactly one cacheChanged, for the pressing found on disk.
        QCOMPARE(changed.size(), 1);

        // Once held, the pressing comes from memory.
        QVERIFY(QFile::remove(folder + '/' + kFile));
        QCOMPARE(store.get(folder)->catalogNumber, QStringLiteral("C-1"));
        // set emits cacheChanged and writes the file, which is why the file can be removed again
        // below; get still answers from memory.
        store.set(folder, samplePressing());
        QCOMPARE(changed.size(), 2);
        QVERIFY(QFile::remove(folder + '/' + kFile));
        QCOMPARE(store.get(folder), samplePressing());
    }

    void pathsThroughALinkShareTheEntry()
    {
        const QString folder = album("Real");
        // Alias is a symbolic link to Real.
        QVERIFY(QFile::link(folder, music.filePath("Alias")));
        PressingStore store;
        store.set(music.filePath("Alias"), samplePressing());
        // The entry is keyed by the canonical path, so the link and the ".." spelling below reach
        // the same entry, and the file lands in the real folder.
        QCOMPARE(store.cache().keys(), QStringList{QFileInfo(folder).canonicalFilePath()});
        QCOMPARE(store.get(folder + "/../Real"), samplePressing());
        QCOMPARE(PressingCertification::read(folder), samplePressing());
    }

    void aLinkPlantedAsThePressingFileIsReplacedNotFollowed()
    {
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("notes.txt");
        writeFile(victim, "keep me");
        const QString folder = album("Planted");
        // The sidecar's name is planted as a symbolic link to a file in another directory.
        QVERIFY(QFile::link(victim, folder + '/' + kFile));

        PressingStore store;
        store.set(folder, samplePressing());
        // The link's target keeps its bytes, a regular file takes the link's place, and the folder
        // holds nothing else, hidden temporary files included.
        QCOMPARE(readFile(victim), QByteArray("keep me"));
        QVERIFY(!QFileInfo(folder + '/' + kFile).isSymLink());
        QCOMPARE(PressingCertification::read(folder), samplePressing());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{kFile});
    }

    void aReplacedPressingFileKeepsItsMode()
    {
        const QString folder = album("Mode");
        const QString path = folder + '/' + kFile;
        writeFile(path, "{}");
        // Mode 0640 is set on the file before set replaces it.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        PressingStore().set(folder, samplePressing());
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // 07777 keeps the permission and special bits of st_mode and drops the file-type bits.
        QCOMPARE(after.st_mode & 07777, mode_t(0640));
    }

    void aPressingThatCannotBeWrittenStaysInMemory()
    {
        // A folder in the file's place cannot be replaced by a file, whoever runs the test.
        const QString folder = album("Blocked");
        QVERIFY(QDir().mkpath(folder + '/' + kFile));
        QStringList lines;
        // Log lines go to this list while set runs; the empty sink set afterwards stops the
        // collecting before the checks.
        Diagnostics::setSink([&](const QString &line) { lines << line; });
        PressingStore store;
        store.set(folder, samplePressing());
        Diagnostics::setSink({});
        QCOMPARE(store.get(folder), samplePressing());
        QVERIFY(QFileInfo(folder + '/' + kFile).isDir());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{kFile});
        // Exactly one diagnostic line is logged, while the pressing stays in memory and the
        // blocking directory stays in place.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("[Pressing] Could not write"), qPrintable(lines.first()));
    }

    void aReleaseDiscogsDoesNotKnowChangesNothing()
    {
        const QString folder = album("Unknown release");
        // Checked before certifying, so nullopt here shows that no pressing existed to begin with.
        const std::optional<PressingInfo> before = PressingStore().get(folder);
        // 999 has no reply in the fixture, so certification yields nullopt and writes no file.
        QCOMPARE(certify(folder, 999), std::nullopt);
        QCOMPARE(before, std::nullopt);
        QVERIFY(!QFile::exists(folder + '/' + kFile));
    }

    void certificationReplacesAnEarlierPressing()
    {
        const QString folder = album("Recertified");
        // An earlier sidecar, for discogsId 7, is replaced by the certified release.
        writeFile(folder + '/' + kFile, sidecar(kRequiredMembers));
        QVERIFY(certify(folder, 1234567));
        QCOMPARE(PressingCertification::read(folder)->discogsId, 1234567);
    }

    void aFolderOutsideTheLibraryIsNotWrittenWhenTheReleaseArrives()
    {
        QTemporaryDir outside;
        // Release 1234567 is served, so the nullopt and the absent file come from the folder lying
        // outside the library path set in initTestCase.
        QCOMPARE(certify(outside.path(), 1234567), std::nullopt);
        QVERIFY(!QFile::exists(outside.filePath(kFile)));
    }
};

QUENLARK_TEST_MAIN(PressingStoreTest)
#include "tst_pressingstore.moc"
