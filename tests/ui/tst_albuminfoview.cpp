/*
 * Tests of AlbumInfoView, run without a network. The look-ups in findNothing answer at once with
 * nothing. shownPanel shows a panel whose own run has already ended, then pushes a State into it
 * through the setters. Each check looks up named child widgets and compares which ones exist,
 * their texts and their visibility. Data rows (SectionsRow, CreditsRow) pair a state with the
 * items or lines it should produce. Later tests swap single look-ups for recording or gated ones.
 * They check when a run starts, that equal inputs start none, and that a run superseded by new
 * inputs or outliving its panel writes nothing.
 */
#include "services/Endpoints.h"
#include "support/ProgramStub.h"
#include "support/ReadyTask.h"
#include "support/TestEnvironment.h"
#include "support/player/NoReleaseFound.h"
#include "ui/album/AlbumInfoView.h"
#include "ui/album/CollapsibleSection.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/PlainButton.h"

#include <QDesktopServices>
#include <QLabel>

#include <QCoroSignal>

#include <memory>

namespace {

using test::ready;

using Section = AlbumInfoView::Section;

// Look-ups that find nothing at once.
AlbumInfoLoader::LookUps findNothing()
{
    using WS = std::optional<WikiSummary>;
    // Every look-up the loader may call is filled, each returning an already finished task with an
    // empty result, so a run ends as soon as it starts.
    AlbumInfoLoader::LookUps table;
    table.releases = test::lookUpsFindingNothing([](QString) { return ready(QMap<QString, QString>()); });
    table.mbSearchArtist = [](QString) { return ready<std::optional<MBArtistInfo>>({}); };
    table.wikiSummary = [](QString) { return ready<WS>({}); };
    table.wikiSearch = [](QString, QString) { return ready<WS>({}); };
    table.wikiSearchArtist = [](QString) { return ready<WS>({}); };
    return table;
}

// `label` becomes the file label that the panel compares with a release's label to decide whether
// the release is this edition.
AlbumInfoView::Inputs panelInputs(const QString &label = QStringLiteral("Polar Records"))
{
    return {.artist = QStringLiteral("Aurora Fields"),
            .albumTitle = QStringLiteral("Northern Lights"),
            .fileLabel = label,
            .firstTrackFile = QStringLiteral("Aurora Fields/Northern Lights/01.flac")};
}

// The release id is reused by musicBrainzLinkIsTheReleasePage; the label and credits vary per row.
MBRelease release(const QString &label = QStringLiteral("Polar Records"),
                  QList<MBRelease::Credit> credits = {})
{
    MBRelease r;
    r.id = QStringLiteral("0c8a2e4e-0001");
    r.label = label;
    r.country = QStringLiteral("GB");
    r.date = QStringLiteral("2015-03-02");
    r.catalogNumber = QStringLiteral("PLR 042");
    r.status = QStringLiteral("Official");
    r.credits = std::move(credits);
    return r;
}

// Year 0 is how a row leaves the year unknown; the badge then omits it, and the Discogs section
// has no Year row.
DiscogsRelease discogs(int year = 2015)
{
    DiscogsRelease d;
    d.label = QStringLiteral("Polar Records");
    d.country = QStringLiteral("Sweden");
    d.year = year;
    d.catalogNumber = QStringLiteral("PLR 042");
    d.formats = {QStringLiteral("Vinyl (LP, Album)"), QStringLiteral("CD")};
    // Stored as a bare number; the section shows it as "$12.50".
    d.lowestPrice = QStringLiteral("12.50");
    d.url = QStringLiteral("https://www.discogs.com/release/1234567");
    return d;
}

MBArtistInfo artist(const QString &name = QStringLiteral("Aurora Fields"),
                    QList<MBArtistInfo::Member> members = {})
{
    MBArtistInfo a;
    a.name = name;
    a.area = QStringLiteral("Norway");
    a.beginDate = QStringLiteral("2009");
    a.members = std::move(members);
    return a;
}

// The page URL lets the panel tell the album's summary from the artist's; two summaries with the
// same URL count as one.
WikiSummary summary(const QString &page, const QString &extract = QStringLiteral("An album."))
{
    WikiSummary s;
    s.extract = extract;
    s.pageURL = page;
    return s;
}

const QString kAlbumPage = QStringLiteral("https://en.wikipedia.org/wiki/Northern_Lights_(album)");
const QString kBandPage = QStringLiteral("https://en.wikipedia.org/wiki/Aurora_Fields");
// One producer credit is enough to make the Credits section appear.
const QList<MBRelease::Credit> kCredits{{QStringLiteral("Ann"), QStringLiteral("producer")}};
const QList<MBArtistInfo::Member> kMembers{
    {QStringLiteral("Ada Fields"), QStringLiteral("vocals"), QStringLiteral("2009–present")}};

// What the panel holds, field by field.
struct State {
    bool loading = false;
    QString fileLabel = QStringLiteral("Polar Records");
    std::optional<MBRelease> release{};
    std::optional<MBArtistInfo> artistInfo{};
    std::optional<DiscogsRelease> discogs{};
    std::optional<WikiSummary> albumWiki{};
    std::optional<WikiSummary> artistWiki{};
};

struct SectionsRow {
    State state{};
    QStringList items{};
    // A null string means the title is not checked. "Sobre " is non-null, so an empty-named artist
    // is still checked.
    QString artistTitle{}; // the artist section's title, when it is shown
};

struct CreditsRow {
    QList<MBRelease::Credit> credits;
    // Expected output of creditLines, in display order.
    QList<QPair<QString, QString>> lines; // role as shown, names
};

// A panel on screen whose own look-up has found nothing, then given `state`.
std::unique_ptr<AlbumInfoView> shownPanel(const State &state)
{
    // Built with findNothing, so the panel's own run ends right after showing. A panel still
    // loading, or not exposed, yields nullptr, which each caller's QVERIFY rejects.
    auto panel = std::make_unique<AlbumInfoView>(panelInputs(state.fileLabel), nullptr, findNothing());
    panel->resize(480, 600);
    panel->show();
    if (!QTest::qWaitForWindowExposed(panel.get()) || panel->loading())
        return nullptr;
    // setLoading comes last, so a loading state hides what the setters before it filled in.
    panel->setRelease(state.release);
    panel->setArtistInfo(state.artistInfo);
    panel->setDiscogs(state.discogs);
    panel->setAlbumWiki(state.albumWiki);
    panel->setArtistWiki(state.artistWiki);
    panel->setLoading(state.loading);
    return panel;
}

// findChild searches recursively by object name and returns null when the item is absent.
QWidget *item(const AlbumInfoView &panel, const QString &name)
{
    return panel.findChild<QWidget *>(name);
}

QString labelText(const QWidget *parent, const QString &name)
{
    const auto *label = parent ? parent->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// A gate that scripted look-ups wait at until it opens.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Emitted by the test to let the run waiting at this gate go on.
    void opened();
};

} // namespace

// QTest::addColumn needs both row structs registered as metatypes.
Q_DECLARE_METATYPE(SectionsRow)
Q_DECLARE_METATYPE(CreditsRow)

class AlbumInfoViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void itemsFollowTheState_data()
    {
        QTest::addColumn<SectionsRow>("row");
        const QString discogsSection = QStringLiteral("section:Physical edition (Discogs)");
        // Loading wins. A release, a Discogs record and a summary are all set, yet only the
        // loading row shows.
        QTest::newRow("loading: only the loading row")
            << SectionsRow{.state = {.loading = true,
                                     .release = release(),
                                     .discogs = discogs(),
                                     .albumWiki = summary(kAlbumPage)},
                           .items = {"loading"}};
        QTest::newRow("nothing found") << SectionsRow{.items = {"noInfo"}};
        // The release label "polar records ltd" still counts as the file's "Polar Records",
        // differing in case and suffix. So the release badge and the full-release section appear
        // next to the Discogs section.
        QTest::newRow("everything found") << SectionsRow{
            .state = {.release = release(QStringLiteral("polar records ltd"), kCredits),
                      .artistInfo = artist(QStringLiteral("Aurora Fields"), kMembers),
                      .discogs = discogs(),
                      .albumWiki = summary(kAlbumPage),
                      .artistWiki = summary(kBandPage)},
            .items = {"releaseBadge", "albumWiki", "artistWiki", "details", "section:Release (MusicBrainz)",
                      discogsSection, "section:Credits", "section:Members"},
            .artistTitle = "Sobre Aurora Fields"};
        // File label "Columbia" and release label "Sony" make the release another edition. Only
        // details and credits remain, and there is neither a badge nor a full-release section.
        QTest::newRow("another edition without Discogs: details and credits only")
            << SectionsRow{.state = {.fileLabel = "Columbia", .release = release("Sony", kCredits)},
                           .items = {"details", "section:Credits"}};
        QTest::newRow("another edition without credits: the heading alone") << SectionsRow{
            .state = {.fileLabel = "Columbia", .release = release("Sony")}, .items = {"details"}};
        QTest::newRow("another edition with Discogs: the Discogs badge") << SectionsRow{
            .state = {.fileLabel = "Columbia", .release = release("Sony"), .discogs = discogs()},
            .items = {"discogsBadge", "details", discogsSection}};
        // With an empty file label, the "Sony" release is treated as this edition and gets the
        // release badge.
        QTest::newRow("an empty album label takes any release as its own")
            << SectionsRow{.state = {.fileLabel = "", .release = release("Sony")},
                           .items = {"releaseBadge", "details", "section:Release (MusicBrainz)"}};
        // Both summaries point to the album page, so the artist summary is dropped. The same
        // happens when both have an empty page.
        QTest::newRow("both summaries on one page: only the album's")
            << SectionsRow{.state = {.albumWiki = summary(kAlbumPage), .artistWiki = summary(kAlbumPage)},
                           .items = {"albumWiki"}};
        QTest::newRow("both summaries without a page: only the album's") << SectionsRow{
            .state = {.albumWiki = summary(""), .artistWiki = summary("")}, .items = {"albumWiki"}};
        // The artist record alone adds details and Members, but "noInfo" still shows because
        // nothing about the album was found.
        QTest::newRow("only the artist record")
            << SectionsRow{.state = {.artistInfo = artist(QStringLiteral("Aurora Fields"), kMembers)},
                           .items = {"details", "section:Members", "noInfo"}};
        // The artist record's empty name is used for the title instead of the album's artist,
        // giving "Sobre ". The next row shows the album's artist used when there is no record.
        QTest::newRow("an artist record without a name")
            << SectionsRow{.state = {.artistInfo = artist(QString()), .artistWiki = summary(kBandPage)},
                           .items = {"artistWiki", "details"},
                           .artistTitle = "Sobre "};
        QTest::newRow("no artist record: the album's artist")
            << SectionsRow{.state = {.artistWiki = summary(kBandPage)},
                           .items = {"artistWiki"},
                           .artistTitle = "Sobre Aurora Fields"};
    }
    void itemsFollowTheState()
    {
        QFETCH(SectionsRow, row);
        const auto panel = shownPanel(row.state);
        QVERIFY(panel);
        QCOMPARE(panel->shownItems(), row.items);
        // Visibility may follow the next layout pass, so each listed item is polled.
        for (const QString &name : std::as_const(row.items))
            QTRY_VERIFY(item(*panel, name)->isVisible());
        if (!row.artistTitle.isNull())
            QCOMPARE(labelText(item(*panel, "artistWiki"), "title"), row.artistTitle);
        if (row.items.contains(QStringLiteral("details")))
            QCOMPARE(item(*panel, "details")->findChild<QLabel *>()->text(), QStringLiteral("DETAILS"));
    }

    void badgesJoinTheirFacts()
    {
        // A release with no id, date or status tests that empty facts are left out of the joined
        // lines.
        MBRelease bare = release();
        bare.id.clear();
        bare.date.clear();
        bare.status.clear();
        const auto panel = shownPanel({.release = bare});
        QVERIFY(panel);
        QWidget *badge = item(*panel, "releaseBadge");
        QCOMPARE(labelText(badge, "firstLine"), QStringLiteral("Polar Records · GB"));
        QCOMPARE(labelText(badge, "secondLine"), QStringLiteral("Cat. PLR 042"));
        QVERIFY(!badge->findChild<QWidget *>("links")); // no id, no Discogs, no album page

        // With an id, a Discogs URL and an album page, the badge gains three links in that order.
        // Discogs year 0 adds nothing, because the release's own date is used.
        panel->setRelease(release());
        panel->setDiscogs(discogs(0));
        panel->setAlbumWiki(summary(kAlbumPage));
        badge = item(*panel, "releaseBadge");
        QCOMPARE(labelText(badge, "firstLine"), QStringLiteral("Polar Records · GB · 2015-03-02"));
        QCOMPARE(labelText(badge, "secondLine"),
                 QStringLiteral("Cat. PLR 042 · Official · Vinyl (LP, Album)"));
        QStringList links;
        for (ClickableText *link : badge->findChildren<ClickableText *>())
            links << link->text();
        QCOMPARE(links, (QStringList{"MusicBrainz", "Discogs", "Wikipedia"}));

        // Without a release, the Discogs badge takes its place with Discogs' country, "Sweden".
        // Only the first format is shown on the badge, while the section lists both.
        panel->setRelease(std::nullopt);
        badge = item(*panel, "discogsBadge");
        QCOMPARE(labelText(badge, "firstLine"), QStringLiteral("Polar Records · Sweden")); // year 0 left out
        QCOMPARE(labelText(badge, "secondLine"), QStringLiteral("Cat. PLR 042 · Vinyl (LP, Album)"));
    }

    void pressingRowsLeaveOutWhatIsUnknown()
    {
        // Year 0 drops the Year row from the section's labels, and notes turn on the line-limited
        // notes label.
        DiscogsRelease pressing = discogs(0);
        pressing.notes = QStringLiteral("Pressed on 180 g vinyl.");
        const auto panel = shownPanel({.discogs = pressing});
        QVERIFY(panel);
        QWidget *content = panel->section(Section::Discogs)->content();
        QStringList labels;
        for (QLabel *label : content->findChildren<QLabel *>()) {
            if (label->objectName().startsWith(QLatin1String("label:")))
                labels << label->text();
        }
        QCOMPARE(labels, (QStringList{"Label", "Catalog", "Country", "Format", "Min. price"}));
        // The Format value joins every format with ", ".
        QCOMPARE(labelText(content, "value:Min. price"), QStringLiteral("$12.50"));
        QCOMPARE(labelText(content, "value:Format"), QStringLiteral("Vinyl (LP, Album), CD"));
        auto *notes = content->findChild<LineLimitedLabel *>("notes");
        QVERIFY(notes);
        QCOMPARE(notes->maxLines(), 4);
        QVERIFY(content->findChild<QWidget *>("link:View on Discogs"));
        QCOMPARE(labelText(content, "source"), QStringLiteral("Source: Discogs"));
    }

    void wikiExtractIsCutToSixLines()
    {
        // 60 repeats give about 1,700 characters, far more than six lines at the panel's 480-pixel
        // width.
        const QString longText = QStringLiteral("Northern Lights is an album. ").repeated(60);
        const auto panel = shownPanel({.albumWiki = summary(kAlbumPage, longText)});
        QVERIFY(panel);
        auto *extract = item(*panel, "albumWiki")->findChild<LineLimitedLabel *>("extract");
        QCOMPARE(extract->maxLines(), 6);
        // Whether the text is cut is known only after layout, so it is polled.
        QTRY_VERIFY(extract->isCut());
        QCOMPARE(extract->shownLines().size(), 6);
        QVERIFY(item(*panel, "albumWiki")->findChild<QWidget *>("link:Read more on Wikipedia"));
    }

    void creditsAreGroupedByRole_data()
    {
        QTest::addColumn<CreditsRow>("row");
        // Roles sort by code point ("Mix" before "Producer"), and names keep credit order, joined
        // with ", ". For example, A and C as producer give "A, C".
        QTest::newRow("roles in code-point order, names in credit order") << CreditsRow{
            {{"A", "producer"}, {"B", "Mix"}, {"C", "producer"}}, {{"Mix", "B"}, {"Producer", "A, C"}}};
        // "mastering ENGINEER" becomes "Mastering Engineer". "producer (co)" stays a role separate
        // from "producer", and sorts after "Producer".
        QTest::newRow("a role with attributes is a role of its own; every word capitalised")
            << CreditsRow{{{"A", "producer"}, {"B", "producer (co)"}, {"C", "mastering ENGINEER"}},
                          {{"Mastering Engineer", "C"}, {"Producer", "A"}, {"Producer (co)", "B"}}};
        QTest::newRow("a name credited twice is listed twice")
            << CreditsRow{{{"A", "mix"}, {"A", "mix"}}, {{"Mix", "A, A"}}};
    }
    void creditsAreGroupedByRole()
    {
        QFETCH(CreditsRow, row);
        // The static grouping is checked on its own, then on screen, where each role's widget is
        // named "credit:" plus the shown role.
        QCOMPARE(AlbumInfoView::creditLines(row.credits), row.lines);

        const auto panel = shownPanel({.release = release(QStringLiteral("Polar Records"), row.credits)});
        QVERIFY(panel);
        QWidget *content = panel->section(Section::Credits)->content();
        for (const auto &[role, names] : row.lines)
            QCOMPARE(labelText(content->findChild<QWidget *>(QStringLiteral("credit:") + role), "names"),
                     names);
    }

    void memberLinesShowRoleAndPeriod()
    {
        // Ada has a role and no period; Jon has a period and no role. Each missing fact leaves its
        // label out.
        const QList<MBArtistInfo::Member> members{{"Ada Fields", "vocals", ""},
                                                  {"Jon Halden", "", "2009–2014"}};
        const auto panel = shownPanel({.artistInfo = artist(QStringLiteral("Aurora Fields"), members)});
        QVERIFY(panel);
        CollapsibleSection *section = panel->section(Section::Members);
        // The section is opened first so its content is shown and laid out before labels and
        // geometry are read.
        QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
        QWidget *content = section->content();
        QTRY_VERIFY(content->isVisible());
        QStringList area;
        for (QLabel *label : content->findChild<QWidget *>("areaLine")->findChildren<QLabel *>())
            area << label->text();
        // The area line joins the area with the begin date written as "· since 2009".
        QCOMPARE(area, (QStringList{"Norway", "· since 2009"}));

        QWidget *ada = content->findChild<QWidget *>("member:0");
        QCOMPARE(labelText(ada, "role"), QStringLiteral("(vocals)"));
        QCOMPARE(labelText(ada, "period"), QStringLiteral("<none>"));
        QWidget *jon = content->findChild<QWidget *>("member:1");
        QCOMPARE(labelText(jon, "name"), QStringLiteral("Jon Halden"));
        QCOMPARE(labelText(jon, "role"), QStringLiteral("<none>"));
        QLabel *period = jon->findChild<QLabel *>("period");
        // Once laid out, the period label ends at the right edge of the member row's contents.
        QTRY_COMPARE(period->geometry().right(), jon->contentsRect().right()); // at the trailing edge
        QCOMPARE(labelText(content, "source"), QStringLiteral("Source: MusicBrainz"));
    }

    void sectionsStartCollapsedAndToggle()
    {
        const auto panel = shownPanel({.release = release(QStringLiteral("Polar Records"), kCredits),
                                       .artistInfo = artist(QStringLiteral("Aurora Fields"), kMembers),
                                       .discogs = discogs()});
        QVERIFY(panel);
        // All four sections follow the same cycle: closed with a right chevron, open with a down
        // chevron after one click, closed again after a second.
        for (Section which : {Section::FullRelease, Section::Discogs, Section::Credits, Section::Members}) {
            CollapsibleSection *section = panel->section(which);
            QVERIFY(section);
            QCOMPARE(section->chevron(), QStringLiteral("chevron.right"));
            QVERIFY(!section->content()->isVisible());
            QVERIFY(!panel->isExpanded(which));

            QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
            QVERIFY(panel->isExpanded(which));
            QCOMPARE(section->chevron(), QStringLiteral("chevron.down"));
            QTRY_VERIFY(section->content()->isVisible());

            QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
            QVERIFY(!panel->isExpanded(which));
            QCOMPARE(section->chevron(), QStringLiteral("chevron.right"));
            QTRY_VERIFY(!section->content()->isVisible());
        }
        // An opened section stays open when the panel redraws for a new field.
        QTest::mouseClick(panel->section(Section::Credits)->toggleButton(), Qt::LeftButton);
        // Setting another field rebuilds the panel; the Credits section opened just before must
        // stay open.
        panel->setAlbumWiki(summary(kAlbumPage));
        QVERIFY(panel->section(Section::Credits)->isExpanded());
        QTRY_VERIFY(panel->section(Section::Credits)->content()->isVisible());
    }

    void linksOpenOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        // Only http and https addresses that have a host are opened; a file URL, another scheme, a
        // missing host or plain text are not.
        QTest::newRow("https") << "https://www.discogs.com/release/1234567" << true;
        QTest::newRow("http") << "http://www.discogs.com/release/1234567" << true;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        QTest::newRow("another scheme") << "ftp://example.com/x" << false;
        QTest::newRow("no host") << "https:///release" << false;
        QTest::newRow("not an address") << "release 1234567" << false;
    }
    void linksOpenOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // The recorder is registered for all four schemes, so any attempt to open a link is
        // recorded instead of reaching the desktop. The handlers are removed before the comparison
        // so that a failure does not leave them pointing at the destroyed recorder.
        test::UrlRecorder recorder;
        const QStringList schemes{"file", "http", "https", "ftp"};
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        DiscogsRelease pressing = discogs();
        pressing.url = url;
        const auto panel = shownPanel({.discogs = pressing});
        QVERIFY(panel);
        qobject_cast<QAbstractButton *>(item(*panel, "discogsBadge")->findChild<QWidget *>("link:Discogs"))
            ->click();
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(recorder.urls, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    }

    void musicBrainzLinkIsTheReleasePage()
    {
        // The id is percent-encoded as one path segment, so "a/b?c" becomes "a%2Fb%3Fc" and cannot
        // escape the release path.
        QCOMPARE(AlbumInfoView::musicBrainzReleaseUrl(QStringLiteral("0c8a2e4e-0001")),
                 Endpoints::base(Endpoints::Service::MusicBrainz) + QStringLiteral("/release/0c8a2e4e-0001"));
        QCOMPARE(AlbumInfoView::musicBrainzReleaseUrl(QStringLiteral("a/b?c")),
                 Endpoints::base(Endpoints::Service::MusicBrainz) + QStringLiteral("/release/a%2Fb%3Fc"));
    }

    void newInputsBuildThePanelAnew()
    {
        QStringList asked;
        AlbumInfoLoader::LookUps lookUps = findNothing();
        // Records each name searched and returns an artist of that name, so artistInfo() shows
        // which inputs the last run used.
        lookUps.mbSearchArtist = [&](QString name) {
            asked << name;
            return ready(std::optional<MBArtistInfo>(artist(name, kMembers)));
        };
        AlbumInfoView panel(panelInputs(), nullptr, lookUps);
        QVERIFY(panel.loading());
        // A run starts only when the panel is shown; before that it reports loading but has asked
        // nothing.
        QVERIFY(asked.isEmpty()); // not before it is shown
        panel.show();
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(asked, QStringList{"Aurora Fields"});
        panel.setExpanded(Section::Members, true);

        // Inputs equal to the current ones start no run and keep the expanded section.
        panel.setInputs(panelInputs()); // the same value changes nothing
        QCOMPARE(asked, QStringList{"Aurora Fields"});
        QVERIFY(panel.isExpanded(Section::Members));

        AlbumInfoView::Inputs renamed = panelInputs();
        renamed.artist = QStringLiteral("Aurora Fields & Friends");
        // A changed artist starts a new run at once and resets every section to collapsed.
        panel.setInputs(renamed);
        QCOMPARE(asked, (QStringList{"Aurora Fields", "Aurora Fields & Friends"}));
        QCOMPARE(panel.artistInfo()->name, renamed.artist);
        QVERIFY(!panel.isExpanded(Section::Members));
        QVERIFY(!panel.section(Section::Members)->isExpanded());
    }

    void aSupersededRunWritesNothing()
    {
        // Each run waits at its own gate while it reads the tags.
        Gate gates[3];
        int runs = 0;
        // Runs that went on past their gate: a gate's signal reaches its run from the event loop.
        int passed = 0;
        QStringList searched;
        AlbumInfoLoader::LookUps lookUps = findNothing();
        lookUps.releases.readFileTags = [&](QString) -> QCoro::Task<QMap<QString, QString>> {
            // Each run takes the next gate when it reads tags. `runs` counts runs started, and
            // passing the gate bumps `passed`.
            Gate *gate = &gates[runs++];
            co_await qCoro(gate, &Gate::opened);
            ++passed;
            co_return QMap<QString, QString>();
        };
        lookUps.releases.mbSearchRelease = [&](QString artist, QString, std::optional<QString>,
                                               std::optional<QString>, std::optional<QString>) {
            searched << artist;
            MBRelease found = release();
            found.id = artist;
            return ready(std::optional<MBRelease>(found));
        };
        auto panel = std::make_unique<AlbumInfoView>(panelInputs(), nullptr, lookUps);
        panel->show();
        AlbumInfoView::Inputs other = panelInputs();
        other.artist = QStringLiteral("Ada Fields");
        panel->setInputs(other);
        QCOMPARE(runs, 2);

        // The newer run is released first and finishes. Its release id equals the searched artist,
        // "Ada Fields", because mbSearchRelease copies the artist into the id.
        Q_EMIT gates[1].opened();
        QTRY_VERIFY(!panel->loading());
        QCOMPARE(panel->release()->id, QStringLiteral("Ada Fields"));
        // The older run then passes its gate but searches nothing, so `searched` keeps one entry
        // and the newer release stays.
        Q_EMIT gates[0].opened();
        QTRY_COMPARE(passed, 2); // the scripted look-ups answer at once: the run is over then
        QCOMPARE(searched, QStringList{"Ada Fields"});
        QCOMPARE(panel->release()->id, QStringLiteral("Ada Fields"));

        // A run whose panel is gone stops too.
        panel->setInputs(panelInputs());
        QCOMPARE(runs, 3);
        // Destroying the panel while the third run waits at its gate: the run resumes and passes
        // its gate, but makes no search.
        panel.reset();
        Q_EMIT gates[2].opened();
        QTRY_COMPARE(passed, 3);
        QCOMPARE(searched, QStringList{"Ada Fields"});
    }
};

QUENLARK_TEST_MAIN(AlbumInfoViewTest)
#include "tst_albuminfoview.moc"
