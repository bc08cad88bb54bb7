/*
 * Tests the label page's Wikipedia look-up against a scripted HTTP fixture whose search endpoint
 * returns no hits. The page first asks for the summary titled with the name plus "record label",
 * and asks for the bare name only when that misses. shownPanel builds and shows a page and waits
 * for lookUpFinished, and bareNameAsked then inspects the requests the fixture recorded.
 */
#include "services/Endpoints.h"
#include "support/AlbumBuilder.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/browsers/LabelDetailPanel.h"

#include <QSignalSpy>

#include <memory>

using test::HttpFixture;

namespace {

// The summary paths for the name with the words "record label" added, and for the bare name.
const QByteArray kWithWords = "/en/api/rest_v1/page/summary/Polar_Records_record_label";
const QByteArray kBare = "/en/api/rest_v1/page/summary/Polar_Records";

QByteArray summary()
{
    // A recorded summary with its name swapped for Polar Records.
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/wikipedia/summary.json"))
        .replace("Nova Lux", "Polar Records");
}

LabelInfo labelNamed(const QString &name)
{
    const Album album = test::AlbumBuilder(QStringLiteral("x/y"))
                            .title(QStringLiteral("Y"))
                            .label(name == QStringLiteral("Unknown") ? QString() : name);
    LabelInfo label;
    label.id = name.toLower();
    label.name = name;
    label.albumCount = 1;
    label.albums = {album};
    return label;
}

} // namespace

// The label page's encyclopaedia look-up against a scripted Wikipedia: the order of its two searches and
// what the summary shows.
class TestLabelPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpFixture> server;

    std::unique_ptr<LabelDetailPanel> shownPanel(const QString &name = QStringLiteral("Polar Records"))
    {
        auto panel = std::make_unique<LabelDetailPanel>(
            labelNamed(name), [] {}, [](const Album &) {});
        QSignalSpy finished(panel.get(), &LabelDetailPanel::lookUpFinished);
        panel->resize(600, 700);
        panel->show();
        // The wait runs inside a lambda because QTRY_COMPARE returns from the enclosing function
        // on failure, and this function returns a value; it allows up to 30 seconds for exactly
        // one finish.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000); }();
        return panel;
    }

    bool bareNameAsked() const
    {
        for (const HttpFixture::Request &request : server->requests()) {
            // The trailing "&" matches a search for the bare name only, not one with more words
            // after it.
            if (request.path == kBare || request.target.contains("srsearch=Polar%20Records&"))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        // Each test starts with an empty metadata cache, so no earlier summary can answer without
        // a request.
        test::clearMetadataCache();
        server = test::openServiceFixture({Endpoints::Service::Wikipedia});
        server->serveJson("/en/w/api.php", HttpFixture::readReplyFile(QStringLiteral(
                                               "services/replies/wikipedia/search-empty.json")));
    }

    void cleanup() { test::closeServiceFixture(server); }

    void aHitForTheRecordLabelSparesTheBareName()
    {
        server->serveJson(kWithWords, summary());
        // The bare-name summary reads "town" where the other reads "dream pop band", so the
        // extract shows which of the two was used.
        server->serveJson(kBare, summary().replace("dream pop band", "town"));
        const auto panel = shownPanel();
        QVERIFY(panel->labelWiki());
        QVERIFY(!bareNameAsked());
        QVERIFY(test::textOf(panel.get(), QStringLiteral("wikiExtract"))
                    .contains(QStringLiteral("dream pop band")));
        QVERIFY(test::shown(panel.get(), QStringLiteral("readMore")));
    }

    void aMissThenTheBareNamesSummary()
    {
        server->serveJson(kBare, summary());
        const auto panel = shownPanel();
        QVERIFY(bareNameAsked());
        // The record-label summary was asked for once and missed before the bare name was tried.
        QVERIFY(server->requestCount(kWithWords) == 1);
        QVERIFY(panel->labelWiki());
        QVERIFY(test::shown(panel.get(), QStringLiteral("labelWiki")));
    }

    void nothingFoundShowsNoSummary()
    {
        const auto panel = shownPanel();
        QVERIFY(!panel->labelWiki());
        QVERIFY(!test::part(panel.get(), QStringLiteral("labelWiki")));
    }

    void aSummaryWithoutAPageShowsItsTextAlone()
    {
        // Renaming the content_urls key leaves the summary without a page address.
        server->serveJson(kWithWords, summary().replace("\"content_urls\"", "\"no_urls\""));
        const auto panel = shownPanel();
        QVERIFY(panel->labelWiki());
        QVERIFY(panel->labelWiki()->pageURL.isEmpty());
        QVERIFY(test::shown(panel.get(), QStringLiteral("wikiExtract")));
        QVERIFY(!test::part(panel.get(), QStringLiteral("readMore")));
    }

    void theRowOfAlbumsWithoutALabelIsLookedUpNowhere()
    {
        const auto panel = shownPanel(QStringLiteral("Unknown"));
        QVERIFY(!panel->labelWiki());
        // The unlabelled row sends no request at all.
        QVERIFY(server->requests().isEmpty());
    }
};

QUENLARK_TEST_MAIN(TestLabelPanel)
#include "tst_labelpanel.moc"
