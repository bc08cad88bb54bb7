/*
 * Tests that AlbumInfoLoader::loadInfo asks its look-ups in a set order and delivers what it
 * finds. A Script stands in for the file tags and every remote look-up. Each look-up lambda logs
 * its call as "name(arg|…)" text and answers with a record named for that exact call, so a test
 * can compare the whole call log and the names left in the found fields. Script::run hands the
 * loader a copy of the fields an earlier run left, waits for the load to finish, and logs each
 * delivery in order. Data-driven rows give the inputs, tags, answers and expected calls. Other
 * slots check delivery order, the reuse of fields already found, and a run that stops being wanted
 * partway.
 */
#include "services/AlbumInfoLoader.h"
#include "support/ReadyTask.h"
#include "support/ScriptedReleases.h"
#include "support/TestEnvironment.h"

#include <QHash>

namespace {

using test::ready;
using test::scriptedDgRelease;
using test::scriptedMbRelease;

using Tags = QMap<QString, QString>;
using Inputs = AlbumInfoLoader::Inputs;

const QString kLibrary = QStringLiteral("/music");
const QString kFile = QStringLiteral("Miles Davis/Kind of Blue/01 So What.flac");
// The library root joined to kFile, because readFileTags logs the full path the loader passes it.
const QString kTagCall = QStringLiteral("tags(/music/Miles Davis/Kind of Blue/01 So What.flac)");
const QString kArtistCall = QStringLiteral("mbArtist(Miles Davis)");
const QString kWikiArtistCall = QStringLiteral("wikiArtist(Miles Davis)");
// The default release search: the artist and the title, with each absent format, country and label
// shown as "-".
const QString kSearchCall = QStringLiteral("mbSearch(Miles Davis|Kind of Blue|-|-|-)");
const QString kDiscogsSearchCall = QStringLiteral("dgSearch(Miles Davis|Kind of Blue)");
// The three album summary searches for "Kind of Blue" by Miles Davis.
const QStringList kAlbumSearches{"wikiSearch(Kind of Blue Miles Davis album|en)",
                                 "wikiSearch(Kind of Blue (Miles Davis album)|en)",
                                 "wikiSearch(Kind of Blue|en)"};

// Builds the artist record a scripted answer names. The id carries that name, so deliveries and
// outcome show which answer came back. Only "artSlug" gets a Wikipedia slug, which lets rows
// choose between fetching the page summary and searching by name.
MBArtistInfo mbArtist(const QString &name)
{
    MBArtistInfo a;
    a.id = name;
    a.name = QStringLiteral("Miles Davis");
    if (name == QLatin1String("artSlug"))
        a.wikipediaSlug = QStringLiteral("Miles_Davis");
    return a;
}

// Builds the summary a scripted answer names, titled by that name. Only "wikiNamed" has an extract
// that names the artist, and only "wikiEs" is not English. Rows use these to check the title-alone
// acceptance rule and the language rule.
WikiSummary wiki(const QString &name)
{
    WikiSummary s;
    s.title = name;
    s.extract = name == QLatin1String("wikiNamed") ? QStringLiteral("An album by MILES DAVIS.")
                                                   : QStringLiteral("A film of 1959.");
    s.language = name == QLatin1String("wikiEs") ? QStringLiteral("es") : QStringLiteral("en");
    return s;
}

// An optional argument as the call log shows it: "-" when absent.
QString shown(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("-");
}

// Names an optional record by one of its fields, reached through a member pointer, or "-" when
// there is no record. This gives the fixed text the delivery log and outcome compare against.
template <typename T> QString nameOf(const std::optional<T> &value, QString T::*field)
{
    return value ? (*value).*field : QStringLiteral("-");
}

// Scripted look-ups: each call is logged as "name(arg|arg|…)" and answered with the record named for that
// exact call in `answers`, or nothing. `onCall` runs as a call is made.
struct Script {
    Tags tags{};
    QHash<QString, QString> answers{};
    QStringList calls{};
    QStringList deliveries{};
    // Holds the fields delivered so far. Setting them before run stands for what an earlier run
    // left, because run passes a copy of them as the starting state.
    AlbumInfoLoader::Found found{};
    std::function<void(const QString &call)> onCall{};

    // Logs the call, runs onCall, and returns the record name scripted for that exact call text,
    // or nothing.
    std::optional<QString> answer(const QString &call)
    {
        return test::scriptedAnswer(answers, calls, onCall, call);
    }

    // Turns the scripted name into a record with make, or returns an empty optional when the call
    // has no answer. The call is logged either way.
    template <typename T> std::optional<T> record(const QString &call, T (*make)(const QString &))
    {
        const std::optional<QString> name = answer(call);
        return name ? std::optional<T>(make(*name)) : std::nullopt;
    }

    // Builds the look-up table the loader takes. Each entry formats its arguments into the call
    // text that rows expect and returns a task that is already done.
    AlbumInfoLoader::LookUps lookUps()
    {
        using MB = std::optional<MBRelease>;
        using DG = std::optional<DiscogsRelease>;
        using WS = std::optional<WikiSummary>;
        using O = std::optional<QString>;
        AlbumInfoLoader::LookUps table;
        ReleaseIdentifier::LookUps &releases = table.releases;
        // Reading tags is logged but always yields the row's tags. Any answer scripted for this
        // call has no effect.
        releases.readFileTags = [this](QString path) {
            answer(QStringLiteral("tags(%1)").arg(path));
            return ready(tags);
        };
        releases.mbFetchRelease = [this](QString id) {
            return ready<MB>(record(QStringLiteral("fetch(%1)").arg(id), &scriptedMbRelease));
        };
        releases.mbSearchByCatalog = [this](QString artist, QString catno, O label) {
            return ready<MB>(record(QStringLiteral("mbCat(%1|%2|%3)").arg(artist, catno, shown(label)),
                                    &scriptedMbRelease));
        };
        releases.mbSearchRelease = [this](QString artist, QString album, O format, O country, O label) {
            return ready<MB>(record(QStringLiteral("mbSearch(%1|%2|%3|%4|%5)")
                                        .arg(artist, album, shown(format), shown(country), shown(label)),
                                    &scriptedMbRelease));
        };
        releases.dgSearchByCatalog = [this](QString catno, O country, O label, O format) {
            return ready<DG>(record(
                QStringLiteral("dgCat(%1|%2|%3|%4)").arg(catno, shown(country), shown(label), shown(format)),
                &scriptedDgRelease));
        };
        releases.dgSearchByBarcode = [this](QString barcode, O country) {
            return ready<DG>(
                record(QStringLiteral("dgBarcode(%1|%2)").arg(barcode, shown(country)), &scriptedDgRelease));
        };
        releases.dgSearch = [this](QString artist, QString album) {
            return ready<DG>(
                record(QStringLiteral("dgSearch(%1|%2)").arg(artist, album), &scriptedDgRelease));
        };
        table.mbSearchArtist = [this](QString name) {
            return ready(record(QStringLiteral("mbArtist(%1)").arg(name), &mbArtist));
        };
        table.wikiSummary = [this](QString slug) {
            return ready<WS>(record(QStringLiteral("wiki(%1)").arg(slug), &wiki));
        };
        table.wikiSearch = [this](QString query, QString lang) {
            return ready<WS>(record(QStringLiteral("wikiSearch(%1|%2)").arg(query, lang), &wiki));
        };
        table.wikiSearchArtist = [this](QString name) {
            return ready<WS>(record(QStringLiteral("wikiArtist(%1)").arg(name), &wiki));
        };
        return table;
    }

    AlbumInfoLoader::Delivery delivery(std::function<bool()> stillWanted)
    {
        AlbumInfoLoader::Delivery d;
        d.stillWanted = std::move(stillWanted);
        // Each delivery both stores its field and logs it by name, so tests can check the order of
        // the writes as well as the end state.
        d.release = [this](const std::optional<MBRelease> &r) {
            found.release = r;
            deliveries << QStringLiteral("release:") + nameOf(r, &MBRelease::id);
        };
        d.artistInfo = [this](const std::optional<MBArtistInfo> &a) {
            found.artistInfo = a;
            deliveries << QStringLiteral("artistInfo:") + nameOf(a, &MBArtistInfo::id);
        };
        d.discogs = [this](const std::optional<DiscogsRelease> &r) {
            found.discogs = r;
            deliveries << QStringLiteral("discogs:") + nameOf(r, &DiscogsRelease::title);
        };
        d.albumWiki = [this](const std::optional<WikiSummary> &s) {
            found.albumWiki = s;
            deliveries << QStringLiteral("albumWiki:") + nameOf(s, &WikiSummary::title);
        };
        d.artistWiki = [this](const std::optional<WikiSummary> &s) {
            found.artistWiki = s;
            deliveries << QStringLiteral("artistWiki:") + nameOf(s, &WikiSummary::title);
        };
        d.finished = [this] { deliveries << QStringLiteral("finished"); };
        return d;
    }

    void run(const Inputs &inputs, std::function<bool()> stillWanted = {})
    {
        // The loader gets a snapshot of found as its starting state, while the deliveries write
        // into found itself.
        const AlbumInfoLoader::Found current = found;
        QCoro::waitFor(AlbumInfoLoader::loadInfo(inputs, current, kLibrary, delivery(std::move(stillWanted)),
                                                 lookUps()));
    }

    // What the run left, as "release/discogs/albumWiki/artistWiki" names.
    QString outcome() const
    {
        return QStringList{
            nameOf(found.release, &MBRelease::id), nameOf(found.discogs, &DiscogsRelease::title),
            nameOf(found.albumWiki, &WikiSummary::title), nameOf(found.artistWiki, &WikiSummary::title)}
            .join(QLatin1Char('/'));
    }
};

// Fills the default album into any field left null. A field set to an empty string is not null in
// Qt, so it stays empty. Rows use this to mean no artist, no title, or no first track.
Inputs album(const Inputs &changes = {})
{
    Inputs in = changes;
    if (in.artist.isNull())
        in.artist = QStringLiteral("Miles Davis");
    if (in.albumTitle.isNull())
        in.albumTitle = QStringLiteral("Kind of Blue");
    if (in.firstTrackFile.isNull())
        in.firstTrackFile = kFile;
    return in;
}

struct PlanRow {
    // Unless a row says otherwise, it uses the default album, reads no tags, scripts no answers
    // and expects nothing found, shown as "-/-/-/-".
    Inputs inputs = album();
    Tags tags{};
    QHash<QString, QString> answers{};
    QStringList calls{};
    QString outcome = QStringLiteral("-/-/-/-");
};

// Describes a run that stops being wanted while lastCall is in flight, together with the
// deliveries expected before that point.
struct SupersededRow {
    QString lastCall{}; // the run is superseded while this look-up is in flight
    QStringList deliveries{};
};

} // namespace

Q_DECLARE_METATYPE(PlanRow)
Q_DECLARE_METATYPE(SupersededRow)

class AlbumInfoLoaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row lists the exact calls in order, so a missing, extra or reordered look-up fails it.
    void lookUpFollowsItsPlan_data()
    {
        QTest::addColumn<PlanRow>("row");
        // When Wikipedia answers nothing, the three album summary searches are followed by the
        // artist name search.
        const QStringList summaries = kAlbumSearches + QStringList{kWikiArtistCall};
        // The MusicBrainz query by catalogue number with no label. Rows expect it after Discogs
        // answers dgB, and not after dgA, whose catalogue number matches.
        const QString recheck = QStringLiteral("mbCat(Miles Davis|SRCS-971|-)");

        // A fetch by id that returns nothing still skips the release search. Discogs is then asked
        // by the file's catalogue number, and the re-check query still follows and supplies the
        // release.
        QTest::newRow("release id that fails: no search, no Discogs by release, re-check brings one")
            << PlanRow{.inputs = album({.musicbrainzAlbumId = "id-9", .fileCatalog = "SRCS-971"}),
                       .answers = {{"dgCat(SRCS-971|-|-|-)", "dgB"}, {recheck, "mbRe"}},
                       .calls = QStringList{kTagCall, "fetch(id-9)", kArtistCall} + summaries +
                                QStringList{"dgCat(SRCS-971|-|-|-)", recheck},
                       .outcome = "mbRe/dgB/-/-"};
        QTest::newRow("release by the album's id is never re-checked") << PlanRow{
            .inputs = album({.musicbrainzAlbumId = "id-1"}),
            .answers = {{"fetch(id-1)", "mbA"}, {"dgCat(PLR 042|GB|-|-)", "dgB"}, {recheck, "mbRe"}},
            .calls = QStringList{kTagCall, "fetch(id-1)", kArtistCall} + summaries +
                     QStringList{"dgCat(PLR 042|GB|-|-)"},
            .outcome = "mbA/dgB/-/-"};
        QTest::newRow("searched release replaced when Discogs has another catalogue number")
            << PlanRow{.answers = {{kSearchCall, "mbA"}, {"dgCat(PLR 042|GB|-|-)", "dgB"}, {recheck, "mbRe"}},
                       .calls = QStringList{kTagCall, kSearchCall, kArtistCall} + summaries +
                                QStringList{"dgCat(PLR 042|GB|-|-)", recheck},
                       .outcome = "mbRe/dgB/-/-"};
        QTest::newRow("equal catalogue numbers: no re-check")
            << PlanRow{.answers = {{kSearchCall, "mbA"}, {"dgCat(PLR 042|GB|-|-)", "dgA"}},
                       .calls = QStringList{kTagCall, kSearchCall, kArtistCall} + summaries +
                                QStringList{"dgCat(PLR 042|GB|-|-)"},
                       .outcome = "mbA/dgA/-/-"};
        // When Discogs has no answer, the lookup falls from the release's catalogue number to its
        // barcode, then to the EAN tag's barcode, then to the plain search.
        QTest::newRow("Discogs by the release's barcode, then the tags' barcode")
            << PlanRow{.tags = {{"EAN", "49"}},
                       .answers = {{kSearchCall, "mbA"}},
                       .calls = QStringList{kTagCall, kSearchCall, kArtistCall} + summaries +
                                QStringList{"dgCat(PLR 042|GB|-|-)", "dgBarcode(5012345678900|GB)",
                                            "dgBarcode(49|GB)", kDiscogsSearchCall},
                       .outcome = "mbA/-/-/-"};
        // An empty first-track file means no tag read, so the BARCODE tag is never seen. The label
        // and catalogue number come from the album, and the searches widen from label to no label.
        QTest::newRow("album without tracks reads no tags") << PlanRow{
            .inputs = album({.fileLabel = "Columbia", .fileCatalog = "CL 1355", .firstTrackFile = ""}),
            .tags = {{"BARCODE", "49"}},
            .calls =
                QStringList{"mbCat(Miles Davis|CL 1355|Columbia)", "mbCat(Miles Davis|CL 1355|-)",
                            "mbSearch(Miles Davis|Kind of Blue|-|-|Columbia)", kSearchCall, kArtistCall} +
                summaries + QStringList{"dgCat(CL 1355|-|Columbia|-)", kDiscogsSearchCall}};
        QTest::newRow("PUBLISHER is the label when the album has none, uncleaned")
            << PlanRow{.tags = {{"PUBLISHER", "(P) Sony"}},
                       .calls = QStringList{kTagCall, "mbSearch(Miles Davis|Kind of Blue|-|-|(P) Sony)",
                                            kSearchCall, kArtistCall} +
                                summaries + QStringList{kDiscogsSearchCall}};
        // The title's hint becomes format "cd" and country "JP" for MusicBrainz, with the hint
        // stripped from the title. The full title is tried last, and Discogs is asked with format
        // "-".
        QTest::newRow("hints reach MusicBrainz; Discogs gets no format") << PlanRow{
            .inputs = album({.albumTitle = "Kind of Blue (SHM-CD)", .fileCatalog = "SRCS-971"}),
            .tags = {{"LABEL", "Sony"}},
            .calls =
                QStringList{kTagCall, "mbCat(Miles Davis|SRCS-971|Sony)", "mbCat(Miles Davis|SRCS-971|-)",
                            "mbSearch(Miles Davis|Kind of Blue|cd|JP|Sony)",
                            "mbSearch(Miles Davis|Kind of Blue|-|-|Sony)", kSearchCall,
                            "mbSearch(Miles Davis|Kind of Blue (SHM-CD)|-|-|-)", kArtistCall} +
                summaries + QStringList{"dgCat(SRCS-971|-|Sony|-)", kDiscogsSearchCall}};
        QTest::newRow("a disc number in parentheses is no catalogue number") << PlanRow{
            .inputs = album({.albumTitle = "Kind of Blue (Disc 2)"}),
            .calls = QStringList{kTagCall, kSearchCall, "mbSearch(Miles Davis|Kind of Blue (Disc 2)|-|-|-)",
                                 kArtistCall} +
                     summaries + QStringList{kDiscogsSearchCall}};
        // The release carries its own page, so that page is fetched and the album searches are
        // skipped. A Spanish summary from the release's own page is still kept.
        QTest::newRow("the release's page, in Spanish only: no album search")
            << PlanRow{.inputs = album({.musicbrainzAlbumId = "id-1"}),
                       .answers = {{"fetch(id-1)", "mbSlug"}, {"wiki(Kind_of_Blue_(%C3%A1lbum))", "wikiEs"}},
                       .calls = {kTagCall, "fetch(id-1)", kArtistCall, "wiki(Kind_of_Blue_(%C3%A1lbum))",
                                 kWikiArtistCall, kDiscogsSearchCall},
                       .outcome = "mbSlug/-/wikiEs/-"};
        // Only the third search, the bare title, demands that the extract name the artist.
        // "wikiNamed" does.
        QTest::newRow("the title alone: accepted when the extract names the artist")
            << PlanRow{.answers = {{kAlbumSearches.at(2), "wikiNamed"}},
                       .calls = QStringList{kTagCall, kSearchCall, kArtistCall} + summaries +
                                QStringList{kDiscogsSearchCall},
                       .outcome = "-/-/wikiNamed/-"};
        QTest::newRow("the title alone: refused when the extract does not name the artist")
            << PlanRow{.answers = {{kAlbumSearches.at(2), "wikiOther"}},
                       .calls = QStringList{kTagCall, kSearchCall, kArtistCall} + summaries +
                                QStringList{kDiscogsSearchCall}};
        // Any answer to the first album search is kept without the artist check, and no further
        // album search is made.
        QTest::newRow("an earlier album search ends the album searches")
            << PlanRow{.answers = {{kAlbumSearches.at(0), "wikiOther"}},
                       .calls = {kTagCall, kSearchCall, kArtistCall, kAlbumSearches.at(0), kWikiArtistCall,
                                 kDiscogsSearchCall},
                       .outcome = "-/-/wikiOther/-"};
        // The blank artist still fills its slot in each query, which gives the doubled spaces and
        // the empty first arguments.
        QTest::newRow("empty artist: no title-alone search and no artist searches") << PlanRow{
            .inputs = album({.artist = ""}),
            .answers = {{"wikiSearch(Kind of Blue|en)", "wikiOther"}},
            .calls = {kTagCall, "mbSearch(|Kind of Blue|-|-|-)", "wikiSearch(Kind of Blue  album|en)",
                      "wikiSearch(Kind of Blue ( album)|en)", "dgSearch(|Kind of Blue)"}};
        QTest::newRow("artist record with a page: its summary, no name search")
            << PlanRow{.answers = {{kArtistCall, "artSlug"}, {"wiki(Miles_Davis)", "wikiArtist"}},
                       .calls = QStringList{kTagCall, kSearchCall, kArtistCall} + kAlbumSearches +
                                QStringList{"wiki(Miles_Davis)", kDiscogsSearchCall},
                       .outcome = "-/-/-/wikiArtist"};
        QTest::newRow("artist record without a page: the name search")
            << PlanRow{.answers = {{kArtistCall, "artBare"}, {kWikiArtistCall, "wikiArtist"}},
                       .calls = QStringList{kTagCall, kSearchCall, kArtistCall} + summaries +
                                QStringList{kDiscogsSearchCall},
                       .outcome = "-/-/-/wikiArtist"};
        // With no title, every release search and album summary search is skipped, and so is
        // Discogs. Only the tags and the two artist look-ups remain.
        QTest::newRow("empty title: no title search at all") << PlanRow{
            .inputs = album({.albumTitle = ""}), .calls = {kTagCall, kArtistCall, kWikiArtistCall}};
    }
    void lookUpFollowsItsPlan()
    {
        QFETCH(PlanRow, row);
        // Only tags and answers come from the row; the call log, deliveries and found fields start
        // empty.
        Script script{.tags = row.tags, .answers = row.answers};
        script.run(row.inputs);
        QCOMPARE(script.calls, row.calls);
        QCOMPARE(script.outcome(), row.outcome);
        // Whatever was found, "finished" is the last delivery.
        QCOMPARE(script.deliveries.last(), QStringLiteral("finished"));
    }

    void fieldsAreDeliveredAsTheyAreWritten()
    {
        Script script{.answers = {{kSearchCall, "mbA"},
                                  {kArtistCall, "artSlug"},
                                  {kAlbumSearches.at(1), "wikiAlbum"},
                                  {"wiki(Miles_Davis)", "wikiArtist"},
                                  {"dgBarcode(5012345678900|GB)", "dgB"},
                                  {"mbCat(Miles Davis|SRCS-971|-)", "mbRe"}}};
        script.run(album());
        // A field can be delivered empty before its value arrives, as albumWiki and discogs are
        // here. The re-check's release mbRe replaces mbA after Discogs answers.
        QCOMPARE(script.deliveries, (QStringList{"release:mbA", "artistInfo:artSlug", "albumWiki:-",
                                                 "albumWiki:wikiAlbum", "artistWiki:wikiArtist", "discogs:-",
                                                 "discogs:dgB", "release:mbRe", "finished"}));
    }

    void fieldsLeftByAnEarlierRunAreNotSoughtAgain()
    {
        Script script;
        script.found.albumWiki = wiki(QStringLiteral("wikiOld"));
        script.found.artistWiki = wiki(QStringLiteral("wikiOldArtist"));
        script.found.discogs = scriptedDgRelease(QStringLiteral("dgOld"));
        // The three preset fields stand for an earlier run, so only the release and artist
        // look-ups are made.
        script.run(album());
        // The release and the artist are always written; nothing else is sought.
        QCOMPARE(script.calls, (QStringList{kTagCall, kSearchCall, kArtistCall}));
        QCOMPARE(script.outcome(), QStringLiteral("-/dgOld/wikiOld/wikiOldArtist"));
    }

    // Each row names the call during which the run stops being wanted, and the deliveries made
    // before that point. Later stages expect more of them.
    void supersededRunSendsAndDeliversNothingMore_data()
    {
        QTest::addColumn<SupersededRow>("row");
        QTest::newRow("while the tags are read") << SupersededRow{kTagCall, {}};
        QTest::newRow("while MusicBrainz is asked") << SupersededRow{kArtistCall, {}};
        QTest::newRow("during the album summary")
            << SupersededRow{kAlbumSearches.at(0), {"release:mbA", "artistInfo:-"}};
        QTest::newRow("during Discogs") << SupersededRow{
            "dgCat(PLR 042|GB|-|-)", {"release:mbA", "artistInfo:-", "albumWiki:wikiAlbum", "artistWiki:-"}};
        QTest::newRow("during the re-check") << SupersededRow{
            "mbCat(Miles Davis|SRCS-971|-)",
            {"release:mbA", "artistInfo:-", "albumWiki:wikiAlbum", "artistWiki:-", "discogs:dgB"}};
    }
    void supersededRunSendsAndDeliversNothingMore()
    {
        QFETCH(SupersededRow, row);
        Script script{.answers = {{kSearchCall, "mbA"},
                                  {kAlbumSearches.at(0), "wikiAlbum"},
                                  {"dgCat(PLR 042|GB|-|-)", "dgB"},
                                  {"mbCat(Miles Davis|SRCS-971|-)", "mbRe"}}};
        bool wanted = true;
        // wanted turns false as the named call is made, so the loader can only see the change
        // after that call returns.
        script.onCall = [&](const QString &call) {
            if (call == row.lastCall)
                wanted = false;
        };
        script.run(album(), [&] { return wanted; });
        // The named call is the last one logged: nothing is sent after the run stops being wanted.
        // The exact delivery list shows that nothing more is delivered either, not even
        // "finished".
        QCOMPARE(script.calls.last(), row.lastCall);
        QCOMPARE(script.deliveries, row.deliveries);
    }
};

QUENLARK_TEST_MAIN(AlbumInfoLoaderTest)
#include "tst_albuminfoloader.moc"
