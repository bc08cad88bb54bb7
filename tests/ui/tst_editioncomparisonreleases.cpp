#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/AlbumBuilder.h"
#include "support/EventLoop.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/editions/EditionRow.h"

#include <QCoroTask>

#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

const QString kTaggedId = QStringLiteral("98629010-55e7-4233-9dcb-5a3e8b03a20c");
const QString kOtherId = QStringLiteral("db4473a2-37e6-42be-83c2-cf361beb807b");

QByteArray releasePath(const QString &id)
{
    return "/ws/2/release/" + id.toUtf8();
}

// An edition of "Northern Lights" by "Aurora Fields" in folder `id`, tagged with a MusicBrainz release id.
Album edition(const QString &id, const QString &releaseId)
{
    return test::AlbumBuilder(id)
        .artist(QStringLiteral("Aurora Fields"))
        .title(QStringLiteral("Northern Lights"))
        .musicbrainzAlbumId(releaseId)
        .tracks({test::TrackBuilder(id + QStringLiteral("/1.flac"))});
}

std::unique_ptr<EditionComparisonView> page(const Album &album, const QList<Album> &library)
{
    EditionComparisonView::Inputs inputs;
    inputs.album = album;
    inputs.allAlbums = library;
    inputs.onBack = [] {};
    auto view = std::make_unique<EditionComparisonView>(std::move(inputs));
    // Nothing to measure here: every file fails at once.
    view->setAnalyser([](const QString &) -> std::optional<DR14Analyzer::Result> { return std::nullopt; });
    view->resize(900, 700);
    return view;
}

QString detail(const EditionRow *row, const QString &label)
{
    for (const EditionComparison::ReleaseDetail &d : row->details()) {
        if (d.label == label)
            return d.value;
    }
    return {};
}

} // namespace

// The comparison page's release look-ups, with the real MusicBrainz service against a scripted server:
// what the rows show as releases arrive, and what leaving the page stops.
class EditionComparisonReleasesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

private Q_SLOTS:
    void initTestCase() { MusicBrainzService::requestSpacing().setInterval(0ms); }

    void init()
    {
        test::clearMetadataCache();
        server = test::openServiceFixture({Endpoints::Service::MusicBrainz});
        server->serveJson("/ws/2/release/", R"({"releases": []})");
    }

    void cleanup() { test::closeServiceFixture(server); }

    void aRowShowsItsReleaseWhileLaterEditionsAreStillLookedUp()
    {
        server->serveJson(releasePath(kTaggedId),
                          HttpFixture::readReplyFile("services/replies/musicbrainz/release.json"));
        server->serve(releasePath(kOtherId),
                      HttpFixture::Reply().never()); // the second edition's look-up hangs
        const Album one = edition("A/one", kTaggedId);
        auto view = page(one, {one, edition("A/two", kOtherId)});
        view->show();

        QTRY_VERIFY(server->requestCount(releasePath(kOtherId)) == 1);
        EditionRow *first = view->rows().at(0);
        QCOMPARE(first->edition().id, QStringLiteral("A/one"));
        QCOMPARE(view->releaseInfo().value("A/one").id, kTaggedId);
        QCOMPARE(detail(first, "Catalog"), QStringLiteral("PLR 042"));
        QCOMPARE(detail(first, "Barcode"), QStringLiteral("5012345678900"));
        QCOMPARE(detail(first, "Country"), QStringLiteral("GB"));
        QCOMPARE(detail(first, "Producer"), QStringLiteral("Mark Hale"));
        QCOMPARE(detail(first, "Mastering"), QStringLiteral("Iris Vale"));
        EditionRow *second = view->rows().at(1);
        QVERIFY(!view->releaseInfo().contains("A/two"));
        QCOMPARE(detail(second, "Catalog"), QString());
    }

    void leavingThePageStopsItsLookUpBeforeTheNextRequest_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("hidden") << false;
        QTest::newRow("destroyed") << true;
    }

    void leavingThePageStopsItsLookUpBeforeTheNextRequest()
    {
        QFETCH(bool, destroy);
        // A page whose own showing found no editions; the look-up is then started for the showing by hand,
        // so that the test can wait for its end.
        const Album one = edition("A/one", kTaggedId);
        auto view = page(one, {});
        view->show();
        QVERIFY(test::queuedCallsDelivered());
        view->setAllAlbums({one, edition("A/two", kOtherId)});
        server->serve(
            releasePath(kTaggedId),
            HttpFixture::Reply(200, HttpFixture::readReplyFile("services/replies/musicbrainz/release.json")));
        connect(server.get(), &HttpFixture::requestReceived, this, [&view, destroy] {
            if (destroy)
                view.reset();
            else
                view->hide();
        });

        QCoro::Task<> run = view->loadReleaseInfo();
        QCoro::waitFor(std::move(run));

        // The answer in flight was neither written nor followed by a search or the next edition.
        QCOMPARE(server->targets().size(), 1);
        QCOMPARE(server->requests().first().path, releasePath(kTaggedId));
        if (!destroy) {
            QVERIFY(view->releaseInfo().isEmpty());
            QVERIFY(detail(view->rows().first(), "Catalog").isEmpty());
        }
    }
};

QUENLARK_TEST_MAIN(EditionComparisonReleasesTest)
#include "tst_editioncomparisonreleases.moc"
