/*
 * Tests DRComparisonPopover against an HttpFixture that init opens for every test to serve DR
 * database pages. Most tests build a popover from an artist, album and the user's DR, show it and
 * wait until it stops loading. They then check its rows, tints, scrolling, links and no-data
 * state. tintOf names a row's tint by blending candidate colours over the window colour, and
 * OpenedUrls catches http links instead of a browser. The last test opens the popover from a
 * track's DR badge on the album page and saves a screenshot. cleanup closes the fixture and resets
 * EditionViews' comparison maker.
 */
#include "platform/SystemColors.h"
#include "services/Endpoints.h"
#include "support/AlbumBuilder.h"
#include "support/AlbumPageInputs.h"
#include "support/DrDatabasePages.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/WidgetLookup.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/editions/DRComparisonPopover.h"
#include "ui/editions/EditionViews.h"
#include "ui/kit/Popover.h"
#include "ui/kit/TextLabel.h"
#include "ui/tracks/TrackRow.h"

#include <QDesktopServices>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

#include <memory>

using test::HttpFixture;

namespace {

// Which of the tints a table row shows, told by the colour at its top, where only its background is drawn.
QString tintOf(QWidget *row)
{
    // The pixel is taken from the middle of the row's width, one pixel below its top.
    const QColor shown = row->grab().toImage().pixelColor(row->width() / 2, 1);
    const QPalette palette = row->palette();
    const QColor window = palette.color(QPalette::Window);
    // Composites a translucent tint over the window colour per channel as a·tint + (1−a)·window;
    // an accent at 0.08 over white is 92 % white and 8 % accent.
    const auto over = [&](const QColor &tint) {
        const double a = tint.alphaF();
        return QColor::fromRgbF(a * tint.redF() + (1 - a) * window.redF(),
                                a * tint.greenF() + (1 - a) * window.greenF(),
                                a * tint.blueF() + (1 - a) * window.blueF());
    };
    // The accent is laid at 0.08 opacity, the green and red at 0.04, each over the row's window
    // colour.
    const QList<std::pair<QString, QColor>> candidates{
        {"none", window},
        {"accent", over(SystemColors::withOpacity(palette.color(QPalette::Highlight), 0.08))},
        {"green", over(SystemColors::withOpacity(SystemColors::color(SystemColor::Green, palette), 0.04))},
        {"red", over(SystemColors::withOpacity(SystemColors::color(SystemColor::Red, palette), 0.04))}};
    QString nearest;
    int best = std::numeric_limits<int>::max();
    // Picks the candidate with the smallest sum of absolute RGB differences; on a tie the one
    // listed first wins.
    for (const auto &[name, colour] : candidates) {
        const int distance = std::abs(colour.red() - shown.red()) + std::abs(colour.green() - shown.green()) +
                             std::abs(colour.blue() - shown.blue());
        if (distance < best) {
            best = distance;
            nearest = name;
        }
    }
    // A total distance above 6 counts as "other", so a wrong colour fails instead of being matched
    // to the closest name.
    return best <= 6 ? nearest : QStringLiteral("other");
}

QList<QWidget *> tableRows(const DRComparisonPopover &popover)
{
    // Rows are the children named "drEntry", in the order findChildren returns them.
    return popover.findChildren<QWidget *>(QStringLiteral("drEntry"));
}

// An album list of `count` entries of DR 1 to `count`, each with a page.
QByteArray longList(int count)
{
    QByteArray html = "<html><body><table>";
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral(
                    "<tr><td>Aurora Fields</td><td><a href=\"/album/view/%1\">Northern Lights %1</a></td>"
                    "<td>20%2</td><td>%1</td><td>%1</td><td>%1</td><td>FLAC</td><td>CD</td></tr>")
                    .arg(i)
                    .arg(i % 10, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    return html + "</table></body></html>";
}

QPoint topLeftIn(const QWidget *widget, const QWidget *ancestor)
{
    // The widget's top-left corner in the ancestor's coordinates; used to show the fixed parts do
    // not move while scrolling.
    return widget->mapTo(ancestor, QPoint(0, 0));
}

// While alive, it is Qt's handler for http links and records them fully encoded, so percent
// escapes compare as text. Only one can exist at a time, because destruction unregisters the
// scheme.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url.toString(QUrl::FullyEncoded); }
};

// An album of "Aurora Fields" whose tracks name only the album artist and carry DR 11, 9 and 12.
Album measuredAlbum()
{
    const QString folder = QStringLiteral("Aurora Fields/Northern Lights");
    const QString artist = QStringLiteral("Aurora Fields");
    const QString title = QStringLiteral("Northern Lights");
    const QList<qint64> drs{11, 9, 12};
    QList<Track> tracks;
    // Tracks are numbered from 1 and stored as 1.flac to 3.flac; the third carries DR 12, the
    // value the album-page test expects.
    for (int i = 0; i < drs.size(); ++i) {
        tracks << test::measuredSong(folder + QStringLiteral("/%1.flac").arg(i + 1), i + 1, artist, title,
                                     drs[i]);
    }
    return test::AlbumBuilder(folder).artist(artist).title(title).tracks(tracks);
}

} // namespace

// The DR comparison popover against a web fixture that serves the DR database's pages.
class DRComparisonPopoverTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    // Returns nullptr if the popover is still loading when QTest::qWaitFor's default timeout runs
    // out; callers check it with QVERIFY.
    static std::unique_ptr<DRComparisonPopover> shownPopover(const QString &artist, const QString &album,
                                                             int myDR)
    {
        auto popover = std::make_unique<DRComparisonPopover>(artist, album, myDR);
        popover->show();
        if (!QTest::qWaitFor([&] { return !popover->loading(); }))
            return nullptr;
        return popover;
    }

private Q_SLOTS:
    // A fresh fixture for each test, so each one serves its own /album/list and sees only its own
    // requests.
    void init() { server = test::openServiceFixture({Endpoints::Service::DrDatabase}); }

    void cleanup()
    {
        test::closeServiceFixture(server);
        EditionViews::setDRComparisonMaker({});
    }

    // With the user at DR10, the entries DR12, DR8 and DR10 are higher (green), lower (red) and
    // equal (accent). At DR0 all three are higher. The header's colour follows DisplayRules'
    // bands: Yellow for 10, Red for 0.
    void entriesAreTintedAgainstTheUsersDR_data()
    {
        QTest::addColumn<int>("myDR");
        QTest::addColumn<QString>("header");
        QTest::addColumn<SystemColor>("headerColour");
        QTest::addColumn<QStringList>("tints"); // of the entries DR12, DR8, DR10
        QTest::newRow("DR10") << 10 << "DR10" << SystemColor::Yellow << QStringList{"green", "red", "accent"};
        QTest::newRow("DR0: every entry is higher")
            << 0 << "DR0" << SystemColor::Red << QStringList{"green", "green", "green"};
    }
    void entriesAreTintedAgainstTheUsersDR()
    {
        QFETCH(int, myDR);
        QFETCH(QString, header);
        QFETCH(SystemColor, headerColour);
        QFETCH(QStringList, tints);
        test::serveThreeEntries(*server);
        auto popover = shownPopover(QStringLiteral("Aurora Fields"), QStringLiteral("Northern Lights"), myDR);
        QVERIFY(popover);
        QCOMPARE(popover->width(), DRComparisonPopover::fixedWidth);
        auto *mine = test::part<TextLabel>(popover.get(), "myDR");
        QCOMPARE(mine->text(), header);
        QCOMPARE(mine->colorRole(), headerColour);

        const QList<QWidget *> rows = tableRows(*popover);
        QCOMPARE(rows.size(), 3);
        QStringList shown;
        for (QWidget *row : rows)
            shown << tintOf(row);
        QCOMPARE(shown, tints);
        QCOMPARE(test::textOf(rows[1], "entryDR"), QStringLiteral("DR8"));
        // The source is named by the fixture's host.
        QCOMPARE(test::textOf(popover.get(), "siteName"), QStringLiteral("Source: 127.0.0.1"));
        // Only the search: the popover reads no entry's page.
        QCOMPARE(server->targets(),
                 QList<QByteArray>{"/album/list?artist=Aurora%20Fields&album=Northern%20Lights"});
    }

    // Thirty entries outgrow the table, whose height is capped at maximumTableHeight. The rows
    // scroll while the header, column headers and footer keep their places.
    void manyEntriesScrollWhileHeadersAndFooterStay()
    {
        server->serve("/album/list", HttpFixture::Reply(200, longList(30), {{"Content-Type", "text/html"}}));
        auto popover = shownPopover(QStringLiteral("Aurora Fields"), QStringLiteral("Northern Lights"), 12);
        QVERIFY(popover);
        QCOMPARE(popover->entries().size(), 30);
        QScrollArea *area = popover->entriesArea();
        QVERIFY(area);
        // Posted layout requests are handled first, so the area's height is final before it is
        // compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(area->height(), DRComparisonPopover::maximumTableHeight);
        QScrollBar *bar = area->verticalScrollBar();
        // Retried because the scroll bar's range is set after the layout.
        QTRY_VERIFY(bar->maximum() > 0);

        const QList<QWidget *> fixedParts{test::part(popover.get(), "header"),
                                          test::part(popover.get(), "columnHeaders"),
                                          test::part(popover.get(), "loudnessWarFooter")};
        QList<QPoint> before;
        for (QWidget *part : fixedParts)
            before << topLeftIn(part, popover.get());
        const QList<QWidget *> rows = tableRows(*popover);
        const QRect viewport = area->viewport()->rect();
        const auto inView = [&](QWidget *row) {
            return viewport.intersects(QRect(row->mapTo(area->viewport(), QPoint(0, 0)), row->size()));
        };
        // Before scrolling, the first row is in view and the last is not; scrolling to the end
        // swaps them.
        QVERIFY(inView(rows.first()) && !inView(rows.last()));

        bar->setValue(bar->maximum());
        QVERIFY(!inView(rows.first()) && inView(rows.last()));
        QList<QPoint> after;
        for (QWidget *part : fixedParts) {
            QVERIFY(part->isVisible());
            after << topLeftIn(part, popover.get());
        }
        QCOMPARE(after, before);
        // The footer lies below the scrolling area, inside the popover.
        QVERIFY(after.last().y() >= area->mapTo(popover.get(), QPoint(0, area->height())).y());
        QVERIFY(after.last().y() + fixedParts.last()->height() <= popover->height());
    }

    // Non-ASCII letters in the artist and album reach the search link as percent-escaped UTF-8 and
    // spaces as %20; the entry title opens the entry's own page taken from list-three.html.
    void linksNameTheSiteAndEncodeTheTexts()
    {
        server->serve("/album/list", test::drDatabasePage(QStringLiteral("list-three.html")));
        auto popover = shownPopover(QString::fromUtf8("Sigur Rós"), QString::fromUtf8("Ágætis byrjun"), 10);
        QVERIFY(popover);
        OpenedUrls opened;
        test::click(popover.get(), "openInBrowser");
        test::click(tableRows(*popover).at(0), "entryTitle");
        QCOMPARE(opened.urls,
                 (QStringList{server->baseUrl() +
                                  "/album/list?artist=Sigur%20R%C3%B3s&album=%C3%81g%C3%A6tis%20byrjun",
                              server->baseUrl() + "/album/view/3101"}));
    }

    // An empty result page, a 503 reply, or an empty album title each end in the no-data message;
    // only an empty title sends no request at all.
    void withNothingToShowItSaysSo_data()
    {
        QTest::addColumn<QString>("album");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::newRow("nothing found") << "Northern Lights" << 200 << 1;
        QTest::newRow("search failed") << "Northern Lights" << 503 << 1;
        QTest::newRow("no title to search") << "" << 200 << 0;
    }
    void withNothingToShowItSaysSo()
    {
        QFETCH(QString, album);
        QFETCH(int, status);
        QFETCH(int, requests);
        server->serve("/album/list",
                      HttpFixture::Reply(
                          status, HttpFixture::readReplyFile("services/replies/drdatabase/list-empty.html")));
        auto popover = shownPopover(QStringLiteral("Aurora Fields"), album, 10);
        QVERIFY(popover);
        QVERIFY(test::shown(popover.get(), "loudnessWarNoData"));
        // With nothing to show, the popover builds no scrolling area.
        QVERIFY(!popover->entriesArea());
        QCOMPARE(server->requests().size(), requests);
    }

    // A track row of the album page opens the popover from its DR badge with the album artist (the track
    // names none), the album and the track's DR; written to $QUENLARK_SCREENSHOT_DIR/dr-comparison.png.
    void openedFromATrackRowsDRBadgeInTheAlbumPage()
    {
        test::serveThreeEntries(*server);
        // Installed before the page is built, so a DR badge has a popover to open.
        DRComparisonPopover::install();
        const Album album = measuredAlbum();
        AlbumDetailView page(test::quietAlbumPageInputs(album));
        // Within the screen of the test platform, so the popover opens under the badge as on a desktop.
        page.setGeometry(page.screen()->availableGeometry().adjusted(0, 0, -4, -120));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Track rows appear asynchronously; all three must exist before one is picked.
        QTRY_COMPARE(page.trackList()->rows().size(), 3);
        // The page is laid out for good once its cover load has ended (the album has no cover).
        QTRY_VERIFY(test::shown(&page, "retry"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        // The third row carries DR 12, so the popover must come up with 12 and the first entry,
        // DR12, tinted as equal.
        TrackRow *row = page.trackList()->rows().at(2);
        auto *badge = row->findChild<QAbstractButton *>(QStringLiteral("drButton"));
        QVERIFY(badge);
        QTest::mouseClick(badge, Qt::LeftButton);
        QTRY_VERIFY(row->isDRComparisonShown());
        // Finds the popover in the first visible top-level window holding one. The cast gives both
        // returns the same pointer type.
        const auto opened = [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *content = window->findChild<DRComparisonPopover *>();
                    content && window->isVisible())
                    return content;
            }
            return static_cast<DRComparisonPopover *>(nullptr);
        };
        QTRY_VERIFY(opened());
        DRComparisonPopover *popover = opened();
        QCOMPARE(popover->artist(), QStringLiteral("Aurora Fields"));
        QCOMPARE(popover->album(), QStringLiteral("Northern Lights"));
        QCOMPARE(popover->myDR(), 12);
        QTRY_COMPARE(tableRows(*popover).size(), 3);
        QCOMPARE(tintOf(tableRows(*popover).at(0)), QStringLiteral("accent"));
        // The popover's window must start below the badge's bottom edge in global coordinates.
        QVERIFY(popover->window()->geometry().top() > badge->mapToGlobal(QPoint(0, badge->height())).y());

        // The screen: the page with the popover where it opened, under the row's badge.
        QWidget *frame = popover->window();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect screen = page.screen()->geometry();
        // The picture has the screen's size on dark grey. Page and popover window are drawn at
        // their global positions less the screen's top-left, so the image shows them as placed on
        // the screen.
        QImage image(screen.size(), QImage::Format_RGB32);
        image.fill(Qt::darkGray);
        QPainter painter(&image);
        painter.drawImage(page.mapToGlobal(QPoint(0, 0)) - screen.topLeft(), page.grab().toImage());
        painter.drawImage(frame->mapToGlobal(QPoint(0, 0)) - screen.topLeft(), frame->grab().toImage());
        painter.end();
        QVERIFY(test::saveScreenshot(image, QStringLiteral("dr-comparison.png")));
    }
};

QUENLARK_TEST_MAIN(DRComparisonPopoverTest)
#include "tst_drcomparisonpopover.moc"
