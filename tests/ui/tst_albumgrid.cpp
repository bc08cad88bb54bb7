// ctest-timeout: 180
#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "player/PlayerViewModel.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/AlbumBuilder.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/albums/AlbumCell.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/albums/AlbumGridModel.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/window/PlayerView.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>

#include <memory>

namespace {

// Album n gets folder "folder/Album n"; every three albums share an artist, e.g. albums 0 to 2 are
// by "Artist 0".
QList<Album> generatedAlbums(int count, const QString &folder = QStringLiteral("Generated"))
{
    QList<Album> albums;
    for (int n = 0; n < count; ++n) {
        albums << test::AlbumBuilder(folder + QStringLiteral("/Album %1").arg(n))
                      .title(QStringLiteral("Album %1").arg(n))
                      .artist(QStringLiteral("Artist %1").arg(n / 3));
    }
    return albums;
}

// How far the tile's centre lies from the middle of the visible part of the grid, in pixels.
int distanceFromCentre(const AlbumGridView &grid, const QString &albumId)
{
    // The absolute value makes tiles above and below the middle count the same.
    const QRect tile = grid.tileRect(albumId);
    return std::abs(tile.center().y() - grid.viewport()->rect().center().y());
}

} // namespace

class TestAlbumGrid : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase; each test gets its library from the fixture this server
    // serves.
    std::unique_ptr<test::RealMpd> m_mpd;
    QList<Album> m_library; // the fixture's library, as a player state loads it from MPD

    // A window on the Albums tab over a player state that holds the fixture's library.
    static AlbumGridView *showAlbums(PlayerView &view)
    {
        view.resize(1000, 700);
        view.show();
        // Returns nullptr if the window never appears, which makes the caller's QVERIFY fail.
        if (!QTest::qWaitForWindowExposed(&view))
            return nullptr;
        view.navigation()->setBrowseMode(BrowseMode::Albums);
        auto *grid = view.findChild<AlbumGridView *>(QStringLiteral("tab:Albums"));
        // A zero wait lets queued events settle after the tab switch, so tile positions are ready
        // to measure.
        if (grid)
            QTest::qWait(0);
        return grid;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Albums without a cover in their folder ask the web (a closed port here) without waiting a
        // second between MusicBrainz requests.
        MusicBrainzService::requestSpacing().setInterval(std::chrono::milliseconds(0));
        test::startMpd(m_mpd);
        // If the server failed to start, the remaining setup is skipped.
        if (QTest::currentTestFailed())
            return;
        AppSettings::shared()->setHasCompletedSetup(true);
        PlayerViewModel loader;
        // Blocks until the coroutine that loads the library from MPD has finished.
        QCoro::waitFor(loader.loadLibrary());
        m_library = loader.library()->albums();
        // The fixture is expected to hold exactly four albums; later tests count on this.
        QCOMPARE(m_library.size(), 4);
    }

    void showsATileForEveryAlbumOfTheLibrary()
    {
        PlayerViewModel vm;
        vm.library()->setAlbums(m_library);
        PlayerView view(&vm);
        AlbumGridView *grid = showAlbums(view);
        QVERIFY(grid);
        QCOMPARE(grid->albumModel().albums(), vm.library()->albums());
        QCOMPARE(grid->albumModel().rowCount(), 4);
        for (const Album &album : vm.library()->albums()) {
            const QRect tile = grid->tileRect(album.id);
            // The window is large enough for all four tiles to lie wholly inside the viewport.
            QVERIFY2(grid->viewport()->rect().contains(tile), qPrintable(album.id));
            QVERIFY(tile.width() >= AlbumGridView::kMinColumnWidth &&
                    tile.width() <= AlbumGridView::kMaxColumnWidth);
            // A tile's height is derived from its width by AlbumCell, so both change together.
            QCOMPARE(tile.height(), AlbumCell::heightFor(tile.width()));
        }
    }

    void showsOnlyTheFilteredAlbums()
    {
        PlayerViewModel vm;
        vm.library()->setAlbums(m_library);
        PlayerView view(&vm);
        AlbumGridView *grid = showAlbums(view);
        QVERIFY(grid);
        // Only one album of the fixture carries the label "Driftwood"; setting no filter brings
        // back all four.
        view.navigation()->setAlbumFilter(AlbumFilter::label(QStringLiteral("Driftwood")));
        QCOMPARE(grid->albumModel().rowCount(), 1);
        QCOMPARE(grid->albumModel().album(0).id, QStringLiteral("The Quiet Hours/Night Transit"));
        view.navigation()->setAlbumFilter(std::nullopt);
        QCOMPARE(grid->albumModel().rowCount(), 4);
    }

    void clickOnATileOpensItsAlbum()
    {
        PlayerViewModel vm;
        vm.library()->setAlbums(m_library);
        PlayerView view(&vm);
        AlbumGridView *grid = showAlbums(view);
        QVERIFY(grid);
        const QString id = QStringLiteral("Various Artists/Café Sessions");
        const QRect tile = grid->tileRect(id);
        QVERIFY(!tile.isEmpty());
        // Below the cover, on the title: anywhere on the tile counts.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(tile.center().x(), tile.bottom() - 4));
        // The clicked album id is recorded at once, while the selected album arrives later, hence
        // the QTRY wait below.
        QCOMPARE(view.navigation()->lastAlbumId(), std::optional<QString>(id));
        QTRY_VERIFY_WITH_TIMEOUT(view.navigation()->selectedAlbum().has_value(), test::kProcessWait);
        QCOMPARE(view.navigation()->selectedAlbum()->id, id);
    }

    void spacingBetweenTilesOpensNothing()
    {
        PlayerViewModel vm;
        vm.library()->setAlbums(m_library);
        PlayerView view(&vm);
        AlbumGridView *grid = showAlbums(view);
        QVERIFY(grid);
        const QRect first = grid->tileRect(grid->albumModel().album(0).id);
        // Half the spacing to the right of the first tile lands in the gap between two tiles.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(first.right() + AlbumGridView::kSpacing / 2, first.center().y()));
        QVERIFY(!view.navigation()->lastAlbumId());
    }

    void marksEveryAlbumWhoseTitleIsPlaying_data()
    {
        QTest::addColumn<QString>("currentAlbum");
        QTest::addColumn<QStringList>("marked");
        // Both folders' first tracks carry the album tag "Northern Lights", so one playing title
        // marks two albums.
        const QStringList editions{QStringLiteral("Aurora Fields/Northern Lights"),
                                   QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)")};
        QTest::newRow("both editions") << QStringLiteral("Northern Lights") << editions;
        // Matching is case-sensitive, so a lowercase title marks nothing.
        QTest::newRow("case differs") << QStringLiteral("northern lights") << QStringList();
        QTest::newRow("nothing plays") << QString() << QStringList();
        QTest::newRow("one album") << QStringLiteral("Night Transit")
                                   << QStringList{QStringLiteral("The Quiet Hours/Night Transit")};
    }

    void marksEveryAlbumWhoseTitleIsPlaying()
    {
        QFETCH(QString, currentAlbum);
        QFETCH(QStringList, marked);
        QList<Album> albums;
        for (const char *folder :
             {"Aurora Fields/Northern Lights", "Aurora Fields/Northern Lights (2021 Remaster)",
              "The Quiet Hours/Night Transit", "Various Artists/Café Sessions"}) {
            Album album = test::libraryAlbum(QString::fromUtf8(folder));
            // The title is taken from the first track's album tag, which is the value the grid
            // compares with the playing title.
            album.title = album.tracks.first().album;
            albums.append(album);
        }
        // The arguments are the albums, the playing album's title, an empty third argument and no
        // scroll target.
        AlbumGridView grid(albums, currentAlbum, {}, std::nullopt);
        QStringList playing;
        for (int row = 0; row < grid.albumModel().rowCount(); ++row) {
            if (grid.albumModel().isPlaying(row))
                playing.append(grid.albumModel().album(row).id);
        }
        QCOMPARE(playing, marked);
    }

    void aGridCreatedWithATargetShowsItCentred()
    {
        const QList<Album> albums = generatedAlbums(600);
        // Album 400 of 600 is the target; the grid must scroll there on creation and centre it
        // within half a tile's height.
        AlbumGridView grid(albums, {}, {}, albums[400].id);
        grid.resize(800, 600);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(grid.verticalScrollBar()->value() > 0);
        QVERIFY(distanceFromCentre(grid, albums[400].id) < grid.gridSize().height() / 2);
    }

    void aNewTargetScrollsToItCentred()
    {
        const QList<Album> albums = generatedAlbums(600);
        AlbumGridView grid(albums, {}, {}, std::nullopt);
        grid.resize(800, 600);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.verticalScrollBar()->value(), 0);

        grid.setScrollToAlbumId(albums[300].id);
        // The scroll is animated by a direct child animation, so the test waits for it to stop
        // before measuring.
        const auto *scrolling = grid.findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(scrolling);
        QTRY_COMPARE_WITH_TIMEOUT(scrolling->state(), QAbstractAnimation::Stopped, test::kProcessWait);
        QVERIFY(distanceFromCentre(grid, albums[300].id) < grid.gridSize().height() / 2);
        const int there = grid.verticalScrollBar()->value();

        // The same id again, no id and an unknown id all leave the grid where the user scrolled it.
        grid.verticalScrollBar()->setValue(there - 500);
        grid.setScrollToAlbumId(albums[300].id);
        grid.setScrollToAlbumId(std::nullopt);
        grid.setScrollToAlbumId(QStringLiteral("no such album"));
        // A scroll would start immediately, so a stopped animation right after the calls shows
        // that none began.
        QCOMPARE(scrolling->state(), QAbstractAnimation::Stopped); // a scroll would have started at once
        QCOMPARE(grid.verticalScrollBar()->value(), there - 500);
    }

    void fitsColumnsOfTheAllowedWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // At 150 and 300 pixels one column fits; at 1200 pixels six fit.
        QTest::newRow("narrow") << 150 << 1;
        QTest::newRow("one column") << 300 << 1;
        QTest::newRow("wide") << 1200 << 6;
    }

    void fitsColumnsOfTheAllowedWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        AlbumGridView grid(generatedAlbums(20), {}, {}, std::nullopt);
        grid.resize(width, 500);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columnCount(), columns);
        QVERIFY(grid.tileWidth() <= AlbumGridView::kMaxColumnWidth);
        // Very narrow windows may force tiles below the minimum width.
        QVERIFY(grid.tileWidth() >= AlbumGridView::kMinColumnWidth ||
                width < AlbumGridView::kMinColumnWidth + 50);
        // The first row starts at the top, and its columns sit in the middle: the first tile is as far
        // from the left as the last from the right.
        const QRect first = grid.tileRect(grid.albumModel().album(0).id);
        const QRect last = grid.tileRect(grid.albumModel().album(columns - 1).id);
        // The first row starts half a spacing below the viewport's top.
        QCOMPARE(first.top(), AlbumGridView::kSpacing / 2);
        QCOMPARE(last.top(), first.top());
        if (width >= 300)
            QVERIFY(std::abs(first.left() - (grid.viewport()->width() - 1 - last.right())) <= 2);
    }

    // The grid as it stands alone: covers (one with a see-through middle), placeholders of albums without
    // one, and a playing album of each kind. Saved for review; every pixel outside the tiles and the
    // spacing between them is the window's colour.
    void theGridAsDrawn()
    {
        QList<Album> albums = generatedAlbums(21, QStringLiteral("Drawn"));
        for (int n = 0; n < albums.size(); ++n) {
            // Every third album (n % 3 == 2) gets an empty cache entry and so is drawn with a
            // placeholder.
            if (n % 3 == 2) {
                CoverCache::shared().set(albums[n].folder, std::nullopt);
                continue;
            }
            // Album 4 gets a semi-transparent cover to check how a see-through middle is drawn.
            QImage cover(240, 200, n == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            cover.fill(n == 4 ? QColor(0, 90, 200, 120) : QColor::fromHsv(n * 17 % 360, 150, 200));
            QPainter painter(&cover);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::white, 5));
            painter.drawEllipse(cover.rect().adjusted(30, 20, -30, -20));
            painter.end();
            CoverCache::shared().set(albums[n].folder, cover);
        }
        // Albums 7 and 8 share the playing title, so two tiles are marked as playing.
        albums[7].title = albums[8].title = QStringLiteral("Playing Now");
        AlbumGridView grid(albums, QStringLiteral("Playing Now"), {}, std::nullopt);
        grid.resize(900, 640);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        AlbumCoverLoader &loader = AlbumCoverLoader::shared();
        const auto shown = [&](const Album &album) {
            return loader.cover(album, grid.tileWidth(), grid.viewport()->devicePixelRatioF()).state !=
                   AlbumCoverLoader::State::Unknown;
        };
        // Waits until the first ten visible albums have a known cover state, and then until the
        // loader is idle, so the screenshot shows finished tiles.
        QTRY_VERIFY(std::all_of(albums.begin(), albums.begin() + 10, shown));
        QTRY_VERIFY(loader.waitingCount() == 0 && loader.loadingCount() == 0);
        const QImage image = grid.viewport()->grab().toImage();
        QVERIFY(test::saveScreenshot(image, QStringLiteral("album-grid.png")));

        const QColor window = grid.viewport()->palette().color(QPalette::Window);
        const QRect first = grid.tileRect(albums[0].id);
        // Half the spacing to the left of the first tile lies in the gap, which must show the
        // window colour.
        QCOMPARE(image.pixelColor(first.left() - AlbumGridView::kSpacing / 2, first.center().y()), window);
        QCOMPARE(image.pixelColor(first.topLeft()), window); // outside the rounded corner
        // A point half a tile width below the tile's top lies inside the cover and must not be
        // window-coloured.
        QVERIFY(image.pixelColor(first.center().x(), first.top() + first.width() / 2) != window);
        const QRect missing = grid.tileRect(albums[2].id);
        // The placeholder of an album without a cover is drawn, not left blank.
        QVERIFY(image.pixelColor(missing.left() + 20, missing.top() + 20) != window);
    }

    void coversAreAskedOnlyForAlbumsInView()
    {
        AlbumCoverLoader &loader = AlbumCoverLoader::shared();
        QSignalSpy answered(&loader, &AlbumCoverLoader::loaded);
        // Albums no other test has shown, so that the loader knows nothing of them yet.
        const QList<Album> albums = generatedAlbums(2000, QStringLiteral("Unseen"));
        AlbumGridView grid(albums, {}, {}, std::nullopt);
        grid.resize(800, 600);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY(!answered.isEmpty());
        QTRY_VERIFY(loader.waitingCount() == 0 && loader.loadingCount() == 0);
        QSet<QString> asked;
        for (const QList<QVariant> &signal : answered)
            asked.insert(signal.first().toString());
        QVERIFY(asked.contains(albums[0].id));
        // Of 2000 albums only those near the top of an 800x600 view are asked, fewer than 40, and
        // never the last.
        QVERIFY(asked.size() < 40);
        QVERIFY(!asked.contains(albums[1999].id));
    }
};

QUENLARK_TEST_MAIN(TestAlbumGrid)
#include "tst_albumgrid.moc"
