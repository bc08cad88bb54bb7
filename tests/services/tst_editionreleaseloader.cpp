/*
 * Drives EditionReleaseLoader::loadReleaseInfo with the real MusicBrainz and Discogs services
 * against a scripted HTTP fixture, and checks the exact sequence of requests and written entries.
 * init opens the fixture and connects its requestReceived signal, so each request target is
 * appended to log. The callbacks from recordingDelivery append an entry each time the loader
 * writes a release, so both streams interleave in log in the order they happen. A test must call
 * serve before starting the loader, because serve scripts every reply the loader may ask for. Each
 * data row pairs editions and scripted search answers with the full expected log.
 */
#include "core/AppSettings.h"
#include "services/EditionReleaseLoader.h"
#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/AlbumBuilder.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

// The MusicBrainz releases the fixture knows, by letter: id, catalogue number, country, barcode.
struct FixtureRelease {
    QString letter;
    QString id;
    QString catalogNumber;
    QString country;
    QString barcode;
};

// The rows rely on these differences: A and B share a catalogue number that differs only in case,
// B has neither country nor barcode, and C has no catalogue number.
const QList<FixtureRelease> kMusicBrainz{
    {"A", "aaaaaaaa-0000-4000-8000-000000000001", "PLR 042", "GB", "5012345678900"},
    {"B", "bbbbbbbb-0000-4000-8000-000000000002", "plr 042", "", ""},
    {"C", "cccccccc-0000-4000-8000-000000000003", "", "JP", "4988001234567"},
};
// An id the fixture does not know: its look-up fails (404).
const QString kUnknownId = QStringLiteral("dddddddd-0000-4000-8000-000000000004");

// The Discogs releases the fixture knows: id and catalogue number.
const QList<QPair<int, QString>> kDiscogs{{101, "PLR 042"}, {102, ""}, {103, "plr 042"}, {104, "plr 042"}};

// A letter outside the table, such as "X" in the rows, yields kUnknownId, which gives a row a
// release id whose look-up fails.
QString idOf(const QString &letter)
{
    for (const FixtureRelease &release : kMusicBrainz) {
        if (release.letter == letter)
            return release.id;
    }
    return kUnknownId;
}

// An id outside the table comes back unchanged, so an unexpected release still shows in the log
// under its raw id.
QString letterOf(const QString &id)
{
    for (const FixtureRelease &release : kMusicBrainz) {
        if (release.id == id)
            return release.letter;
    }
    return id;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds the body served for a release look-up, with one label-info holding the catalogue number;
// for B the country and barcode are empty strings.
QByteArray musicBrainzRelease(const FixtureRelease &release)
{
    const QJsonObject labelInfo{{"catalog-number", release.catalogNumber},
                                {"label", QJsonObject{{"name", "Polar Records"}}}};
    return json({{"id", release.id},
                 {"country", release.country},
                 {"barcode", release.barcode},
                 {"label-info", QJsonArray{labelInfo}}});
}

// Every Discogs release has country "UK" and one label; only the catalogue number differs, and
// that decides whether a MusicBrainz re-check follows.
QByteArray discogsRelease(int id, const QString &catalogNumber)
{
    const QJsonObject label{{"name", "Polar Records"}, {"catno", catalogNumber}};
    return json({{"id", id}, {"country", "UK"}, {"labels", QJsonArray{label}}});
}

// A MusicBrainz search answer whose first release is the fixture's release `letter`.
QByteArray mbHit(const QString &letter)
{
    return json({{"releases", QJsonArray{QJsonObject{{"id", idOf(letter)}}}}});
}

// A Discogs search answer with these hits (id and country), in this order.
QByteArray dgHits(const QList<QPair<int, QString>> &hits)
{
    // Each hit carries a "CD" format; the rows vary only the id and the country of each hit.
    QJsonArray results;
    for (const auto &[id, country] : hits)
        results.append(QJsonObject{{"id", id}, {"country", country}, {"format", QJsonArray{"CD"}}});
    return json({{"results", results}});
}

QByteArray dgHit(int id)
{
    return dgHits({{id, "UK"}});
}

// The request targets, exactly as they reach the server. Every edition here is by "Aurora Fields";
// every title search is for "Northern Lights"; a label is always "Polar Records".
const QString kArtistField = QStringLiteral("%20AND%20artist%3A%22Aurora%20Fields%22");
const QString kLabelField = QStringLiteral("%20AND%20label%3A%22Polar%20Records%22");

enum class Label { Without, With };

// The inc list and the query must match the loader's request character for character, because the
// log is compared on raw targets.
QString mbById(const QString &letter)
{
    return "/ws/2/release/" + idOf(letter) +
           "?inc=artist-credits+labels+recordings+release-groups+url-rels+artist-rels+recording-level-rels+"
           "genres"
           "&fmt=json";
}

// encodedCatno must already be percent-encoded as on the wire, for example "PLR%20042" or
// "plr%20042"; its case is kept, which is how the rows tell a search by A's number from one by
// 103's number.
QString mbByCatalog(const QString &encodedCatno, Label label)
{
    return "/ws/2/release/?query=catno%3A%22" + encodedCatno + "%22" + kArtistField +
           (label == Label::With ? kLabelField : QString()) + "&fmt=json&limit=5";
}

QString mbByTitle(Label label)
{
    return "/ws/2/release/?query=release%3A%22Northern%20Lights%22" + kArtistField +
           (label == Label::With ? kLabelField : QString()) + "&fmt=json&limit=5";
}

// Unlike the MusicBrainz form, the label travels in its own parameter and no artist is sent.
QString dgByCatalog(const QString &encodedCatno, Label label)
{
    return "/database/search?catno=" + encodedCatno +
           (label == Label::With ? QStringLiteral("&label=Polar%20Records") : QString());
}

QString dgByBarcode(const QString &barcode)
{
    return "/database/search?barcode=" + barcode;
}

// The Discogs title search sends artist and title together as one free-text query.
QString dgByTitle()
{
    return QStringLiteral("/database/search?q=Aurora%20Fields%20Northern%20Lights&type=release");
}

QString dgRelease(int id)
{
    return "/releases/" + QString::number(id);
}

// What the loader wrote, as it appears in the log between the requests.
QString mbEntry(const QString &edition, const QString &letter)
{
    // Must format identically to the strings recordingDelivery appends, since both are compared as
    // plain strings in one list.
    return "releaseInfo[" + edition + "] = " + letter;
}

QString dgEntry(const QString &edition, int id)
{
    return "discogsInfo[" + edition + "] = " + QString::number(id);
}

// The defaults give edition e1, titled "Northern Lights", with label "Polar Records"; a title such
// as "Northern Lights (POL-7)" carries the catalogue number that the loader then searches by.
struct EditionSpec {
    QString id = QStringLiteral("e1");
    QString title = QStringLiteral("Northern Lights");
    QString label = QStringLiteral("Polar Records");
    QString releaseLetter{}; // the edition's MusicBrainz album id, by letter; empty for none
    QString catalogNumber{}; // the edition's own, which the look-up must never use
};

// Artist and country are fixed as "Aurora Fields" and "DE". An empty releaseLetter leaves the
// album id empty; any other letter, even an unknown one, sets an id through idOf.
Album editionOf(const EditionSpec &spec)
{
    return test::AlbumBuilder(spec.id)
        .artist(QStringLiteral("Aurora Fields"))
        .title(spec.title)
        .label(spec.label)
        .catalogNumber(spec.catalogNumber)
        .country(QStringLiteral("DE"))
        .musicbrainzAlbumId(spec.releaseLetter.isEmpty() ? QString() : idOf(spec.releaseLetter));
}

// One scripted scenario for eachEditionFollowsThePlan.
struct PlanRow {
    QList<EditionSpec> editions{};
    // Search targets that find something, with the answer; every other search finds nothing.
    QList<QPair<QString, QByteArray>> answers{};
    // The requests (targets) and the entries written, in the order they happened.
    QStringList log{};
};

} // namespace

// Needed so PlanRow can be a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(PlanRow)

// The release look-ups of the edition comparison, per edition, with the real MusicBrainz and Discogs
// services against a scripted web server: which requests are made, in which order, and what is written
// between them.
class EditionReleaseLoaderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // Written by both the fixture's request signal and the delivery callbacks; it is cleared in
    // init so each test sees only its own traffic.
    QStringList log;

    // Scripts the fixture in a fixed order. First come catch-all empty answers for both search
    // paths, so any unscripted search finds nothing. Then come the bodies of every known
    // MusicBrainz and Discogs release, and last the row's answers. Each answer target is split at
    // its first '?' into path and query, so its body is served only for that exact query.
    void serve(const QList<QPair<QString, QByteArray>> &answers)
    {
        server->serveJson("/ws/2/release/", R"({"releases": []})");
        server->serveJson("/database/search", R"({"results": []})");
        for (const FixtureRelease &release : kMusicBrainz)
            server->serveJson(("/ws/2/release/" + release.id).toUtf8(), musicBrainzRelease(release));
        for (const auto &[id, catno] : kDiscogs)
            server->serveJson(dgRelease(id).toUtf8(), discogsRelease(id, catno));
        for (const auto &[target, body] : answers) {
            const QByteArray raw = target.toUtf8();
            const qsizetype mark = raw.indexOf('?');
            server->serveJson(raw.left(mark), raw.mid(mark + 1), body);
        }
    }

    // An empty stillWanted is passed on unchanged; only the stop tests supply one. The MusicBrainz
    // callback logs the release by letter through letterOf, and the Discogs callback logs it by
    // numeric id.
    EditionReleaseLoader::Delivery recordingDelivery(std::function<bool()> stillWanted = {})
    {
        return {.stillWanted = std::move(stillWanted),
                .mbRelease = [this](const QString &id,
                                    const MBRelease &r) { log << mbEntry(id, letterOf(r.id)); },
                .dgRelease = [this](const QString &id,
                                    const DiscogsRelease &r) { log << dgEntry(id, int(r.id)); }};
    }

    static QList<Album> editionsOf(const QList<EditionSpec> &specs)
    {
        QList<Album> editions;
        for (const EditionSpec &spec : specs)
            editions << editionOf(spec);
        return editions;
    }

private Q_SLOTS:
    // A zero interval lets MusicBrainz requests go out without waiting between them. The Discogs
    // key and secret are set once here; withoutDiscogsCredentialsOnlyMusicBrainzIsAsked restores
    // the key after clearing it.
    void initTestCase()
    {
        MusicBrainzService::requestSpacing().setInterval(0ms);
        AppSettings::shared()->setDiscogsKey(QStringLiteral("key-123"));
        AppSettings::shared()->setDiscogsSecret(QStringLiteral("secret-456"));
    }

    // The metadata cache is cleared so that no stored answer from an earlier test stands in place
    // of a request in the log. The logging connection is made before any test code runs, so it
    // sees every request.
    void init()
    {
        test::clearMetadataCache();
        log.clear();
        server = test::openServiceFixture({Endpoints::Service::MusicBrainz, Endpoints::Service::Discogs});
        connect(server.get(), &HttpFixture::requestReceived, this,
                [this](const HttpFixture::Request &request) { log << QString::fromUtf8(request.target); });
    }

    void cleanup() { test::closeServiceFixture(server); }

    void eachEditionFollowsThePlan_data()
    {
        QTest::addColumn<PlanRow>("row");
        const QString pol7 = QStringLiteral("POL-7");
        const QString plr042 = QStringLiteral("PLR%20042");

        // With no editions, the loader must finish without a single request or entry.
        QTest::newRow("no editions: nothing is asked") << PlanRow{};

        // Traced: "X" gives an unknown id whose look-up fails, so MusicBrainz is searched by POL-7
        // with label, then without, then by title, which finds A. Discogs is searched by POL-7,
        // then by A's "PLR 042", then by A's barcode, then by title, which finds 101. Because
        // 101's "PLR 042" equals A's, no re-check follows.
        QTest::newRow("release id that fails: the searches follow; equal catalogue numbers: no re-check")
            << PlanRow{.editions = {{.title = "Northern Lights (POL-7)", .releaseLetter = "X"}},
                       .answers = {{mbByTitle(Label::With), mbHit("A")}, {dgByTitle(), dgHit(101)}},
                       .log = {mbById("X"), mbByCatalog(pol7, Label::With), mbByCatalog(pol7, Label::Without),
                               mbByTitle(Label::With), mbById("A"), mbEntry("e1", "A"),
                               dgByCatalog(pol7, Label::With), dgByCatalog(plr042, Label::With),
                               dgByBarcode("5012345678900"), dgByTitle(), dgRelease(101),
                               dgEntry("e1", 101)}};

        // The edition's own POL-7 never appears; only the title is searched, which finds C. C has
        // no catalogue number, so Discogs starts from C's barcode and finds 102, whose empty
        // catalogue number triggers no re-check.
        QTest::newRow("no catalogue number in the title, the edition's own unused; Discogs by barcode; "
                      "a Discogs release without catalogue number: no re-check")
            << PlanRow{.editions = {{.catalogNumber = "POL-7"}},
                       .answers = {{mbByTitle(Label::Without), mbHit("C")},
                                   {dgByBarcode("4988001234567"), dgHit(102)}},
                       .log = {mbByTitle(Label::With), mbByTitle(Label::Without), mbById("C"),
                               mbEntry("e1", "C"), dgByBarcode("4988001234567"), dgRelease(102),
                               dgEntry("e1", 102)}};

        // With an empty label, every search runs once, without label. Discogs finds 103, whose
        // "plr 042" equals A's "PLR 042" except for case. MusicBrainz is therefore searched again
        // by 103's number and finds B, and B's entry follows A's for the same edition.
        QTest::newRow("empty label: no label searches, Discogs without label; catalogues differing in case: "
                      "re-check replaces")
            << PlanRow{.editions = {{.title = "Northern Lights (POL-7)", .label = ""}},
                       .answers = {{mbByCatalog(pol7, Label::Without), mbHit("A")},
                                   {dgByCatalog(pol7, Label::Without), dgHit(103)},
                                   {mbByCatalog("plr%20042", Label::Without), mbHit("B")}},
                       .log = {mbByCatalog(pol7, Label::Without), mbById("A"), mbEntry("e1", "A"),
                               dgByCatalog(pol7, Label::Without), dgRelease(103), dgEntry("e1", 103),
                               mbByCatalog("plr%20042", Label::Without), mbById("B"), mbEntry("e1", "B")}};

        // The release came through the edition's own id, so 103's catalogue number, differing from
        // A's only in case, leads to no further search, even though one is scripted.
        QTest::newRow("release by the edition's own id: no re-check, though the catalogues differ in case")
            << PlanRow{.editions = {{.releaseLetter = "A"}},
                       .answers = {{dgByCatalog(plr042, Label::With), dgHit(103)},
                                   {mbByCatalog("plr%20042", Label::Without), mbHit("B")}},
                       .log = {mbById("A"), mbEntry("e1", "A"), dgByCatalog(plr042, Label::With),
                               dgRelease(103), dgEntry("e1", 103)}};

        // Of the two hits, the one without a country ranks first only when the country asked for is empty.
        const QByteArray twoCountries = dgHits({{101, "UK"}, {104, ""}});
        // No MusicBrainz search finds anything, so Discogs is asked with no country and picks 101;
        // in the next row, B's empty country picks 104 instead. 101's "PLR 042" is then searched
        // in MusicBrainz and finds A, the edition's only MusicBrainz entry. The edition's own
        // CAT-99 is never used.
        QTest::newRow("no MusicBrainz release: no country for Discogs; the re-check gives the only entry")
            << PlanRow{
                   .editions = {{.title = "Northern Lights (POL-7)", .label = "", .catalogNumber = "CAT-99"}},
                   .answers = {{dgByCatalog(pol7, Label::Without), twoCountries},
                               {mbByCatalog(plr042, Label::Without), mbHit("A")}},
                   .log = {mbByCatalog(pol7, Label::Without), mbByTitle(Label::Without),
                           dgByCatalog(pol7, Label::Without), dgRelease(101), dgEntry("e1", 101),
                           mbByCatalog(plr042, Label::Without), mbById("A"), mbEntry("e1", "A")}};

        // B's country is the empty string, so of the two hits, 104, which has no country, is
        // taken.
        QTest::newRow("a MusicBrainz release without country: Discogs is given the empty country")
            << PlanRow{.editions = {{.title = "Northern Lights (POL-7)", .label = ""}},
                       .answers = {{mbByCatalog(pol7, Label::Without), mbHit("B")},
                                   {dgByCatalog(pol7, Label::Without), twoCountries}},
                       .log = {mbByCatalog(pol7, Label::Without), mbById("B"), mbEntry("e1", "B"),
                               dgByCatalog(pol7, Label::Without), dgRelease(104), dgEntry("e1", 104)}};

        // "(POL-7)" leaves no title once the catalogue number is taken out, so no title search is
        // made. With nothing scripted, Discogs gets only its catalogue search with label.
        QTest::newRow("empty search title: catalogue searches only")
            << PlanRow{.editions = {{.title = "(POL-7)"}},
                       .log = {mbByCatalog(pol7, Label::With), mbByCatalog(pol7, Label::Without),
                               dgByCatalog(pol7, Label::With)}};

        // e1 is finished, through its id and then Discogs, before any request for e2. e2 starts
        // with a title search without label, because its label is empty, and goes on to Discogs
        // from C's barcode.
        QTest::newRow("two editions: the first one's entries are written before the second is asked for")
            << PlanRow{.editions = {{.releaseLetter = "A"},
                                    {.id = "e2", .title = "Northern Lights (2021 Remaster)", .label = ""}},
                       .answers = {{dgByCatalog(plr042, Label::With), dgHit(101)},
                                   {mbByTitle(Label::Without), mbHit("C")},
                                   {dgByBarcode("4988001234567"), dgHit(102)}},
                       .log = {mbById("A"), mbEntry("e1", "A"), dgByCatalog(plr042, Label::With),
                               dgRelease(101), dgEntry("e1", 101), mbByTitle(Label::Without), mbById("C"),
                               mbEntry("e2", "C"), dgByBarcode("4988001234567"), dgRelease(102),
                               dgEntry("e2", 102)}};
    }

    // waitFor runs the event loop until the loader's task ends, so the log is complete when it is
    // compared.
    void eachEditionFollowsThePlan()
    {
        QFETCH(PlanRow, row);
        serve(row.answers);
        QCoro::waitFor(EditionReleaseLoader::loadReleaseInfo(editionsOf(row.editions), recordingDelivery()));
        QCOMPARE(log, row.log);
    }

    // The key is restored before QCOMPARE, so a failing comparison, which returns at once, does
    // not leave later tests without Discogs.
    void withoutDiscogsCredentialsOnlyMusicBrainzIsAsked()
    {
        AppSettings::shared()->setDiscogsKey(QString());
        serve({});
        QCoro::waitFor(
            EditionReleaseLoader::loadReleaseInfo({editionOf({.releaseLetter = "A"})}, recordingDelivery()));
        AppSettings::shared()->setDiscogsKey(QStringLiteral("key-123"));
        QCOMPARE(log, (QStringList{mbById("A"), mbEntry("e1", "A")}));
    }

    // leaveAt is the target whose arrival at the server flips stillWanted to false; expected is
    // the log up to the point where the loader stops.
    void stopsBeforeItsNextRequestOnceNoLongerWanted_data()
    {
        QTest::addColumn<QString>("leaveAt");
        QTest::addColumn<QStringList>("expected");
        const QString pol7 = QStringLiteral("POL-7");
        // The answer already asked for is still awaited, but neither written nor followed.
        QTest::newRow("during the first request")
            << mbByCatalog(pol7, Label::Without)
            << QStringList{mbByCatalog(pol7, Label::Without), mbById("A")};
        // Leaving during the Discogs search still lets release 103 be fetched, but its entry is
        // not written and the second edition is never asked for.
        QTest::newRow("during the Discogs search")
            << dgByCatalog(pol7, Label::Without)
            << QStringList{mbByCatalog(pol7, Label::Without), mbById("A"), mbEntry("e1", "A"),
                           dgByCatalog(pol7, Label::Without), dgRelease(103)};
    }

    // The flag lives in a shared_ptr, so the signal handler and the stillWanted callback each hold
    // a copy and see the same value. This handler is connected after init's logging one, so the
    // target is logged before the flag changes. The second edition, with release C, must never be
    // requested.
    void stopsBeforeItsNextRequestOnceNoLongerWanted()
    {
        QFETCH(QString, leaveAt);
        QFETCH(QStringList, expected);
        serve({{mbByCatalog("POL-7", Label::Without), mbHit("A")},
               {dgByCatalog("POL-7", Label::Without), dgHit(103)}});
        auto wanted = std::make_shared<bool>(true);
        connect(server.get(), &HttpFixture::requestReceived, this,
                [wanted, leaveAt](const HttpFixture::Request &r) {
                    if (QString::fromUtf8(r.target) == leaveAt)
                        *wanted = false;
                });
        // A second edition that would be asked for next.
        const QList<Album> editions{editionOf({.title = "Northern Lights (POL-7)", .label = ""}),
                                    editionOf({.id = "e2", .releaseLetter = "C"})};
        QCoro::waitFor(
            EditionReleaseLoader::loadReleaseInfo(editions, recordingDelivery([wanted] { return *wanted; })));
        QCOMPARE(log, expected);
    }
};

QUENLARK_TEST_MAIN(EditionReleaseLoaderTest)
#include "tst_editionreleaseloader.moc"
