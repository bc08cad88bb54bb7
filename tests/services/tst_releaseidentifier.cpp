/*
 * Tests ReleaseIdentifier::loadReleaseInfo, which reads a track's tags, tries MusicBrainz and
 * Discogs look-ups in a fixed order, and hands the file tags and both releases to delivery
 * callbacks. Script replaces every look-up with a lambda that logs the call as text, answers from
 * a table keyed by exact call strings and returns an already finished task, so QCoro::waitFor
 * completes each run synchronously. Each data row states album fields, tags and answers along with
 * the expected call log and deliveries, so the rows record the cascade's order and arguments.
 * Other tests check which tags fill FileTags, that a run stops once stillWanted turns false, and
 * the installable standard tag reader.
 */
#include "services/ReleaseIdentifier.h"
#include "support/AlbumBuilder.h"
#include "support/ReadyTask.h"
#include "support/ScriptedReleases.h"
#include "support/TestEnvironment.h"

#include <QHash>

#include <memory>

namespace {

using test::ready;

using Tags = QMap<QString, QString>;

const QString kArtist = QStringLiteral("Miles Davis");
const QString kLibrary = QStringLiteral("/music");
const QString kFile = QStringLiteral("Miles Davis/Kind of Blue/01 So What.flac");
// The first log entry of a run whose album has tracks: kLibrary, a slash and kFile, as passed to
// readFileTags.
const QString kTagCall = QStringLiteral("tags(/music/Miles Davis/Kind of Blue/01 So What.flac)");

// An optional argument as the call log shows it: "-" when absent, "" when empty.
QString shown(const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("-");
    return text->isEmpty() ? QStringLiteral("\"\"") : *text;
}

// Scripted look-ups: each call is logged as "name(arg|arg|…)" and answered with the release named for
// that exact call in `answers`, or nothing. `onCall` runs as a call is made.
struct Script {
    Tags tags{};
    QHash<QString, QString> answers{};
    QStringList calls{};
    QStringList deliveries{};
    FileTags fileTags{};
    std::function<void(const QString &call)> onCall{};

    // Every look-up goes through here, so calls holds every request in order, including tag reads
    // whose answer is ignored.
    std::optional<QString> answer(const QString &call)
    {
        return test::scriptedAnswer(answers, calls, onCall, call);
    }

    // The answer names a scripted release, and deliveries show a MusicBrainz release by that name
    // as its id, for example "mb:mbA". Rows show that such a release sends Discogs to catalogue
    // PLR 042 in GB first, and then to barcode 5012345678900.
    std::optional<MBRelease> mb(const QString &call)
    {
        const auto name = answer(call);
        return name ? std::optional<MBRelease>(test::scriptedMbRelease(*name)) : std::nullopt;
    }

    // Discogs releases are logged by title, so "dg:dgA" stands for the release answered under the
    // name dgA.
    std::optional<DiscogsRelease> dg(const QString &call)
    {
        const auto name = answer(call);
        return name ? std::optional<DiscogsRelease>(test::scriptedDgRelease(*name)) : std::nullopt;
    }

    // Each lambda writes its arguments in parameter order, and the orders differ: the Discogs
    // catalogue search gives country before label, while the MusicBrainz searches put the label
    // last.
    ReleaseIdentifier::LookUps lookUps()
    {
        using MB = std::optional<MBRelease>;
        using DG = std::optional<DiscogsRelease>;
        using O = std::optional<QString>;
        return {
            .readFileTags =
                [this](QString path) {
                    // The tag read is logged through answer, but it always returns the row's tags,
                    // whatever the table holds.
                    answer(QStringLiteral("tags(%1)").arg(path));
                    return ready(tags);
                },
            .mbFetchRelease =
                [this](QString id) { return ready<MB>(mb(QStringLiteral("fetch(%1)").arg(id))); },
            .mbSearchByCatalog =
                [this](QString artist, QString catno, O label) {
                    return ready<MB>(mb(QStringLiteral("mbCat(%1|%2|%3)").arg(artist, catno, shown(label))));
                },
            .mbSearchRelease =
                [this](QString artist, QString album, O format, O country, O label) {
                    return ready<MB>(
                        mb(QStringLiteral("mbSearch(%1|%2|%3|%4|%5)")
                               .arg(artist, album, shown(format), shown(country), shown(label))));
                },
            .dgSearchByCatalog =
                [this](QString catno, O country, O label, O format) {
                    return ready<DG>(dg(QStringLiteral("dgCat(%1|%2|%3|%4)")
                                            .arg(catno, shown(country), shown(label), shown(format))));
                },
            .dgSearchByBarcode =
                [this](QString barcode, O country) {
                    return ready<DG>(dg(QStringLiteral("dgBarcode(%1|%2)").arg(barcode, shown(country))));
                },
            .dgSearch =
                [this](QString artist, QString album) {
                    return ready<DG>(dg(QStringLiteral("dgSearch(%1|%2)").arg(artist, album)));
                },
        };
    }

    // Deliveries are logged in arrival order, and fileTags also keeps the last FileTags for the
    // tag tests. stillWanted stays an empty function unless a test passes one.
    ReleaseIdentifier::Delivery delivery(std::function<bool()> stillWanted = {})
    {
        return {
            .stillWanted = std::move(stillWanted),
            .fileTags =
                [this](const FileTags &t) {
                    deliveries << QStringLiteral("fileTags");
                    fileTags = t;
                },
            .mbRelease =
                [this](const std::optional<MBRelease> &r) {
                    deliveries << QStringLiteral("mb:") + (r ? r->id : QStringLiteral("-"));
                },
            .dgRelease =
                [this](const std::optional<DiscogsRelease> &r) {
                    deliveries << QStringLiteral("dg:") + (r ? r->title : QStringLiteral("-"));
                },
        };
    }

    void run(const Album &album, std::function<bool()> stillWanted = {})
    {
        // Every look-up returns a finished task, so waitFor returns once the cascade has run to
        // its end.
        QCoro::waitFor(
            ReleaseIdentifier::loadReleaseInfo(album, kLibrary, delivery(std::move(stillWanted)), lookUps()));
    }
};

// Defaults shared by every row. Designated initializers override only the fields a row names, and
// files lists one track unless a row empties it.
struct AlbumFields {
    QString title = QStringLiteral("Kind of Blue");
    QString label{};
    QString catalogNumber{};
    QString country{};
    QString musicbrainzAlbumId{};
    QStringList files{kFile};
};

Album makeAlbum(const AlbumFields &fields)
{
    QList<Track> tracks;
    for (const QString &file : fields.files)
        tracks << test::TrackBuilder(file);
    return test::AlbumBuilder(QStringLiteral("Miles Davis/Kind of Blue"))
        .artist(kArtist)
        .title(fields.title)
        .label(fields.label)
        .catalogNumber(fields.catalogNumber)
        .country(fields.country)
        .musicbrainzAlbumId(fields.musicbrainzAlbumId)
        .tracks(tracks);
}

struct CascadeRow {
    AlbumFields album{};
    Tags tags{};
    QHash<QString, QString> answers{};
    QStringList calls{};
    QStringList deliveries{};
};

struct TagRow {
    AlbumFields album{};
    Tags tags{};
    FileTags fileTags{};
};

struct SupersededRow {
    QString lastCall{}; // the run is superseded while this look-up is in flight
    QStringList calls{};
    QStringList deliveries{};
};

} // namespace

// Declared as metatypes so that QTest data columns can hold these structs.
Q_DECLARE_METATYPE(CascadeRow)
Q_DECLARE_METATYPE(TagRow)
Q_DECLARE_METATYPE(SupersededRow)

class ReleaseIdentifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cascadeTriesEachLookUpInTurn_data()
    {
        QTest::addColumn<CascadeRow>("row");
        const QString tagCall = kTagCall;
        // What a run delivers when nothing is found: the file tags and an empty release from each
        // service.
        const QStringList nothingFound{"fileTags", "mb:-", "dg:-"};

        // A resolving id skips every MusicBrainz search; Discogs then searches by the found
        // release's catalogue and country.
        QTest::newRow("release id that resolves: no MusicBrainz search")
            << CascadeRow{.album = {.musicbrainzAlbumId = "id-1"},
                          .answers = {{"fetch(id-1)", "mbA"}, {"dgCat(PLR 042|GB|-|-)", "dgA"}},
                          .calls = {tagCall, "fetch(id-1)", "dgCat(PLR 042|GB|-|-)"},
                          .deliveries = {"fileTags", "mb:mbA", "dg:dgA"}};
        // A failed id falls back in this order: catalogue with label, catalogue without, title
        // with label, title without, then Discogs by catalogue and label with no country, and
        // finally Discogs by title. The "(P) " prefix is cleaned off the label.
        QTest::newRow("release id that fails: catalogue steps, then title; Discogs without a country")
            << CascadeRow{.album = {.label = "(P) Sony Records",
                                    .catalogNumber = "SRCS-971",
                                    .musicbrainzAlbumId = "id-9"},
                          .calls = {tagCall, "fetch(id-9)", "mbCat(Miles Davis|SRCS-971|Sony Records)",
                                    "mbCat(Miles Davis|SRCS-971|-)",
                                    "mbSearch(Miles Davis|Kind of Blue|-|-|Sony Records)",
                                    "mbSearch(Miles Davis|Kind of Blue|-|-|-)",
                                    "dgCat(SRCS-971|-|Sony Records|-)", "dgSearch(Miles Davis|Kind of Blue)"},
                          .deliveries = nothingFound};
        // The label tag cleans to nothing, so only the label-free catalogue search runs, and the
        // found release hands Discogs an empty country, logged as "".
        QTest::newRow("label cleaned to nothing: no catalogue search with a label; empty country passed on")
            << CascadeRow{.tags = {{"LABEL", QString::fromUtf8("℗ ")}, {"CATALOGNUMBER", "ABC-123"}},
                          .answers = {{"mbCat(Miles Davis|ABC-123|-)", "mbBare"}},
                          .calls = {tagCall, "mbCat(Miles Davis|ABC-123|-)", "dgCat(ABC-123|\"\"|-|-)",
                                    "dgSearch(Miles Davis|Kind of Blue)"},
                          .deliveries = {"fileTags", "mb:mbBare", "dg:-"}};
        // The title suffix gives the format hint cd and the country JP for the first search. The
        // Discogs release then names catalogue SRCS-971, which differs from the MusicBrainz one,
        // so a re-check runs, and its hit is delivered as a second mb entry.
        QTest::newRow("hints first, with the label; the format hint reaches Discogs; re-check replaces")
            << CascadeRow{.album = {.title = "Kind of Blue (SHM-CD)"},
                          .tags = {{"LABEL", "Sony"}},
                          .answers = {{"mbSearch(Miles Davis|Kind of Blue|cd|JP|Sony)", "mbA"},
                                      {"dgCat(PLR 042|GB|Sony|cd)", "dgB"},
                                      {"mbCat(Miles Davis|SRCS-971|-)", "mbRe"}},
                          .calls = {tagCall, "mbSearch(Miles Davis|Kind of Blue|cd|JP|Sony)",
                                    "dgCat(PLR 042|GB|Sony|cd)", "mbCat(Miles Davis|SRCS-971|-)"},
                          .deliveries = {"fileTags", "mb:mbA", "dg:dgB", "mb:mbRe"}};
        // The trailing space makes the raw title differ from the cleaned one, so both are
        // searched, the cleaned one first.
        QTest::newRow("raw title searched when it differs from the search title") << CascadeRow{
            .album = {.title = "Kind of Blue "},
            .calls = {tagCall, "mbSearch(Miles Davis|Kind of Blue|-|-|-)",
                      "mbSearch(Miles Davis|Kind of Blue |-|-|-)", "dgSearch(Miles Davis|Kind of Blue)"},
            .deliveries = nothingFound};
        // The catalogue in the title is the one searched, on both services, in place of the
        // album's CL 1355.
        QTest::newRow("title catalogue before the album's; fileTags keep the album's") << CascadeRow{
            .album = {.title = "Kind of Blue (SRCS 971)", .catalogNumber = "CL 1355"},
            .calls = {tagCall, "mbCat(Miles Davis|SRCS 971|-)", "mbSearch(Miles Davis|Kind of Blue|-|-|-)",
                      "mbSearch(Miles Davis|Kind of Blue (SRCS 971)|-|-|-)", "dgCat(SRCS 971|-|-|-)",
                      "dgSearch(Miles Davis|Kind of Blue)"},
            .deliveries = nothingFound};
        // Discogs tries the MusicBrainz release's catalogue, then that release's barcode, then the
        // EAN tag, and stops at the first hit.
        QTest::newRow("Discogs: MusicBrainz's catalogue, its barcode, then the tags' barcode") << CascadeRow{
            .tags = {{"EAN", "4988009"}},
            .answers = {{"mbSearch(Miles Davis|Kind of Blue|-|-|-)", "mbA"},
                        {"dgBarcode(4988009|GB)", "dgA"}},
            .calls = {tagCall, "mbSearch(Miles Davis|Kind of Blue|-|-|-)", "dgCat(PLR 042|GB|-|-)",
                      "dgBarcode(5012345678900|GB)", "dgBarcode(4988009|GB)"},
            .deliveries = {"fileTags", "mb:mbA", "dg:dgA"}};
        // The Discogs catalogue "plr 042" differs from "PLR 042" only in case and still triggers a
        // re-check. The re-check's miss keeps mbA, so no second mb entry follows.
        QTest::newRow("catalogues differing in case: re-check; a miss keeps the release")
            << CascadeRow{.answers = {{"mbSearch(Miles Davis|Kind of Blue|-|-|-)", "mbA"},
                                      {"dgCat(PLR 042|GB|-|-)", "dgb"}},
                          .calls = {tagCall, "mbSearch(Miles Davis|Kind of Blue|-|-|-)",
                                    "dgCat(PLR 042|GB|-|-)", "mbCat(Miles Davis|plr 042|-)"},
                          .deliveries = {"fileTags", "mb:mbA", "dg:dgb"}};
        // With no MusicBrainz release, Discogs searches the barcode tag without a country, and the
        // re-check delivers mbRe after "mb:-".
        QTest::newRow("no MusicBrainz release: the re-check finds one") << CascadeRow{
            .tags = {{"BARCODE", "4988009"}},
            .answers = {{"dgBarcode(4988009|-)", "dgB"}, {"mbCat(Miles Davis|SRCS-971|-)", "mbRe"}},
            .calls = {tagCall, "mbSearch(Miles Davis|Kind of Blue|-|-|-)", "dgBarcode(4988009|-)",
                      "mbCat(Miles Davis|SRCS-971|-)"},
            .deliveries = {"fileTags", "mb:-", "dg:dgB", "mb:mbRe"}};
        // A release fetched by the album's own id is kept even though dgB's catalogue differs from
        // it.
        QTest::newRow("the album's own release is never re-checked")
            << CascadeRow{.album = {.musicbrainzAlbumId = "id-1"},
                          .answers = {{"fetch(id-1)", "mbA"},
                                      {"dgCat(PLR 042|GB|-|-)", "dgB"},
                                      {"mbCat(Miles Davis|SRCS-971|-)", "mbRe"}},
                          .calls = {tagCall, "fetch(id-1)", "dgCat(PLR 042|GB|-|-)"},
                          .deliveries = {"fileTags", "mb:mbA", "dg:dgB"}};
        // No tracks means no tag read; the album's country US is not passed to the Discogs
        // catalogue search.
        QTest::newRow("album without tracks reads no file") << CascadeRow{
            .album = {.label = "Columbia", .catalogNumber = "CL 1355", .country = "US", .files = {}},
            .calls = {"mbCat(Miles Davis|CL 1355|Columbia)", "mbCat(Miles Davis|CL 1355|-)",
                      "mbSearch(Miles Davis|Kind of Blue|-|-|Columbia)",
                      "mbSearch(Miles Davis|Kind of Blue|-|-|-)", "dgCat(CL 1355|-|Columbia|-)",
                      "dgSearch(Miles Davis|Kind of Blue)"},
            .deliveries = nothingFound};
        // Stripping "(SACD)" leaves an empty search title, so only the raw title is searched and
        // Discogs is not tried.
        QTest::newRow("empty search title: only the raw title is searched")
            << CascadeRow{.album = {.title = "1999 (SACD)"},
                          .calls = {tagCall, "mbSearch(Miles Davis|1999 (SACD)|-|-|-)"},
                          .deliveries = nothingFound};
        // With no title at all, the run stops after reading the tags.
        QTest::newRow("empty title: no title search at all")
            << CascadeRow{.album = {.title = ""}, .calls = {tagCall}, .deliveries = nothingFound};
    }
    void cascadeTriesEachLookUpInTurn()
    {
        QFETCH(CascadeRow, row);
        // Only tags and answers come from the row; the Script logs everything else.
        Script script{.tags = row.tags, .answers = row.answers};
        script.run(makeAlbum(row.album));
        QCOMPARE(script.calls, row.calls);
        QCOMPARE(script.deliveries, row.deliveries);
    }

    void fileTagsComeFromTheAlbumThenTheTags_data()
    {
        QTest::addColumn<TagRow>("row");
        QTest::newRow("album fields first")
            << TagRow{{.label = "Columbia", .catalogNumber = "CL 1355", .country = "US"},
                      {{"LABEL", "Sony"}, {"CATALOGNUMBER", "SRCS-971"}, {"RELEASECOUNTRY", "JP"}},
                      {.label = "Columbia", .catalog = "CL 1355", .country = "US"}};
        // TagRow is filled by position here, so the FileTags values follow its member order:
        // label, catalog, country, barcode, then the producer, engineer and mixer values. BARCODE
        // wins over UPC, and MIXER wins over MIXEDBY.
        QTest::newRow("tags when the album has none")
            << TagRow{{},
                      {{"LABEL", "Sony"},
                       {"CATALOGNUMBER", "SRCS-971"},
                       {"RELEASECOUNTRY", "JP"},
                       {"BARCODE", "49"},
                       {"UPC", "50"},
                       {"PRODUCER", "Teo Macero"},
                       {"ENGINEER", "Fred Plaut"},
                       {"MIXER", "A"},
                       {"MIXEDBY", "B"}},
                      {"Sony", "SRCS-971", "JP", "49", "Teo Macero", "Fred Plaut", "A"}};
        // An empty LABEL tag still counts as present, so PUBLISHER is not consulted and label
        // stays empty.
        QTest::newRow("LABEL present but empty wins over PUBLISHER")
            << TagRow{{}, {{"LABEL", ""}, {"PUBLISHER", "Sony"}}, {}};
        QTest::newRow("PUBLISHER alone") << TagRow{{}, {{"PUBLISHER", "Sony"}}, {.label = "Sony"}};
        QTest::newRow("UPC before EAN") << TagRow{{}, {{"UPC", "50"}, {"EAN", "49"}}, {.barcode = "50"}};
        QTest::newRow("EAN alone") << TagRow{{}, {{"EAN", "4988009"}}, {.barcode = "4988009"}};
        QTest::newRow("MIXEDBY before MIXED BY")
            << TagRow{{}, {{"MIXEDBY", "B"}, {"MIXED BY", "C"}}, {.mixer = "B"}};
        QTest::newRow("MIXED BY alone") << TagRow{{}, {{"MIXED BY", "Ann Mix"}}, {.mixer = "Ann Mix"}};
        QTest::newRow("no tags read")
            << TagRow{{.label = "Columbia", .catalogNumber = "CL 1355", .country = "US"},
                      {},
                      {.label = "Columbia", .catalog = "CL 1355", .country = "US"}};
        // Without tracks no tags are read, so the BARCODE and LABEL tags play no part.
        QTest::newRow("no tracks: the album's three fields")
            << TagRow{{.label = "Columbia", .catalogNumber = "CL 1355", .country = "US", .files = {}},
                      {{"BARCODE", "49"}, {"LABEL", "Sony"}},
                      {.label = "Columbia", .catalog = "CL 1355", .country = "US"}};
    }
    void fileTagsComeFromTheAlbumThenTheTags()
    {
        QFETCH(TagRow, row);
        Script script{.tags = row.tags};
        script.run(makeAlbum(row.album));
        // value(0) gives an empty string when nothing was delivered, so a run without deliveries
        // fails the comparison instead of reading out of range.
        QCOMPARE(script.deliveries.value(0), QStringLiteral("fileTags"));
        QCOMPARE(script.fileTags, row.fileTags);
    }

    void supersededRunSendsAndDeliversNothingMore_data()
    {
        QTest::addColumn<SupersededRow>("row");
        const QString mbCat = QStringLiteral("mbCat(Miles Davis|SRCS 971|Sony)");
        const QString dgCat = QStringLiteral("dgCat(SRCS 971|JP|Sony|-)");
        const QString recheck = QStringLiteral("mbCat(Miles Davis|PLR 042|-)");
        // In each row the run is superseded during lastCall: that call is still logged, but
        // neither its result nor anything after it is delivered.
        QTest::newRow("while the tags are read") << SupersededRow{kTagCall, {kTagCall}, {}};
        QTest::newRow("during the MusicBrainz phase")
            << SupersededRow{mbCat, {kTagCall, mbCat}, {"fileTags"}};
        QTest::newRow("during the Discogs phase")
            << SupersededRow{dgCat, {kTagCall, mbCat, dgCat}, {"fileTags", "mb:mbRe"}};
        QTest::newRow("during the re-check")
            << SupersededRow{recheck, {kTagCall, mbCat, dgCat, recheck}, {"fileTags", "mb:mbRe", "dg:dgA"}};
    }
    void supersededRunSendsAndDeliversNothingMore()
    {
        QFETCH(SupersededRow, row);
        // Left alone, the run would deliver fileTags, mb:mbRe, dg:dgA and, after the re-check, mb:mbA.
        Script script{.tags = {{"LABEL", "Sony"}},
                      .answers = {{"mbCat(Miles Davis|SRCS 971|Sony)", "mbRe"},
                                  {"dgCat(SRCS 971|JP|Sony|-)", "dgA"},
                                  {"mbCat(Miles Davis|PLR 042|-)", "mbA"}}};
        bool wanted = true;
        // onCall runs inside the look-up, before it returns, so wanted turns false while that call
        // is in flight.
        script.onCall = [&](const QString &call) {
            if (call == row.lastCall)
                wanted = false;
        };
        // The title's catalogue "SRCS 971" and the LABEL tag drive the first searches.
        script.run(makeAlbum({.title = "Kind of Blue (SRCS 971)"}), [&] { return wanted; });
        QCOMPARE(script.calls, row.calls);
        QCOMPARE(script.deliveries, row.deliveries);
    }

    void unwantedRunDoesNothing()
    {
        Script script;
        // stillWanted is false from the start, so not even the tags are read.
        script.run(makeAlbum({}), [] { return false; });
        QVERIFY(script.calls.isEmpty());
        QVERIFY(script.deliveries.isEmpty());
    }

    void standardFileTagReaderReadsNothingUntilOneIsInstalled()
    {
        // Before a reader is installed, the standard tag look-up yields an empty map.
        const auto before =
            QCoro::waitFor(ReleaseIdentifier::standardLookUps().readFileTags(QStringLiteral("/x.flac")));
        QVERIFY(before.isEmpty());
        // Standard look-ups obtained after this call use the installed reader, which here returns
        // the path under a PATH key.
        ReleaseIdentifier::installFileTagReader([](QString path) { return ready(Tags{{"PATH", path}}); });
        const auto after =
            QCoro::waitFor(ReleaseIdentifier::standardLookUps().readFileTags(QStringLiteral("/x.flac")));
        QCOMPARE(after, (Tags{{"PATH", "/x.flac"}}));
    }
};

QUENLARK_TEST_MAIN(ReleaseIdentifierTest)
#include "tst_releaseidentifier.moc"
