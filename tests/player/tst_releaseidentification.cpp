/*
 * Tests ReleaseIdentifier::loadReleaseInfo end to end against a scripted HTTP server that stands
 * in for MusicBrainz and Discogs, on a FLAC file made with ffmpeg whose container tags carry a
 * label, a mixer, a barcode and a catalogue number. Those tags are read back into FileTags and
 * drive the searches. The test compares the exact ordered list of request targets and the order in
 * which the delivery callbacks fire. initTestCase makes the file and sets up the services once;
 * each test gets a fresh metadata cache and server.
 */
#include "core/AppSettings.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "player/ReleaseLookUps.h"
#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/ReleaseIdentifier.h"
#include "services/RequestSpacing.h"
#include "support/AlbumBuilder.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

// Path of the one track, relative to the temporary library; its directory is the album folder.
const QString kFile = QStringLiteral("Miles Davis/Kind of Blue/01 So What.flac");

QByteArray reply(const QString &name)
{
    // Reply bodies come from files under services/replies/, grouped by service.
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/") + name);
}

// A second of silence in FLAC, with the given container tags.
bool makeTaggedFlac(const QString &path, const QList<QPair<QString, QString>> &tags)
{
    // ffmpeg makes one second of mono silence at 8 kHz from lavfi's anullsrc; each tag is added as
    // -metadata name=value, and -y overwrites any earlier file.
    QStringList arguments{"-v", "error", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "1"};
    for (const auto &[name, value] : tags)
        arguments << "-metadata" << name + QLatin1Char('=') + value;
    arguments << "-y" << path;
    QByteArray output;
    // The directory is made first; ffmpegPath() is dereferenced here, which is why initTestCase
    // checks it before calling.
    return QDir().mkpath(QFileInfo(path).path()) &&
           ProcessRunner::capture(*ProgramFinder::ffmpegPath(), arguments, &output, 60s).succeeded();
}

} // namespace

// The release identification with the real services against a scripted web server, and ffprobe on a
// file made with ffmpeg.
class ReleaseIdentificationTest : public QObject {
    Q_OBJECT
    QTemporaryDir library;
    // Opened for each test by init() and closed by cleanup().
    std::unique_ptr<HttpFixture> server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ProgramFinder::ffprobePath() && ProgramFinder::ffmpegPath(),
                 "ffmpeg and ffprobe must be installed");
        // The label tag carries a leading (P); the searches send the label without it.
        QVERIFY(makeTaggedFlac(library.filePath(kFile), {{"PUBLISHER", "(P) Sony Records"},
                                                         {"MIXED BY", "Ann Mix"},
                                                         {"EAN", "4988009123456"},
                                                         {"CATALOGNUMBER", "SRCS-9710"}}));
        // No spacing between MusicBrainz requests, so the chain of searches is not slowed.
        MusicBrainzService::requestSpacing().setInterval(0ms);
        AppSettings::shared()->setDiscogsKey(QStringLiteral("key-123"));
        AppSettings::shared()->setDiscogsSecret(QStringLiteral("secret-456"));
        ReleaseLookUps::install();
    }

    void init()
    {
        // Empties the metadata cache so that each test sends its requests instead of being
        // answered from an earlier test's results.
        test::clearMetadataCache();
        server = test::openServiceFixture({Endpoints::Service::MusicBrainz, Endpoints::Service::Discogs});
    }

    void cleanup() { test::closeServiceFixture(server); }

    void searchesWithTheCleanedLabelAndTheFilesTags()
    {
        // MusicBrainz knows nothing; Discogs nothing by catalogue number, a release by barcode.
        server->serveJson("/ws/2/release/", reply("musicbrainz/search-empty.json"));
        // A general reply for /database/search; the next route, given a query, answers only the
        // catalogue-number-and-label search, and it finds nothing.
        server->serveJson("/database/search", reply("discogs/search.json"));
        server->serveJson("/database/search", "catno=SRCS-9710&label=Sony%20Records",
                          reply("discogs/search-empty.json"));
        // The release that the barcode search leads to.
        server->serveJson("/releases/1234567", reply("discogs/release.json"));

        const Album album = test::AlbumBuilder(QStringLiteral("Miles Davis/Kind of Blue"))
                                .artist(QStringLiteral("Miles Davis"))
                                .title(QStringLiteral("Kind of Blue"))
                                .tracks({test::TrackBuilder(kFile)});

        // Records the order of deliveries: fileTags, then the MusicBrainz result as its id or mb:-
        // when there is none, then dg.
        QStringList deliveries;
        FileTags fileTags;
        std::optional<DiscogsRelease> dgRelease;
        // stillWanted is left empty; the other three callbacks keep what they are given.
        ReleaseIdentifier::Delivery delivery{
            .stillWanted = {},
            .fileTags =
                [&](const FileTags &t) {
                    deliveries << "fileTags";
                    fileTags = t;
                },
            .mbRelease =
                [&](const std::optional<MBRelease> &r) {
                    deliveries << (r ? r->id : QStringLiteral("mb:-"));
                },
            .dgRelease =
                [&](const std::optional<DiscogsRelease> &r) {
                    deliveries << "dg";
                    dgRelease = r;
                },
        };
        // Runs until every look-up is done, reading the file's tags below the library path.
        QCoro::waitFor(ReleaseIdentifier::loadReleaseInfo(album, library.path(), delivery));

        // Each field's value goes as a quoted phrase (%22 … %22), so every word of it stays in the field.
        const QByteArray artist = "%20AND%20artist%3A%22Miles%20Davis%22";
        const QByteArray label = "%20AND%20label%3A%22Sony%20Records%22";
        // MusicBrainz is searched first, by catalogue number and then by title, each with and then
        // without the label; then Discogs by catalogue number and label, by barcode, and for the
        // release found.
        const QList<QByteArray> expected{
            "/ws/2/release/?query=catno%3A%22SRCS-9710%22" + artist + label + "&fmt=json&limit=5",
            "/ws/2/release/?query=catno%3A%22SRCS-9710%22" + artist + "&fmt=json&limit=5",
            "/ws/2/release/?query=release%3A%22Kind%20of%20Blue%22" + artist + label + "&fmt=json&limit=5",
            "/ws/2/release/?query=release%3A%22Kind%20of%20Blue%22" + artist + "&fmt=json&limit=5",
            "/database/search?catno=SRCS-9710&label=Sony%20Records",
            "/database/search?barcode=4988009123456",
            "/releases/1234567",
            // Discogs' catalogue number differs from none: MusicBrainz is asked by it, without a label.
            "/ws/2/release/?query=catno%3A%22PLR%20042%22" + artist + "&fmt=json&limit=5",
        };
        // The targets are compared in exact order.
        QCOMPARE(server->targets(), expected);

        // The tags come back as written, with the label still carrying its (P).
        const FileTags fromTags{.label = "(P) Sony Records",
                                .catalog = "SRCS-9710",
                                .barcode = "4988009123456",
                                .mixer = "Ann Mix"};
        QCOMPARE(fileTags, fromTags);
        // File tags are delivered before any service result; MusicBrainz found nothing.
        QCOMPARE(deliveries, QStringList({"fileTags", "mb:-", "dg"}));
        QVERIFY(dgRelease);
        QCOMPARE(dgRelease->id, 1234567);
        // The catalogue number from the Discogs release, which led to the last MusicBrainz search.
        QCOMPARE(dgRelease->catalogNumber, QStringLiteral("PLR 042"));
    }
};

QUENLARK_TEST_MAIN(ReleaseIdentificationTest)
#include "tst_releaseidentification.moc"
