/*
 * Tests the DR database section of the edition comparison page. Helpers build a one-track album
 * and wrap it in an EditionComparisonView whose own scan always reports DR10. They also read what
 * a row's pressing line shows. OpenedUrls takes over http and https links, so clicks are recorded
 * instead of opened. Each test gets a new HTTP fixture in init, serves pages on it, shows the
 * view, and waits with QTRY macros for the asynchronous look-ups. It then checks the rows, their
 * tints, the request targets and the section's form.
 */
#include "platform/SystemColors.h"
#include "services/Endpoints.h"
#include "support/AlbumBuilder.h"
#include "support/DrDatabasePages.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/editions/LoudnessWarRow.h"
#include "ui/editions/LoudnessWarSection.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/Divider.h"

#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

using test::HttpFixture;

namespace {

// An album of the artist `artist` titled `title`, with one track without DR.
Album album(const QString &artist, const QString &title, std::optional<qint64> avgDR = std::nullopt)
{
    // The folder is artist and title joined by a slash, e.g. "Aurora Fields/Northern Lights", and
    // the single track is "Aurora Fields/Northern Lights/1.flac".
    const QString folder = artist + QLatin1Char('/') + title;
    return test::AlbumBuilder(folder).artist(artist).title(title).avgDR(avgDR).tracks(
        {test::TrackBuilder(folder + QStringLiteral("/1.flac"))});
}

std::unique_ptr<EditionComparisonView> page(const Album &shown)
{
    // The shown album is also the only album in the library the page compares against.
    EditionComparisonView::Inputs inputs;
    inputs.album = shown;
    inputs.allAlbums = {shown};
    inputs.onBack = [] {};
    auto view = std::make_unique<EditionComparisonView>(std::move(inputs));
    // Every file measures as DR10: the page's own scan never finds nothing.
    view->setAnalyser([](const QString &) {
        // The first field is the DR10 that the comment above promises.
        return std::optional<DR14Analyzer::Result>({10, -1.0f, -12.0f});
    });
    // Gives the view a fixed size, so the row and divider positions checked later come from a
    // known layout.
    view->resize(700, 700);
    return view;
}

const QList<LoudnessWarRow *> &rowsOf(const EditionComparisonView &view)
{
    return view.loudnessWarSection()->rows();
}

// What a row's pressing line shows: its texts joined with " / ", or "none" without the line.
QString pressingOf(const LoudnessWarRow *row)
{
    // Without a pressing line the result is "none", so a row lacking it differs from one with
    // empty texts.
    if (!row->hasPressingLine())
        return QStringLiteral("none");
    QStringList shown;
    // Only labels found under these object names contribute, in this order. Missing ones are
    // skipped, so a row with just a country shows "Germany".
    for (const char *name : {"label", "catalogNumber", "country"}) {
        if (const auto *text = row->findChild<QLabel *>(QLatin1String(name)))
            shown << text->text();
    }
    return shown.join(QStringLiteral(" / "));
}

// An entry counts as completed once any one of the three pressing fields is non-empty.
bool hasDetails(const LoudnessWarEntry &entry)
{
    return !entry.label.isEmpty() || !entry.catalogNumber.isEmpty() || !entry.country.isEmpty();
}

// Records the addresses the program hands to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Registers this object's open slot for both schemes. The destructor unregisters it, so clicks
    // are captured only while an instance exists.
    OpenedUrls()
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Each handed-over address, fully encoded, in the order received.
    QStringList urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url.toString(QUrl::FullyEncoded); }
};

} // namespace

// The DR database section of the edition comparison page against a web fixture that serves the site's
// pages: the look-up, the rows and their details, tints and links.
class LoudnessWarSectionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

private Q_SLOTS:
    // A new fixture per test keeps served pages and recorded targets from leaking between tests.
    void init() { server = test::openServiceFixture({Endpoints::Service::DrDatabase}); }

    void cleanup() { test::closeServiceFixture(server); }

    void entriesShowAtOnceAndEachGainsItsOwnDetails_data()
    {
        QTest::addColumn<QList<int>>("delays"); // of the three detail pages, ms
        // The delays make the detail pages answer either in list order or in reverse; the rows
        // must end the same either way.
        QTest::newRow("answered in list order") << QList<int>{0, 200, 400};
        QTest::newRow("answered last first") << QList<int>{400, 200, 0};
    }
    void entriesShowAtOnceAndEachGainsItsOwnDetails()
    {
        QFETCH(QList<int>, delays);
        test::serveThreeEntries(*server, delays);
        auto view =
            page(album(QStringLiteral("Aurora Fields"), QStringLiteral("Northern Lights (Deluxe)"), 10));

        // At every change, each row has its pressing line exactly when its own entry has been completed.
        QList<int> rowCounts;
        bool rowsMatchTheirEntries = true;
        // Connected before show(), so the first change, made while no rows exist, is also
        // recorded.
        connect(view.get(), &EditionComparisonView::loudnessWarChanged, this, [&] {
            const QList<LoudnessWarRow *> &rows = rowsOf(*view);
            rowCounts << int(rows.size());
            // Row i must match entry i both in whether it has details and in the entry it holds.
            for (qsizetype i = 0; i < rows.size(); ++i)
                rowsMatchTheirEntries &=
                    rows[i]->hasPressingLine() == hasDetails(view->loudnessWarEntries().at(i)) &&
                    rows[i]->entry() == view->loudnessWarEntries().at(i);
        });
        view->show();
        // Right after show(), before any reply, the section is in its loading form.
        QCOMPARE(view->loudnessWarSection()->form(), LoudnessWarSection::Form::Loading);
        QVERIFY(test::shown(view->loudnessWarSection(), "loudnessWarLoading"));

        // Done when exactly three entries exist and each has details.
        const auto completed = [&] {
            const QList<LoudnessWarEntry> &entries = view->loudnessWarEntries();
            return entries.size() == 3 && std::all_of(entries.cbegin(), entries.cend(), hasDetails);
        };
        QTRY_VERIFY(completed());
        QVERIFY(rowsMatchTheirEntries);
        // Three rows at once, then one completion each.
        QCOMPARE(rowCounts, (QList<int>{0, 3, 3, 3, 3}));
        // The search drops the "(Deluxe)" remark from the title and encodes spaces as %20.
        QCOMPARE(server->targets().first(),
                 QByteArray("/album/list?artist=Aurora%20Fields&album=Northern%20Lights"));

        const QList<LoudnessWarRow *> &rows = rowsOf(*view);
        QCOMPARE(pressingOf(rows[0]), QStringLiteral("Polar Records / Japan"));
        QCOMPARE(pressingOf(rows[1]), QStringLiteral("Germany"));
        QCOMPARE(pressingOf(rows[2]), QStringLiteral("NL-2016-LP"));
        QCOMPARE(test::textOf(rows[0], "entryDR"), QStringLiteral("DR12"));
        QCOMPARE(test::textOf(rows[0], "entryRange"), QStringLiteral("(10\u201314)"));
        QCOMPARE(test::textOf(rows[1], "source"), QStringLiteral("Web"));
        QCOMPARE(test::textOf(rows[1], "year"), QStringLiteral("2021"));
        // "FLAC (Lossless)" is lossless, "MP3 320" is not.
        QCOMPARE(test::part<ChipLabel>(rows[0], "codec")->color(), SystemColor::Blue);
        QCOMPARE(test::part<ChipLabel>(rows[1], "codec")->color(), SystemColor::Orange);
        QCOMPARE(test::part<ChipLabel>(rows[2], "codec")->color(), SystemColor::Blue);

        // A divider, indented 20, between rows; none after the last; the footer names the site.
        LoudnessWarSection *section = view->loudnessWarSection();
        // Dividers sit below rows 0 and 1, each lying between its row and the next.
        for (qsizetype i : {0, 1}) {
            QWidget *divider = section->dividerBelow(i);
            QVERIFY(divider && divider->isVisible());
            QCOMPARE(divider->findChild<Divider *>()->x(), LoudnessWarSection::dividerIndent);
            QVERIFY(divider->y() > rows[i]->y() && divider->y() < rows[i + 1]->y());
        }
        // dividerBelow returns null for the last row, and only two entryDivider widgets exist.
        QVERIFY(!section->dividerBelow(2));
        QCOMPARE(section->findChildren<QWidget *>(QStringLiteral("entryDivider")).size(), 2);
        // The footer shows the fixture's host.
        QCOMPARE(test::textOf(section, "siteName"), QStringLiteral("127.0.0.1"));
    }

    void rowsAreTintedAgainstTheAlbumsOwnDR_data()
    {
        QTest::addColumn<int>("albumDR");       // -1: the album has no avgDR
        QTest::addColumn<QStringList>("tints"); // of the rows DR12, DR8, DR10
        // The album's DR is 10: the higher DR12 is green, the lower DR8 has no tint, and the equal
        // DR10 takes the accent tint.
        QTest::newRow("DR10") << 10 << QStringList{"green", "none", "accent"};
        // The album's DR is 8: both DR12 and DR10 are higher and turn green, while DR8 is equal
        // and takes the accent.
        QTest::newRow("DR8") << 8 << QStringList{"green", "accent", "green"};
        // Without an avgDR no row is tinted, even though the page's own scan gives DR10.
        QTest::newRow("no avgDR, though the page measured DR10") << -1 << QStringList{"none", "none", "none"};
    }
    void rowsAreTintedAgainstTheAlbumsOwnDR()
    {
        QFETCH(int, albumDR);
        QFETCH(QStringList, tints);
        const std::optional<qint64> avgDR = albumDR < 0 ? std::nullopt : std::optional<qint64>(albumDR);
        test::serveThreeEntries(*server);
        auto view = page(album(QStringLiteral("Aurora Fields"), QStringLiteral("Northern Lights"), avgDR));
        QSignalSpy scanned(view.get(), &EditionComparisonView::scanFinished);
        view->show();
        QTRY_COMPARE(rowsOf(*view).size(), 3);
        // Waits for the scan, so computedDR is filled before it is read.
        QTRY_COMPARE(scanned.count(), 1);
        // computedDR takes the album's avgDR when it has one, even over the scan's 10. Only
        // without one does it fall back to the scanned 10.
        QCOMPARE(view->computedDR().value(view->inputs().album.id), avgDR ? int(*avgDR) : 10);

        const QPalette palette = view->palette();
        // An invalid QColor stands for "no tint", matching the tint() of an untinted row.
        const QHash<QString, QColor> colours{
            {"none", QColor()},
            {"accent", SystemColors::withOpacity(palette.color(QPalette::Highlight), 0.08)},
            {"green", SystemColors::withOpacity(SystemColors::color(SystemColor::Green, palette), 0.04)}};
        QStringList shown;
        for (const LoudnessWarRow *row : rowsOf(*view))
            shown << colours.key(row->tint(), QStringLiteral("other"));
        QCOMPARE(shown, tints);
    }

    void linksOpenTheSitesAlbumListAndEntryPages()
    {
        test::serveThreeEntries(*server);
        // The ampersand in the artist checks that it is encoded as %26 inside one query value.
        auto view = page(album(QStringLiteral("Black & White"), QStringLiteral("Night (Live)")));
        view->show();
        QTRY_COMPARE(rowsOf(*view).size(), 3);
        // The search asks for the cleaned title ...
        QCOMPARE(server->targets().first(), QByteArray("/album/list?artist=Black%20%26%20White&album=Night"));

        // Created after the list has loaded and just before the clicks; leaving the scope
        // unregisters the handlers.
        OpenedUrls opened;
        test::click(view->loudnessWarSection(), "openInBrowser");
        test::click(rowsOf(*view)[2], "entryTitle");
        // ... the browser the title as the library has it, each name one value.
        const QString site = server->baseUrl();
        // The browser link keeps "(Live)", encoded as %28 and %29, unlike the search. The third
        // row's title opens its entry page.
        QCOMPARE(opened.urls,
                 (QStringList{site + "/album/list?artist=Black%20%26%20White&album=Night%20%28Live%29",
                              site + "/album/view/3103"}));
    }

    void anEntryWithoutAPageShowsItsTitleAsText()
    {
        const LoudnessWarEntry withoutPage{QStringLiteral("row-1"),
                                           QStringLiteral("Aurora Fields"),
                                           QStringLiteral("Northern Lights"),
                                           QStringLiteral("1999"),
                                           9,
                                           7,
                                           11,
                                           QStringLiteral("FLAC"),
                                           QStringLiteral("CD"),
                                           {},
                                           {},
                                           {}};
        // 10 is the DR the row is compared against, and this entry's 9 is below it.
        LoudnessWarRow row(withoutPage, 10);
        QWidget *title = test::part(&row, "entryTitle");
        QVERIFY(title);
        // Without a page link the title is a plain QLabel, not a button.
        QVERIFY(!qobject_cast<QAbstractButton *>(title));
        QCOMPARE(qobject_cast<QLabel *>(title)->text(), QStringLiteral("Northern Lights"));
        QVERIFY(!row.hasPressingLine());
        QVERIFY(!row.tint().isValid()); // lower than the user's copy
    }

    void anAlbumWithoutASearchTitleIsNotLookedUp_data()
    {
        QTest::addColumn<QString>("title");
        // With no title, or a title that is only a parenthesised remark, nothing is left to search
        // for.
        QTest::newRow("empty") << QString();
        QTest::newRow("only a remark") << QStringLiteral("(Untitled)");
    }
    void anAlbumWithoutASearchTitleIsNotLookedUp()
    {
        QFETCH(QString, title);
        test::serveThreeEntries(*server);
        auto view = page(album(QStringLiteral("Aurora Fields"), title));
        view->show();
        QTRY_VERIFY(!view->loudnessWarLoading());
        QCOMPARE(view->loudnessWarSection()->form(), LoudnessWarSection::Form::NoData);
        QCOMPARE(test::textOf(view->loudnessWarSection(), "loudnessWarNoData"),
                 QStringLiteral("No data found in Loudness War DB for this album"));
        // No request reached the fixture, so the NoData form came without a look-up.
        QVERIFY(server->targets().isEmpty());
    }

    void aFailedSearchShowsTheNoDataText()
    {
        // The list search fails with HTTP 500.
        server->serve("/album/list", HttpFixture::Reply(500));
        auto view = page(album(QStringLiteral("Aurora Fields"), QStringLiteral("Northern Lights")));
        view->show();
        // Waiting for the one request first ties the NoData form to the failed search, rather than
        // to a look-up that never started.
        QTRY_COMPARE(server->targets().size(), 1);
        QTRY_VERIFY(!view->loudnessWarLoading());
        QCOMPARE(view->loudnessWarSection()->form(), LoudnessWarSection::Form::NoData);
        QVERIFY(test::shown(view->loudnessWarSection(), "loudnessWarNoData"));
    }

    // The first showing's details are still on their way when the page is shown again and finds another
    // list: they never land in the new one.
    void aPageShownAgainKeepsItsNewList()
    {
        // The first showing's list links to ids 1201 to 1203, and each of their pages answers
        // after 300 ms.
        server->serve("/album/list", test::drDatabasePage(QStringLiteral("list.html")));
        for (const char *id : {"1201", "1202", "1203"})
            server->serve(QByteArray("/album/view/") + id,
                          test::drDatabasePage(QStringLiteral("view.html")).delayed(300));
        auto view = page(album(QStringLiteral("Blue Owl"), QStringLiteral("Night Songs")));
        view->show();
        // All three old detail requests are in flight before the view is hidden.
        QTRY_COMPARE(server->requestCount("/album/view/1203"), 1); // every old page is asked for
        view->hide();

        // The new list's pages answer well after the old ones.
        test::serveThreeEntries(*server, {900, 900, 900});
        QStringList foreign; // entries of the old list seen in the new one
        connect(view.get(), &EditionComparisonView::loudnessWarChanged, this, [&] {
            for (const LoudnessWarEntry &entry : view->loudnessWarEntries()) {
                // Any id outside the new list's ids came from the first showing.
                if (!test::kThreeEntryIds.contains(entry.id))
                    foreign << entry.id;
            }
        });
        view->show();
        // A long timeout covers the 900 ms detail pages. Every one of the three rows must have its
        // pressing line.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(rowsOf(*view).cbegin(), rowsOf(*view).cend(),
                        [](const LoudnessWarRow *row) { return row->hasPressingLine(); }) &&
                rowsOf(*view).size() == 3,
            20000);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(u',')));
        QStringList ids;
        for (const LoudnessWarEntry &entry : view->loudnessWarEntries())
            ids << entry.id;
        // The ids must match the new list exactly and in its order.
        QCOMPARE(ids, test::kThreeEntryIds);
        QCOMPARE(pressingOf(rowsOf(*view)[0]), QStringLiteral("Polar Records / Japan"));
    }
};

QUENLARK_TEST_MAIN(LoudnessWarSectionTest)
#include "tst_loudnesswarsection.moc"
