// ctest-timeout: 180
#include "player/PlayerViewModel.h"
#include "support/BusyGlobalPool.h"
#include "support/EventLoop.h"
#include "support/TestEnvironment.h"
#include "support/player/ScriptedPlayer.h"
#include "ui/kit/CapsuleProgressBar.h"
#include "ui/nowplaying/ArtworkGallery.h"
#include "ui/nowplaying/GalleryImageView.h"
#include "ui/nowplaying/NowPlayingFullView.h"
#include "ui/nowplaying/OverlayButton.h"
#include "ui/nowplaying/SpectrumAnalyzerView.h"
#include "ui/nowplaying/WaveformView.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

using Mode = NowPlayingFullView::FullScreenMode;
using Fact = NowPlayingFullView::Fact;

// These declarations let the enums and flags serve as QTest data columns.
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(QImageIOHandler::Transformations)
Q_DECLARE_METATYPE(NowPlayingFullView::Progress)
Q_DECLARE_METATYPE(NowPlayingFullView::LyricsCentre)

namespace {

// Two songs with the same title and artist in different folders, A/One and B/Two. The reload test
// depends on the folder, not the title, changing.
const QByteArray kQueue = "file: A/One/01.flac\nTitle: Song\nArtist: Art\nPos: 0\nId: 1\n"
                          "file: B/Two/01.flac\nTitle: Song\nArtist: Art\nPos: 1\nId: 2\nOK\n";
const QByteArray kFirst = "file: A/One/01.flac\nTitle: Song\nArtist: Art\nPos: 0\nId: 1\nOK\n";
const QByteArray kSecond = "file: B/Two/01.flac\nTitle: Song\nArtist: Art\nPos: 1\nId: 2\nOK\n";
// Paused one second into ten seconds on song 0 or song 1, so the view reads 0:01 and 0:10.
const QByteArray kPlayingFirst = "state: pause\nplaylist: 2\nsong: 0\nelapsed: 1.0\nduration: 10.0\nOK\n";
const QByteArray kPlayingSecond = "state: pause\nplaylist: 2\nsong: 1\nelapsed: 1.0\nduration: 10.0\nOK\n";

// A picture of one colour, standing for a decoded gallery image.
FullScreenImage solid(QColor color)
{
    // The same image serves as both sharp and blurred, and the other two members stay empty.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return {image, image, {}, {}};
}

QStringList pathsOf(int count)
{
    // Paths /art/0.png, /art/1.png and so on. FakeArtwork's decode turns the number in each name
    // into a hue.
    QStringList paths;
    for (int n = 0; n < count; ++n)
        paths.append(QStringLiteral("/art/%1.png").arg(n));
    return paths;
}

// The gallery's folder scans and decodes without touching the disk: every folder holds `count` images;
// the folders asked for are recorded; a decode gives a colour per path.
struct FakeArtwork {
    // The scan lambda keeps copies of these shared pointers, so a count set on the struct after
    // source() still reaches it. The mutex guards the folder list between the thread that scans
    // and the test that reads it.
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(4);
    std::shared_ptr<QMutex> mutex = std::make_shared<QMutex>();
    std::shared_ptr<QStringList> folders = std::make_shared<QStringList>();

    NowPlayingFullView::ArtworkSource source() const
    {
        NowPlayingFullView::ArtworkSource result;
        result.scan = [count = count, mutex = mutex, folders = folders](const QString &folder) {
            QMutexLocker lock(mutex.get());
            folders->append(folder);
            // Each scan returns `count` paths, whatever the folder.
            return pathsOf(*count);
        };
        result.decode = [](const QString &path, QSize, qreal) -> std::optional<FullScreenImage> {
            // Hue is the image's number times 60 degrees: 0 is 0°, 1 is 60°, 3 is 180°.
            return solid(QColor::fromHsv(QFileInfo(path).baseName().toInt() * 60, 200, 200));
        };
        return result;
    }
    QStringList scanned() const
    {
        QMutexLocker lock(mutex.get());
        return *folders;
    }
};

// Which of the fake pictures the view shows (its number in the folder), or -1 without one.
int shownImage(const NowPlayingFullView &view)
{
    if (!view.currentImage())
        return -1;
    // Reverses the hue: image 2 has hue 120°, or 1/3, times 6 gives 2. The modulo keeps a hue that
    // rounds to 6 at 0.
    return qRound(view.currentImage()->sharp.pixelColor(0, 0).hsvHueF() * 6) % 6;
}

template <typename T> void run(QCoro::Task<T> &&task)
{
    QCoro::waitFor(std::move(task));
}

QString pageOf(const NowPlayingFullView &view, const char *stack)
{
    // The object name of the stack's current page.
    return view.findChild<QStackedWidget *>(QLatin1String(stack))->currentWidget()->objectName();
}

QString labelText(const QWidget &view, const QString &name)
{
    return view.findChild<QLabel *>(name)->text();
}

} // namespace

class TestNowPlayingFull : public QObject {
    Q_OBJECT

private:
    // A view on a scripted player playing the first song, its gallery loaded once.
    struct Scene {
        // The first song is current, in a queue of both songs.
        test::ScriptedPlayer player{kFirst, kQueue};
        FakeArtwork artwork;
        std::unique_ptr<NowPlayingFullView> view;

        Scene()
        {
            player.script(kPlayingFirst);
            player.refresh();
            view = std::make_unique<NowPlayingFullView>(player.model.get(), [] {});
            // Scans and decodes go to the fake, so nothing touches the disk.
            view->setArtworkSource(artwork.source());
        }
        bool loadGallery()
        {
            // The spy exists before loadArtwork, so a signal sent during the call is counted. The
            // wait happens only if none came yet.
            QSignalSpy loaded(view.get(), &NowPlayingFullView::galleryLoaded);
            view->loadArtwork();
            return !loaded.isEmpty() || loaded.wait(30000);
        }
        // Ticks the cycle as its timer does, once the picture of the last step is on screen.
        bool tickOnceShown()
        {
            // Ticking only once the picture for the current index is on screen keeps a pending
            // decode from being skipped.
            const bool shown =
                QTest::qWaitFor([this] { return shownImage(*view) == view->gallery().index(); }, 30000);
            view->cycleTick();
            return shown;
        }
    };

private Q_SLOTS:
    // --- the gallery ---

    void stepsWrapAround_data()
    {
        // Traced: four nexts from 0 give 1, 2, 3, 0. A previous at 0 gives 3. Two nexts and a
        // previous give 1. With one image a step succeeds but stays at 0. With none, a step
        // reports false.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("forward");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("expected");
        QTest::newRow("next from 0 of 4") << 4 << 1 << false << 1;
        QTest::newRow("next from 3 of 4") << 4 << 4 << false << 0;
        QTest::newRow("previous at 0 of 4") << 4 << 0 << true << 3;
        QTest::newRow("previous from 2 of 4") << 4 << 2 << true << 1;
        QTest::newRow("one image stays") << 1 << 3 << true << 0;
        QTest::newRow("empty list stays") << 0 << 2 << true << 0;
    }
    void stepsWrapAround()
    {
        QFETCH(int, count);
        QFETCH(int, forward);
        QFETCH(bool, backward);
        QFETCH(int, expected);
        ArtworkGallery gallery;
        gallery.setPaths(pathsOf(count));
        for (int n = 0; n < forward; ++n)
            QCOMPARE(gallery.next(), count > 0);
        if (backward)
            QCOMPARE(gallery.previous(), count > 0);
        QCOMPARE(gallery.index(), expected);
        // Setting the list again returns to the first image, even when the list is the same.
        gallery.setPaths(pathsOf(count));
        QCOMPARE(gallery.index(), 0);
    }

    void folderOfAFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        // A track inside a cue sheet takes the folder holding the .cue file. A file at the top
        // level has an empty folder.
        QTest::newRow("nested") << "a/b/c.flac"
                                << "a/b";
        QTest::newRow("top") << "c.flac"
                             << "";
        QTest::newRow("cue-sheet track") << "a/b/album.cue/track0002"
                                         << "a/b";
    }
    void folderOfAFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QCOMPARE(ArtworkGallery::folderOf(file), folder);
    }

    void playingFileIsTheEntryAtThePosition()
    {
        QList<Track> queue(2);
        queue[0].file = QStringLiteral("x.flac");
        queue[0].pos = 0;
        queue[1].file = QStringLiteral("y.flac");
        queue[1].pos = 1;
        // The file comes from the entry whose pos matches. No position, or a position no entry
        // has, gives an empty string.
        QCOMPARE(ArtworkGallery::playingFile(queue, 1), QStringLiteral("y.flac"));
        QCOMPARE(ArtworkGallery::playingFile(queue, std::nullopt), QString());
        QCOMPARE(ArtworkGallery::playingFile(queue, 5), QString());
    }

    void aTickStepsOnlyInArtworkModeWithTwoImages_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // Only artwork mode with at least two images steps on a tick.
        QTest::newRow("artwork, four images") << Mode::Artwork << 4 << 1;
        QTest::newRow("artwork, one image") << Mode::Artwork << 1 << 0;
        QTest::newRow("lyrics, four images") << Mode::Lyrics << 4 << 0;
        QTest::newRow("visualizer, four images") << Mode::Visualizer << 4 << 0;
    }
    void aTickStepsOnlyInArtworkModeWithTwoImages()
    {
        QFETCH(Mode, mode);
        QFETCH(int, count);
        QFETCH(int, expected);
        Scene scene;
        *scene.artwork.count = count;
        QVERIFY(scene.loadGallery());
        // The gallery row of controls is visible only when there are at least two images.
        QCOMPARE(
            scene.view->findChild<QWidget *>(QStringLiteral("galleryRow"))->isVisibleTo(scene.view.get()),
            count >= 2);
        scene.view->setMode(mode);
        QVERIFY(scene.tickOnceShown());
        QCOMPARE(scene.view->gallery().index(), expected);
    }

    void cyclingResumesFromTheShownImageAfterLyrics()
    {
        Scene scene;
        QVERIFY(scene.loadGallery());
        // Two ticks from 0 give index 2.
        QVERIFY(scene.tickOnceShown());
        QVERIFY(scene.tickOnceShown());
        QCOMPARE(scene.view->gallery().index(), 2);
        scene.view->setMode(Mode::Lyrics);
        // A tick in lyrics mode leaves the index where it was.
        QVERIFY(scene.tickOnceShown());
        QCOMPARE(scene.view->gallery().index(), 2);
        scene.view->setMode(Mode::Artwork);
        QVERIFY(scene.tickOnceShown());
        QCOMPARE(scene.view->gallery().index(), 3);
        // The counter is one-based: index 3 of four images reads "4 / 4".
        QCOMPARE(labelText(*scene.view, QStringLiteral("imageCounter")), QStringLiteral("4 / 4"));
    }

    // A picture whose decode outlasts the interval is waited for, not stepped past, and then shows for a
    // whole interval.
    void aSlowDecodeIsWaitedForAndShownForAWholeInterval()
    {
        Scene scene;
        // The semaphore starts at zero, so the decode of the second picture blocks until the test
        // releases it.
        auto release = std::make_shared<QSemaphore>();
        // The guard releases it at the end as well, so a decode thread blocked by a failed check
        // is freed.
        const auto releaseAtEnd = qScopeGuard([release] { release->release(); });
        NowPlayingFullView::ArtworkSource source = scene.artwork.source();
        // Wraps the fake decode and blocks only on /1.png; every other picture decodes at once.
        source.decode = [release, decode = source.decode](const QString &path, QSize pixels, qreal radius) {
            if (path.endsWith(QLatin1String("/1.png")))
                release->acquire(); // the second picture decodes only when the test lets it
            return decode(path, pixels, radius);
        };
        scene.view->setArtworkSource(source);
        QList<int> shown;
        QList<qint64> shownAt;
        QElapsedTimer clock;
        clock.start();
        QObject recording; // ends the recording before `shown` goes away
        // Records the order and time of each picture the view applies.
        connect(scene.view.get(), &NowPlayingFullView::imageApplied, &recording, [&] {
            shown.append(shownImage(*scene.view));
            shownAt.append(clock.elapsed());
        });
        constexpr int kInterval = 400;
        scene.view->setCycleInterval(kInterval);
        scene.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene.view.get()));

        // The cycle has moved to picture 1 while its decode is still blocked.
        QTRY_COMPARE_WITH_TIMEOUT(scene.view->gallery().index(), 1, 30000);
        auto *cycle = scene.view->findChild<QTimer *>(QStringLiteral("galleryCycle"));
        QVERIFY(cycle);
        // A tick fires while picture 1 is not yet decoded, and the index must stay at 1 rather
        // than moving on.
        QSignalSpy ticks(cycle, &QTimer::timeout);
        QVERIFY(ticks.wait(30000));
        QCOMPARE(scene.view->gallery().index(), 1);
        // The decode ends in the middle of an interval.
        QTimer::singleShot(kInterval / 2, [release] { release->release(); });
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, 30000);
        // Pictures 0, 1 and 2 are applied in order, none skipped. The second must then stay for at
        // least 360 ms of the 400 ms interval, counted from when it appeared.
        QCOMPARE(shown.mid(0, 3), (QList<int>{0, 1, 2}));
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(
            shownAt[2] - shownAt[1] >= kInterval * 9 / 10,
            qPrintable(QStringLiteral("the second picture showed for %1 ms").arg(shownAt[2] - shownAt[1])));
    }

    void aNewListStartsAtItsFirstImage()
    {
        Scene scene;
        QVERIFY(scene.loadGallery());
        // Two steps move to index 2, and a second load of the same song goes back to 0.
        scene.view->nextImage();
        scene.view->nextImage();
        QVERIFY(scene.loadGallery());
        QCOMPARE(scene.view->gallery().index(), 0);
        // Both loads scanned the first song's folder.
        QCOMPARE(scene.artwork.scanned(), QStringList({QStringLiteral("A/One"), QStringLiteral("A/One")}));
    }

    void withoutAPlayingEntryNothingChanges()
    {
        // A default scripted player, then a stopped status: there is no playing entry.
        test::ScriptedPlayer player;
        player.script("state: stop\nplaylist: 1\nOK\n");
        player.refresh();
        FakeArtwork artwork;
        NowPlayingFullView view(player.model.get(), [] {});
        view.setArtworkSource(artwork.source());
        QSignalSpy loaded(&view, &NowPlayingFullView::galleryLoaded);
        view.loadArtwork();
        // Lets queued work run before checking that nothing was scanned or loaded.
        QVERIFY(test::queuedCallsDelivered());
        QVERIFY(loaded.isEmpty());
        QVERIFY(artwork.scanned().isEmpty());
        QVERIFY(view.gallery().isEmpty());
    }

    // When the queue loses its playing entry, the images shown stay where they are.
    void withoutAPlayingEntryTheShownImagesStay()
    {
        Scene scene;
        QVERIFY(scene.loadGallery());
        QSignalSpy applied(scene.view.get(), &NowPlayingFullView::imageApplied);
        scene.view->nextImage();
        QVERIFY(!applied.isEmpty() || applied.wait(30000));
        const QImage shown = scene.view->currentImage()->sharp;
        // Stopped, with an empty queue reply, so no entry is current.
        scene.player.script("state: stop\nplaylist: 2\nOK\n", QByteArray("OK\n"));
        scene.player.refresh();
        QCOMPARE(scene.player.model->nowPlaying()->currentPos(), std::nullopt);
        QSignalSpy loaded(scene.view.get(), &NowPlayingFullView::galleryLoaded);
        scene.view->loadArtwork();
        QVERIFY(test::queuedCallsDelivered());
        QVERIFY(loaded.isEmpty());
        // Still just the first scan. The four paths, index 1 and the shown picture are kept.
        QCOMPARE(scene.artwork.scanned().size(), 1);
        QCOMPARE(scene.view->gallery().size(), qsizetype(4));
        QCOMPARE(scene.view->gallery().index(), 1);
        QCOMPARE(scene.view->currentImage()->sharp, shown);
    }

    void aSongOfTheSameTitleFromAnotherFolderReloadsTheGallery()
    {
        Scene scene;
        scene.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene.view.get()));
        // Waits until the first picture is shown before stepping.
        QTRY_VERIFY_WITH_TIMEOUT(scene.view->currentImage().has_value(), 30000);
        scene.view->nextImage();
        QSignalSpy loaded(scene.view.get(), &NowPlayingFullView::galleryLoaded);
        // The next song has the same title, so only its folder tells the view to reload.
        scene.player.script(kPlayingSecond, kSecond);
        scene.player.refresh();
        QCOMPARE(scene.player.model->nowPlaying()->currentTitle(), QStringLiteral("Song"));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QCOMPARE(scene.artwork.scanned().last(), QStringLiteral("B/Two"));
        // The reloaded gallery scanned B/Two and starts at its first image.
        QCOMPARE(scene.view->gallery().index(), 0);
    }

    // --- late results ---

    void aLateScanForThePreviousSongIsDropped()
    {
        // The scan for A/One blocks, the song changes to B/Two, and B/Two's gallery loads first.
        // The A/One result then comes in late and must be dropped.
        Scene scene;
        auto release = std::make_shared<QSemaphore>();
        NowPlayingFullView::ArtworkSource source = scene.artwork.source();
        source.scan = [release](const QString &folder) {
            if (folder == QLatin1String("A/One"))
                release->acquire(); // the first song's folder answers only when the test lets it
            // Each scan gives one cover path built from the folder, so the kept list shows which
            // scan won.
            return QStringList{folder + QStringLiteral("/cover.png")};
        };
        scene.view->setArtworkSource(source);
        QSignalSpy dropped(scene.view.get(), &NowPlayingFullView::lateResultDropped);
        scene.view->loadArtwork();
        scene.player.script(kPlayingSecond, kSecond);
        scene.player.refresh();
        QSignalSpy loaded(scene.view.get(), &NowPlayingFullView::galleryLoaded);
        scene.view->loadArtwork();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        release->release();
        QTRY_VERIFY_WITH_TIMEOUT(!dropped.isEmpty(), 30000);
        // The gallery keeps B/Two's list, not the late one.
        QCOMPARE(scene.view->gallery().paths(), QStringList{QStringLiteral("B/Two/cover.png")});
    }

    void aLateDecodeOfAnEarlierImageIsDropped()
    {
        Scene scene;
        auto release = std::make_shared<QSemaphore>();
        NowPlayingFullView::ArtworkSource source = scene.artwork.source();
        // Picture 0 blocks and then returns red, while every other picture is blue at once.
        source.decode = [release](const QString &path, QSize, qreal) -> std::optional<FullScreenImage> {
            if (path.endsWith(QLatin1String("/0.png"))) {
                release->acquire();
                return solid(Qt::red);
            }
            return solid(Qt::blue);
        };
        scene.view->setArtworkSource(source);
        QSignalSpy dropped(scene.view.get(), &NowPlayingFullView::lateResultDropped);
        QSignalSpy applied(scene.view.get(), &NowPlayingFullView::imageApplied);
        scene.view->loadArtwork();
        QTRY_COMPARE_WITH_TIMEOUT(scene.view->gallery().size(), qsizetype(4), 30000);
        // Stepping to picture 1 applies blue while picture 0 is still blocked.
        scene.view->nextImage();
        QTRY_VERIFY_WITH_TIMEOUT(!applied.isEmpty(), 30000);
        release->release();
        QTRY_VERIFY_WITH_TIMEOUT(!dropped.isEmpty(), 30000);
        // When red arrives late it is dropped: the view stays blue on index 1.
        QCOMPARE(scene.view->currentImage()->sharp.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(scene.view->gallery().index(), 1);
    }

    // --- what the view shows ---

    void streamFacts_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<std::optional<qint64>>("dr");
        QTest::addColumn<QList<Fact>>("facts");
        // The format string is passed through as given, with the second member false. A zero or
        // empty bitrate and a zero or absent DR are left out, and an empty format is left out too.
        const Fact format{QStringLiteral("44100:16:2"), false};
        QTest::newRow("all three") << "44100:16:2"
                                   << "920" << std::optional<qint64>(12)
                                   << QList<Fact>{format,
                                                  {QStringLiteral("920 kbps"), false},
                                                  {QStringLiteral("DR12"), true}};
        QTest::newRow("bitrate 0, DR 0") << "44100:16:2"
                                         << "0" << std::optional<qint64>(0) << QList<Fact>{format};
        QTest::newRow("bitrate empty, DR absent") << "44100:16:2"
                                                  << "" << std::optional<qint64>() << QList<Fact>{format};
        QTest::newRow("format empty")
            << ""
            << "320" << std::optional<qint64>(7)
            << QList<Fact>{{QStringLiteral("320 kbps"), false}, {QStringLiteral("DR7"), true}};
    }
    void streamFacts()
    {
        QFETCH(QString, format);
        QFETCH(QString, bitrate);
        QFETCH(std::optional<qint64>, dr);
        QFETCH(QList<Fact>, facts);
        QCOMPARE(NowPlayingFullView::streamFacts(format, bitrate, dr), facts);
    }

    void progressChoice_data()
    {
        QTest::addColumn<QList<float>>("peaks");
        QTest::addColumn<double>("duration");
        QTest::addColumn<NowPlayingFullView::Progress>("progress");
        // A waveform needs peaks and a positive length, no peaks gives the bar, and a zero length
        // shows nothing even with peaks.
        QTest::newRow("peaks and a length")
            << QList<float>{0.2f, 0.5f} << 10.0 << NowPlayingFullView::Progress::Waveform;
        QTest::newRow("no peaks") << QList<float>{} << 10.0 << NowPlayingFullView::Progress::Bar;
        QTest::newRow("length 0 with peaks")
            << QList<float>{0.2f} << 0.0 << NowPlayingFullView::Progress::Nothing;
        QTest::newRow("length 0") << QList<float>{} << 0.0 << NowPlayingFullView::Progress::Nothing;
    }
    void progressChoice()
    {
        QFETCH(QList<float>, peaks);
        QFETCH(double, duration);
        QFETCH(NowPlayingFullView::Progress, progress);
        QCOMPARE(NowPlayingFullView::progressFor(peaks, duration), progress);
    }

    void lyricsCentreOrder_data()
    {
        using Centre = NowPlayingFullView::LyricsCentre;
        // The rows fix the priority: synced, then plain, then loading, then the image, else
        // nothing.
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("image");
        QTest::addColumn<Centre>("centre");
        QTest::newRow("synced first") << true << true << true << true << Centre::Synced;
        QTest::newRow("then plain") << false << true << true << true << Centre::Plain;
        QTest::newRow("then loading") << false << false << true << true << Centre::Loading;
        QTest::newRow("then the image") << false << false << false << true << Centre::Image;
        QTest::newRow("else nothing") << false << false << false << false << Centre::Nothing;
    }
    void lyricsCentreOrder()
    {
        QFETCH(bool, synced);
        QFETCH(bool, plain);
        QFETCH(bool, loading);
        QFETCH(bool, image);
        QFETCH(NowPlayingFullView::LyricsCentre, centre);
        LyricsState lyrics;
        if (synced)
            lyrics.syncedLines = {SyncedLine{0, 1.0, QStringLiteral("line")}};
        // Assigning an empty string counts as having plain lyrics: presence decides, not the text.
        if (plain)
            lyrics.plainLyrics = QString();
        lyrics.loading = loading;
        QCOMPARE(NowPlayingFullView::lyricsCentre(lyrics, image), centre);
    }

    void aResultWithoutTimedOrPlainTextFallsBackToTheImage()
    {
        LyricsState lyrics;
        lyrics.beginLookup();
        // A result with no plain text and empty synced text leaves only the image to show.
        NowPlayingFullView::applyLyricsResult(lyrics, LyricsResult{std::nullopt, QString(), true});
        QCOMPARE(NowPlayingFullView::lyricsCentre(lyrics, true), NowPlayingFullView::LyricsCentre::Image);
        // A later result with plain text and one timed line gives one synced line and keeps the
        // plain text.
        NowPlayingFullView::applyLyricsResult(
            lyrics, LyricsResult{QStringLiteral("a"), QStringLiteral("[00:01.00]b"), false});
        QCOMPARE(lyrics.syncedLines.size(), 1);
        QCOMPARE(lyrics.plainLyrics, QStringLiteral("a"));
    }

    void timesAndTitles()
    {
        // Seconds are cut, not rounded: 65.9 reads 1:05.
        QCOMPARE(NowPlayingFullView::formatTime(65.9), QStringLiteral("1:05"));
        // Without artist or album, only the em dash and its spaces remain.
        QCOMPARE(NowPlayingFullView::subtitle({}, {}), QStringLiteral(" — "));
    }

    // --- pictures made off the GUI thread ---

    // The backdrops are the image filling the view, darkened by half, made on the thread pool for the
    // view's size and made again after a resize.
    void backdropsFollowTheViewSize()
    {
        Scene scene;
        NowPlayingFullView &view = *scene.view;
        view.resize(500, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto backdropSize = [&view] {
            return view.currentImage() ? view.currentImage()->sharpBackdrop.size() : QSize();
        };
        // Backdrops are sized in device pixels: a 500×400 view at ratio 2 needs 1000×800.
        const auto pixels = [&view](QSize points) {
            return (QSizeF(points) * view.devicePixelRatioF()).toSize();
        };
        QTRY_COMPARE_WITH_TIMEOUT(backdropSize(), pixels(view.size()), 30000);
        const QColor colour = view.currentImage()->sharp.pixelColor(0, 0);
        const QColor backdrop = view.currentImage()->sharpBackdrop.pixelColor(100, 100);
        // Each channel of the backdrop is within two levels of half the image's channel.
        QVERIFY2(qAbs(backdrop.red() - colour.red() / 2) <= 2 &&
                     qAbs(backdrop.green() - colour.green() / 2) <= 2 &&
                     qAbs(backdrop.blue() - colour.blue() / 2) <= 2,
                 qPrintable(backdrop.name() + QStringLiteral(" from ") + colour.name()));

        // A resize of 120 by 80 points must make both backdrops again at the new size.
        view.resize(view.width() + 120, view.height() + 80);
        QTRY_COMPARE_WITH_TIMEOUT(backdropSize(), pixels(view.size()), 30000);
        QCOMPARE(view.currentImage()->blurredBackdrop.size(), backdropSize());
    }

    // Behind its content the view paints black until it has an image, then that image's backdrop for the
    // mode once the cross-fade has ended.
    void theBackdropIsPaintedBehindTheContent()
    {
        Scene scene;
        NowPlayingFullView &view = *scene.view;
        view.resize(500, 400);
        const qreal ratio = view.devicePixelRatioF();
        // The right edge, beside the centre's picture and clear of the bars' controls.
        const QPoint edge = (QPointF(view.width() - 3, view.height() / 2) * ratio).toPoint();
        // Before it is shown, the view has no image and paints black.
        QCOMPARE(view.grab().toImage().pixelColor(edge), QColor(Qt::black));

        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QSize pixels = (QSizeF(view.size()) * ratio).toSize();
        // The check waits for a full-size backdrop and the end of any fade, so the grab shows the
        // settled backdrop.
        QTRY_VERIFY_WITH_TIMEOUT(view.currentImage() && view.currentImage()->sharpBackdrop.size() == pixels &&
                                     !view.isFading(),
                                 30000);
        QCOMPARE(view.grab().toImage().pixelColor(edge), view.currentImage()->sharpBackdrop.pixelColor(edge));
        // Switching to lyrics starts a fade, after which the blurred backdrop shows.
        view.setMode(Mode::Lyrics);
        QVERIFY(view.isFading());
        QTRY_VERIFY(!view.isFading());
        QCOMPARE(view.grab().toImage().pixelColor(edge),
                 view.currentImage()->blurredBackdrop.pixelColor(edge));
    }

    // The fitted, rounded picture is drawn on the thread pool; the view shows it once drawn, and a new
    // image replaces it the same way, fading in over the previous one.
    void theGalleryPictureIsDrawnOffTheGuiThread()
    {
        GalleryImageView picture;
        picture.resize(200, 200);
        QImage image(50, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        picture.setImage(image);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        QTRY_VERIFY_WITH_TIMEOUT(picture.isPrepared(), 30000);
        const QRect rect = picture.pictureRect();
        // A 50×100 picture in the 200×200 view fits a room of 160 pixels tall, giving 80×160
        // placed at (60, 20) with 20 left above and below.
        QCOMPARE(rect, QRect(60, 20, 80, 160)); // fitted within the room the shadow leaves
        QImage shown = picture.grab().toImage();
        QCOMPARE(shown.pixelColor(rect.center()), QColor(Qt::red));
        QVERIFY(shown.pixelColor(rect.topLeft()) != QColor(Qt::red)); // the corner is rounded off

        // A new image fades in over the previous one; a new size alone does not fade.
        bool fadingWhenShown = false;
        // Records whether a fade was running at the moment each prepared picture arrived.
        connect(&picture, &GalleryImageView::prepared, &picture,
                [&] { fadingWhenShown = picture.isFading(); });
        image.fill(Qt::blue);
        picture.setImage(image);
        QTRY_VERIFY_WITH_TIMEOUT(picture.isPrepared(), 30000);
        QVERIFY(fadingWhenShown);
        QTRY_VERIFY(!picture.isFading());
        shown = picture.grab().toImage();
        QCOMPARE(shown.pixelColor(rect.center()), QColor(Qt::blue));

        // A resize alone prepares the picture again with no fade.
        picture.resize(240, 240);
        QTRY_VERIFY_WITH_TIMEOUT(picture.isPrepared(), 30000);
        QVERIFY(!fadingWhenShown);
    }

    // The pictures made in the background keep off Qt's global pool, which the window's paints use while
    // they are made (a cross-fade starts with them): while every thread of that pool is held, the backdrops,
    // the rounded gallery picture with its shadow and the round close button are still made, and the
    // backdrops have the pixels of one plain drawing, darkened by half.
    void backgroundPicturesLeaveTheGlobalPoolFree()
    {
        // A gradient with different periods per channel, so any difference in scaling or placement
        // changes pixels.
        QImage source(300, 200, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgb(x * 5 % 256, y * 3 % 256, (x + y) % 256));
        FullScreenImage image;
        image.sharp = source;
        image.blurred = source.scaled(48, 32);
        GalleryImageView picture;
        // Kept below the painter's threshold, so only the background drawing is tested.
        picture.resize(90, 90); // its own paints stay under the painter's threshold: only the drawing counts
        picture.setImage(source);
        OverlayButton::Look look;
        look.shape = OverlayButton::Shape::Circle;
        look.fill = QColor(0, 0, 0, 153);
        look.padding = QMargins(40, 40, 40, 40);
        OverlayButton close(QStringLiteral("xmark"), {}, look);
        close.resize(close.sizeHint());

        // Every thread of Qt's global pool stays busy while the backdrops, the gallery picture and
        // the button are made. All three must finish without it.
        test::BusyGlobalPool pool;
        image.makeBackdrops(QSize(640, 400), 1);
        picture.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picture));
        QTRY_VERIFY_WITH_TIMEOUT(picture.isPrepared(), 30000);
        const QImage button = close.grab().toImage();
        QVERIFY(!pool.release());
        QVERIFY(!button.isNull());

        // The reference: black, the picture scaled to cover the frame and centred, drawn smoothly,
        // then 50% black laid over it.
        const auto plain = [](const QImage &from, QSize pixels) {
            QImage frame(pixels, QImage::Format_RGB32);
            frame.fill(Qt::black);
            QPainter painter(&frame);
            const QSizeF filled = QSizeF(from.size()).scaled(QSizeF(pixels), Qt::KeepAspectRatioByExpanding);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(QPointF((pixels.width() - filled.width()) / 2,
                                             (pixels.height() - filled.height()) / 2),
                                     filled),
                              from);
            painter.fillRect(frame.rect(), QColor(0, 0, 0, 128));
            return frame;
        };
        // The backdrops must equal the reference pixel for pixel.
        QCOMPARE(image.sharpBackdrop, plain(source, QSize(640, 400)));
        QCOMPARE(image.blurredBackdrop, plain(image.blurred, QSize(640, 400)));
    }

    // A large picture is decoded and reduced without Qt's global pool, turned as its file says, and is as
    // close to a smooth scaling of the whole picture as Qt's reader asked for that size would be.
    void decodingLeavesTheGlobalPoolFree_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImageIOHandler::Transformations>("turn");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("sharp");
        // Traced sizes: 1603×1207 fitted to 400×300 gives 398×300. Turned a quarter, 2403×1807
        // becomes 1807×2403 and fits 800×600 as 451×600. A picture already within the screen keeps
        // its size. A 1200×700 PNG gives 400×233.
        const QImageIOHandler::Transformations none = QImageIOHandler::TransformationNone;
        QTest::newRow("JPEG, decoded at a quarter")
            << QByteArray("jpeg") << QSize(1603, 1207) << none << QSize(400, 300) << QSize(398, 300);
        QTest::newRow("JPEG, decoded at a half")
            << QByteArray("jpeg") << QSize(1000, 600) << none << QSize(400, 300) << QSize(400, 240);
        QTest::newRow("JPEG, mirrored and turned a quarter")
            << QByteArray("jpeg") << QSize(2403, 1807)
            << QImageIOHandler::Transformations(QImageIOHandler::TransformationMirrorAndRotate90)
            << QSize(800, 600) << QSize(451, 600);
        QTest::newRow("JPEG, turned upside down")
            << QByteArray("jpeg") << QSize(1603, 1207)
            << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate180) << QSize(400, 300)
            << QSize(398, 300);
        QTest::newRow("JPEG within the screen")
            << QByteArray("jpeg") << QSize(300, 200) << none << QSize(400, 300) << QSize(300, 200);
        QTest::newRow("PNG") << QByteArray("png") << QSize(1200, 700) << none << QSize(400, 300)
                             << QSize(400, 233);
    }
    void decodingLeavesTheGlobalPoolFree()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(QImageIOHandler::Transformations, turn);
        QFETCH(QSize, screen);
        QFETCH(QSize, sharp);
        // Colour gradients under a checkerboard of 40 px: its edges show any shift.
        QImage source(size, QImage::Format_RGB32);
        // A 40-pixel checkerboard in the blue channel, 0 or 200, over red and green gradients.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                source.setPixel(
                    x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x / 40 + y / 40) % 2 * 200));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
        QImageWriter writer(path, format);
        writer.setQuality(95);
        // The written orientation tag must be applied by the decoder.
        writer.setTransformation(turn);
        QVERIFY(writer.write(source));

        std::optional<FullScreenImage> decoded;
        {
            test::BusyGlobalPool pool;
            // The decode runs while the global pool is fully held.
            decoded = FullScreenImage::decode(path, screen, 30);
            QVERIFY(!pool.release());
        }
        QVERIFY(decoded);
        QCOMPARE(decoded->sharp.size(), sharp);
        QCOMPARE(decoded->sharp.format(), QImage::Format_ARGB32_Premultiplied);
        // The blurred copy fits within a square of kBlurredSide but is never larger than the sharp
        // one.
        QCOMPARE(decoded->blurred.size(), sharp.boundedTo(sharp.scaled(QSize(FullScreenImage::kBlurredSide,
                                                                             FullScreenImage::kBlurredSide),
                                                                       Qt::KeepAspectRatio)));

        // Qt's own reader with orientation applied, optionally asked for a scaled size.
        const auto read = [&path](QSize scaledTo) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            if (scaledTo.isValid())
                reader.setScaledSize(scaledTo);
            return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        // The reference: the whole picture decoded, then smoothly scaled to the expected size.
        const QImage expected = read({}).scaled(sharp, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The mean difference per channel, in levels of 255.
        const auto difference = [&expected](const QImage &image) {
            double sum = 0;
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb a = image.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                           std::abs(qBlue(a) - qBlue(b));
                }
            }
            return sum / (3.0 * expected.width() * expected.height());
        };
        const double ours = difference(decoded->sharp);
        const double qts = difference(read(sharp));
        // Our result may be off by at most half a level more than Qt's reader asked for that size.
        QVERIFY2(ours <= qts + 0.5, qPrintable(QStringLiteral("%1 against %2").arg(ours).arg(qts)));
    }

    void theViewShowsThePlayerState()
    {
        Scene scene;
        NowPlayingFullView &view = *scene.view;
        // A new view starts in artwork mode with the spectrum visualizer.
        QCOMPARE(view.mode(), Mode::Artwork);
        QCOMPARE(view.vizMode(), VisualizerMode::Spectrum);
        QCOMPARE(labelText(view, QStringLiteral("elapsed")), QStringLiteral("0:01"));
        QCOMPARE(labelText(view, QStringLiteral("duration")), QStringLiteral("0:10"));
        // The scripted songs have no album, so only the artist stands before the dash.
        QCOMPARE(labelText(view, QStringLiteral("subtitle")), QStringLiteral("Art — "));
        const auto progress =
            NowPlayingFullView::progressFor(scene.player.model->analysis()->waveformPeaks(), 10.0);
        QVERIFY(progress != NowPlayingFullView::Progress::Nothing);
        // Exactly the progress widget that progressFor chooses is visible.
        QCOMPARE(view.findChild<CapsuleProgressBar *>()->isVisibleTo(&view),
                 progress == NowPlayingFullView::Progress::Bar);
        QCOMPARE(view.findChild<WaveformView *>()->isVisibleTo(&view),
                 progress == NowPlayingFullView::Progress::Waveform);
        view.setMode(Mode::Visualizer);
        QCOMPARE(pageOf(view, "centre"), QStringLiteral("visualizerCentre"));
        QVERIFY(view.findChild<SpectrumAnalyzerView *>());
        // Choosing the circular visualizer removes the spectrum view.
        view.findChild<OverlayButton *>(QStringLiteral("viz-Circular"))->click();
        QCOMPARE(view.vizMode(), VisualizerMode::Circular);
        QTRY_VERIFY(!view.findChild<SpectrumAnalyzerView *>());
    }

    // A button keeps what it drew for the next repaint: after a change of state it looks as one made in
    // that state.
    void aButtonDrawsTheStateItIsIn_data()
    {
        // Each row draws a button in one state, changes it, and compares the result with a new
        // button made in the final state.
        QTest::addColumn<bool>("checkedFirst");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("checked after drawn unchecked") << false << true << false;
        QTest::newRow("unchecked after drawn checked") << true << false << false;
        QTest::newRow("pressed") << false << false << true;
    }
    void aButtonDrawsTheStateItIsIn()
    {
        QFETCH(bool, checkedFirst);
        QFETCH(bool, checked);
        QFETCH(bool, pressed);
        OverlayButton::Look look;
        look.ink = Qt::white;
        look.fill = QColor(0, 0, 0, 153);
        look.checkedFill = QColor(255, 255, 255, 51);
        look.padding = QMargins(6, 4, 6, 4);
        look.shape = OverlayButton::Shape::Capsule;
        // Builds a checkable capsule button in the given checked state, at its size hint.
        const auto made = [&look](bool on) {
            auto button =
                std::make_unique<OverlayButton>(QStringLiteral("xmark"), QStringLiteral("Spectrum"), look);
            button->setCheckable(true);
            button->setChecked(on);
            button->resize(button->sizeHint());
            return button;
        };
        // Renders the button over a fixed colour, so any difference comes from the button alone.
        const auto drawn = [](OverlayButton &button) {
            QImage image(button.size(), QImage::Format_RGB32);
            image.fill(QColor(40, 90, 140));
            button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            return image;
        };
        auto button = made(checkedFirst);
        const QImage first = drawn(*button);
        button->setChecked(checked);
        button->setDown(pressed);
        auto fresh = made(checked);
        fresh->setDown(pressed);
        // The changed button must match the fresh one and differ from its own first drawing.
        QCOMPARE(drawn(*button), drawn(*fresh));
        QVERIFY(drawn(*button) != first);
    }
};

QUENLARK_TEST_MAIN(TestNowPlayingFull)
#include "tst_nowplayingfull.moc"
