// ctest-timeout: 240
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/AudioFixture.h"
#include "support/LoadedWindow.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/FixturePlayer.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/album/OtherEditionsSection.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/PlayerView.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Folder paths under the library root, also used as album ids, as the page check below shows.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kDeluxe = QStringLiteral("Aurora Fields/Northern Lights (Deluxe)");
constexpr int kDeluxeTracks = 20;

// A third edition of Northern Lights with 20 short tracks, "01 Part 1.flac" … "20 Part 20.flac".
bool writeDeluxeEdition(const QString &library)
{
    const QString folder = library + QLatin1Char('/') + kDeluxe;
    // A failure here makes initTestCase fail through its QVERIFY.
    if (!QDir().mkpath(folder))
        return false;
    for (int track = 1; track <= kDeluxeTracks; ++track) {
        // Two-digit zero padding, e.g. track 7 gives "07 Part 7.flac", so names sort in track
        // order.
        const QString name = QStringLiteral("%1 Part %2.flac").arg(track, 2, 10, QLatin1Char('0')).arg(track);
        // Only title and track number vary per file; album, artists and date are the same on all
        // 20, and track carries the total as n/20.
        const QStringList tags{"-metadata", QStringLiteral("title=Part %1").arg(track),
                               "-metadata", "album=Northern Lights",
                               "-metadata", "artist=Aurora Fields",
                               "-metadata", "album_artist=Aurora Fields",
                               "-metadata", "date=2022",
                               "-metadata", QStringLiteral("track=%1/%2").arg(track).arg(kDeluxeTracks)};
        // A one-second 440 Hz sine keeps the 20 files quick to write and scan.
        if (!test::makeAudio(folder + QLatin1Char('/') + name, QStringLiteral("sine=f=440:d=1"), tags))
            return false;
    }
    return true;
}

// The player state's requests that add several songs, each as a test row sends it.
using Request = std::function<void(PlayerViewModel &, const Album &)>;

QStringList filesOf(const Album &album)
{
    return test::filesOf(album.tracks);
}

} // namespace

// Songs added to the queue by the window and the player state, on a real MPD whose library holds a
// 20-track edition: every song goes in, in order, and whatever does not go in is told to the user.
class QueueAddsOnMpdTest : public QObject {
    Q_OBJECT

private:
    test::WindowOverMpd m_window;

    // Looks an album up by its id in the loaded player state's library.
    Album libraryAlbum(const QString &id) const { return test::albumWithId(*m_window.vm, id); }

    QString errorLineText() const
    {
        const auto *line = m_window.view->findChild<TextLabel *>(QStringLiteral("errorLine"));
        // Empty both when the label is missing and when it is hidden, so an empty result means no
        // error is shown to the user.
        return line && line->isVisible() ? line->text() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::copyFolder(test::musicLibrary(), m_window.library.path()));
        // The extra edition is written before MPD starts, so its first scan indexes it with the
        // rest.
        QVERIFY(writeDeluxeEdition(m_window.library.path()));
        m_window.startMpd();
    }

    void init()
    {
        m_window.vm = test::loadedPlayer();
        // Five albums, with all 20 tracks for the written edition, confirm MPD indexed the files
        // before any test runs.
        QCOMPARE(m_window.vm->library()->albums().size(), 5);
        QCOMPARE(libraryAlbum(kDeluxe).tracks.size(), kDeluxeTracks);
        QVERIFY(test::showViewOver(m_window.view, m_window.vm.get(), QSize(1000, 760)));
    }

    void cleanup()
    {
        m_window.closeWindow();
        // Empties the MPD queue so every test starts from nothing queued.
        m_window.mpd->stopAndClear();
    }

    // The other-editions menu's "Add to queue" behind a song already queued: all 20 tracks, in order.
    void otherEditionAddsEveryTrackInOrder()
    {
        // A song queued first shows the add appends after the existing queue rather than replacing
        // it.
        m_window.mpd->command(QStringLiteral("add \"Various Artists/Café Sessions/01 Été indien.flac\""));
        m_window.view->navigation()->openAlbum(libraryAlbum(kNorthern));
        QTRY_VERIFY(m_window.view->albumPage() && m_window.view->albumPage()->album().id == kNorthern);
        const auto *section = m_window.view->albumPage()->findChild<OtherEditionsSection *>();
        QVERIFY(section);
        OtherEditionRow *deluxe = nullptr;
        // Edition rows appear asynchronously; the lambda searches the current rows and the
        // assignment keeps the row found once the poll succeeds.
        QTRY_VERIFY((deluxe = [&]() -> OtherEditionRow * {
            for (OtherEditionRow *row : section->rows()) {
                if (row->edition().id == kDeluxe)
                    return row;
            }
            return nullptr;
        }()));
        QAction *add = nullptr;
        // If several actions carry the text, the last one is kept.
        for (QAction *action : deluxe->menu()->actions()) {
            if (action->text() == QLatin1String("Add to queue"))
                add = action;
        }
        QVERIFY(add);
        add->trigger();

        const QStringList expected =
            QStringList{QStringLiteral("Various Artists/Café Sessions/01 Été indien.flac")} +
            filesOf(libraryAlbum(kDeluxe));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.mpd->queuedFiles(), expected, test::kProcessWait);
        // The player state's playlist catches up after MPD holds the files.
        QTRY_COMPARE(m_window.vm->queue()->playlist().size(), expected.size());
        QCOMPARE(m_window.vm->queue()->queueError(), std::nullopt);
        QCOMPARE(errorLineText(), QString());
    }

    // A file MPD does not know costs only itself: the others go in, in order, and the window says what
    // was left out.
    void unknownFileIsLeftOutAndTold()
    {
        QStringList files = filesOf(libraryAlbum(kDeluxe));
        // Inserting at index 7 puts the unknown file among known ones: 21 files make the "1 of 21"
        // message, and MPD ends up with the other 20 in their original order.
        files.insert(7, QStringLiteral("Nowhere/missing.flac"));
        m_window.vm->enqueueFiles(files);
        QTRY_VERIFY(m_window.vm->queue()->queueError());
        QVERIFY2(m_window.vm->queue()->queueError()->startsWith(
                     QStringLiteral("1 of 21 songs were not added to the queue: ")),
                 qPrintable(*m_window.vm->queue()->queueError()));
        QTRY_COMPARE(errorLineText(), *m_window.vm->queue()->queueError());
        QCOMPARE(m_window.mpd->queuedFiles(), filesOf(libraryAlbum(kDeluxe)));

        // The next request that adds every song clears the message.
        m_window.vm->enqueueFiles({filesOf(libraryAlbum(kNorthern)).first()});
        QTRY_COMPARE(m_window.vm->queue()->queueError(), std::nullopt);
        QTRY_COMPARE(errorLineText(), QString());
    }

    void playAllReplacesTheQueueInOrder()
    {
        m_window.mpd->command(QStringLiteral("add \"Aurora Fields/Northern Lights\""));
        QStringList files = filesOf(libraryAlbum(kDeluxe));
        // Reversed, so the resulting queue shows the given order is kept rather than track order.
        std::reverse(files.begin(), files.end());
        m_window.vm->enqueueAndPlayAll(files);
        QTRY_COMPARE_WITH_TIMEOUT(m_window.mpd->queuedFiles(), files, test::kProcessWait);
        // Playback state is read from MPD's own status reply.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_window.mpd->command(QStringLiteral("status")).contains(QStringLiteral("state: play")),
            test::kProcessWait);
        QCOMPARE(m_window.vm->queue()->queueError(), std::nullopt);
    }

    // When MPD cannot be reached, each request that adds several songs says so; none is dropped quietly.
    void unreachableServerIsTold_data()
    {
        QTest::addColumn<Request>("request");
        // Each row sends the album through a different request of the player state.
        QTest::newRow("album page play")
            << Request([](PlayerViewModel &vm, const Album &album) { vm.playAlbum(album); });
        QTest::newRow("album page add")
            << Request([](PlayerViewModel &vm, const Album &album) { vm.enqueueAlbum(album); });
        QTest::newRow("other edition add")
            << Request([](PlayerViewModel &vm, const Album &album) { vm.enqueueFiles(filesOf(album)); });
        QTest::newRow("a browser's play button") << Request(
            [](PlayerViewModel &vm, const Album &album) { vm.enqueueAndPlay(album.tracks.first().file); });
        QTest::newRow("play all") << Request(
            [](PlayerViewModel &vm, const Album &album) { vm.enqueueAndPlayAll(filesOf(album)); });
    }

    void unreachableServerIsTold()
    {
        QFETCH(Request, request);
        const Album deluxe = libraryAlbum(kDeluxe);
        // The window's player state is closed; the test builds its own below.
        m_window.closeWindow();
        // A port that was taken a moment ago and that nothing listens on now.
        quint16 port = 0;
        {
            // Listening on port 0 lets the system pick a free port; the server is destroyed at the
            // end of the block, so the port is free and connections to it are refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        // Set before the player state is built and the request is sent.
        AppSettings::shared()->setMpdPort(port);
        PlayerViewModel vm;
        request(vm, deluxe);
        QTRY_VERIFY(vm.queue()->queueError().has_value());
        // Restored before the message check, since a failing QVERIFY2 returns at once and would
        // leave later rows on the dead port.
        AppSettings::shared()->setMpdPort(m_window.mpd->port());
        QVERIFY2(vm.queue()->queueError()->contains(QStringLiteral("not added to the queue")),
                 qPrintable(*vm.queue()->queueError()));
    }
};

QUENLARK_TEST_MAIN(QueueAddsOnMpdTest)
#include "tst_queueaddsonmpd.moc"
