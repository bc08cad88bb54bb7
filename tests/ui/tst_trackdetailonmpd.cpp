// ctest-timeout: 240
#include "core/AppSettings.h"
#include "core/LibraryModel.h"
#include "core/MPDClient.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/player/FixturePlayer.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/editions/OtherVersionRow.h"
#include "ui/editions/TrackDetailView.h"
#include "ui/kit/SymbolButton.h"
#include "ui/tracks/TrackListModel.h"
#include "ui/tracks/TrackListView.h"
#include "ui/tracks/TrackRow.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QScrollArea>

#include <memory>

namespace {

// Relative paths in MPD's music directory for the album and its remaster, which share a first
// track name.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
const QString kFrost = kNorthern + QStringLiteral("/01 Morning Frost.flac");
const QString kFrostRemastered = kRemaster + QStringLiteral("/01 Morning Frost.flac");

// Sends MPD "currentsong" and returns whatever follows the six-character "file: " prefix. Returns
// an empty string when no line carries that prefix.
QString currentFile(const test::RealMpd &mpd)
{
    for (const QString &line : mpd.command(QStringLiteral("currentsong"))) {
        if (line.startsWith(QLatin1String("file: ")))
            return line.mid(6);
    }
    return {};
}

// Finds a button by object name anywhere under the page; returns null when there is none.
QAbstractButton *button(QWidget *page, const char *name)
{
    return page->findChild<QAbstractButton *>(QLatin1String(name));
}

} // namespace

// The track detail page in a main window whose player state reads the fixture library from a real MPD:
// what its buttons and its other versions do to MPD's queue, from the album page and from the Tracks tab.
class TrackDetailOnMpdTest : public QObject {
    Q_OBJECT

private:
    // The MPD server lives across all test functions and is started once. The view model and the
    // window are rebuilt for each test.
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;

    // Looks the album up by id in the loaded library; an unknown id gives a default Album.
    Album libraryAlbum(const QString &id) const
    {
        for (const Album &album : m_vm->albums()) {
            if (album.id == id)
                return album;
        }
        return {};
    }

    // Plays, queues and plays a version from a shown page: "Play" plays the track, "Add to queue" adds it
    // behind what plays (paused, so that nothing runs off meanwhile), a version's play button plays its file.
    void playQueueAndPlayAVersion(TrackDetailView *page)
    {
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        button(page, "play")->click();
        QTRY_COMPARE(currentFile(*m_mpd), kFrost);
        // Pausing here keeps the current song from moving on while the queue is read and compared.
        m_mpd->command(QStringLiteral("pause 1"));
        const QStringList before = m_mpd->queuedFiles();

        button(page, "addToQueue")->click();
        // Exactly one entry is appended behind the existing queue, and the current song stays as
        // it was.
        QTRY_COMPARE(m_mpd->queuedFiles(), before + QStringList{kFrost});
        QCOMPARE(currentFile(*m_mpd), kFrost);

        // The versions arrive after the page is shown, so the test waits for the search to finish
        // before it looks for rows.
        QTRY_VERIFY(page->versionsFound() && !page->loading());
        const QList<OtherVersionRow *> rows = page->findChildren<OtherVersionRow *>();
        // The fixture library holds one other version of Morning Frost, the remaster.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0)->version().id, kFrostRemastered);
        rows.at(0)->playButton()->click();
        QTRY_COMPARE(currentFile(*m_mpd), kFrostRemastered);
        m_mpd->command(QStringLiteral("pause 1"));
    }

    // A click on the version's row opens the remaster's album page.
    void aVersionRowOpensItsAlbum(TrackDetailView *page)
    {
        OtherVersionRow *row = page->findChildren<OtherVersionRow *>().value(0);
        QVERIFY(row);
        // Clicks near the row's right end, halfway down, instead of at its centre.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
        QTRY_VERIFY(m_view->albumPage() && m_view->albumPage()->album().id == kRemaster);
        // The remaster's album opens on its scrolling face, not on a track face.
        QCOMPARE(m_view->albumPage()->face(), AlbumDetailView::Face::Scrolling);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>();
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
        // Points the client and the library path at this MPD and marks setup as completed.
        test::useMpd(*m_mpd);
        AppSettings::shared()->setMusicLibraryPath(m_mpd->musicDirectory());
        AppSettings::shared()->setHasCompletedSetup(true);
    }

    void init()
    {
        m_vm = test::loadedPlayer();
        // The fixture library groups into four albums.
        QCOMPARE(m_vm->albums().size(), 4);
        m_view = std::make_unique<PlayerView>(m_vm.get());
        m_view->resize(1000, 760);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        // The view goes first because it was built over a raw pointer to the view model.
        m_view.reset();
        m_vm.reset();
        // Stopping and clearing MPD leaves each test to start from an empty queue.
        m_mpd->command(QStringLiteral("stop"));
        m_mpd->command(QStringLiteral("clear"));
    }

    void fromTheAlbumPagesTrackFace()
    {
        m_view->openAlbum(libraryAlbum(kNorthern));
        QTRY_VERIFY(m_view->albumPage() && m_view->albumPage()->album().id == kNorthern);
        AlbumDetailView *album = m_view->albumPage();
        // A tap on the first track row switches the album page to its track detail face.
        album->trackList()->rows().at(0)->inputs().onTap();
        QCOMPARE(album->face(), AlbumDetailView::Face::TrackDetail);
        auto *page = qobject_cast<TrackDetailView *>(album->faceWidget());
        playQueueAndPlayAVersion(page);
        // A failed QVERIFY inside the helper only returns from the helper, so the test also stops
        // here instead of going on with a page in an unknown state.
        if (QTest::currentTestFailed())
            return;

        // Morning Frost with its remaster; written to $QUENLARK_SCREENSHOT_DIR/track-detail.png when set.
        const QString folder = qEnvironmentVariable("QUENLARK_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            // A taller window leaves room for the version row in the screenshot.
            m_view->resize(1000, 1300);
            auto *scroll = page->findChild<QScrollArea *>();
            scroll->ensureWidgetVisible(page->findChildren<OtherVersionRow *>().value(0));
            // Flushes pending layout requests so the grab shows the settled layout.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(m_view->grab().toImage().save(QDir(folder).filePath(QStringLiteral("track-detail.png"))));
        }
        aVersionRowOpensItsAlbum(page);
    }

    void fromTheTracksTab()
    {
        m_view->setBrowseMode(BrowseMode::Tracks);
        auto *list = m_view->findChild<TrackListView *>();
        QVERIFY(list);
        // Eleven tracks across the four fixture albums.
        QTRY_COMPARE(list->model()->rowCount(), 11);
        Track frost;
        // Picks Morning Frost by its file path; if no track matches, frost stays a default Track.
        for (const Track &track : LibraryModel::allTracks(m_vm->albums())) {
            if (track.file == kFrost)
                frost = track;
        }
        list->setSelectedTrack(frost);
        auto *page = qobject_cast<TrackDetailView *>(list->detailPage());
        playQueueAndPlayAVersion(page);
        if (QTest::currentTestFailed())
            return;
        aVersionRowOpensItsAlbum(page);
    }
};

QUENLARK_TEST_MAIN(TrackDetailOnMpdTest)
#include "tst_trackdetailonmpd.moc"
