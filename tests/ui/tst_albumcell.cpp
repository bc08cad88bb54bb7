#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "core/WorkPool.h"
#include "platform/BackgroundPriority.h"
#include "platform/SystemColors.h"
#include "support/AlbumBuilder.h"
#include "support/BusyGlobalPool.h"
#include "support/TestEnvironment.h"
#include "ui/albums/AlbumCell.h"
#include "ui/albums/AlbumCoverLoader.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <memory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kTileWidth = 160;
constexpr int kInset = 10; // blank room around the tile, for the shadow

Album makeAlbum(const QString &folder, const QString &title, const QString &artist)
{
    return test::AlbumBuilder(folder).title(title).artist(artist);
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(20, 20, 20));
    palette.setColor(QPalette::Text, Qt::white);
    return palette;
}

QRect tileRect()
{
    return {kInset, kInset, kTileWidth, AlbumCell::heightFor(kTileWidth)};
}

// A tile drawn on its palette's window colour, with room around it.
// A tile drawn on `ground` instead, when given.
QImage drawTile(const Album &album, const QPalette &palette, bool playing = false, const QPixmap &cover = {},
                const QColor &backdrop = {}, QImage::Format format = QImage::Format_ARGB32_Premultiplied,
                const QColor &ground = {})
{
    const QSize size = tileRect().adjusted(-kInset, -kInset, kInset, kInset).size();
    QImage image(size, format);
    image.fill(ground.isValid() ? ground : palette.color(QPalette::Window));
    QPainter painter(&image);
    AlbumCell::paint(painter, tileRect(), album, playing, cover, palette, backdrop);
    return image;
}

// The part of a drawn tile below the cover: the title and the artist.
QImage texts(const QImage &tile)
{
    const QRect rect = tileRect();
    return tile.copy(rect.left(), rect.top() + rect.width(), rect.width(), rect.height() - rect.width());
}

// `top` laid over `bottom`.
QColor over(const QColor &top, const QColor &bottom)
{
    const auto mix = [&](int t, int b) {
        return int(std::lround(t * top.alphaF() + b * (1 - top.alphaF())));
    };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// The nice value of each thread of this process whose name starts with `prefix`.
QList<int> niceOfThreadsNamed(const QString &prefix)
{
    QList<int> nices;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || !QString::fromUtf8(comm.readAll()).startsWith(prefix) ||
            !stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the name, which is in brackets: the state is the third field, the nice value
        // the nineteenth.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        nices.append(fields.value(16).toInt());
    }
    return nices;
}

} // namespace

class TestAlbumCell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tiles keep what does not change between paints; a change of theme must still show.
    void thePlaceholderFollowsThePalette()
    {
        const Album album = makeAlbum(QStringLiteral("Palette/A"), QStringLiteral("A"), QStringLiteral("B"));
        const QPoint inside(kInset + 20, kInset + 20); // on the grey square, away from the note
        for (const QPalette &palette : {QPalette(), darkPalette(), QPalette()}) {
            const QImage tile = drawTile(album, palette);
            const QColor expected =
                over(SystemColors::color(SystemColor::Quaternary, palette), palette.color(QPalette::Window));
            QVERIFY2(near(tile.pixelColor(inside), expected),
                     qPrintable(tile.pixelColor(inside).name() + QStringLiteral(" instead of ") +
                                expected.name()));
            // The corner outside the rounding shows the window.
            QCOMPARE(tile.pixelColor(kInset, kInset), palette.color(QPalette::Window));
        }
    }

    void theTextsFollowTheAlbum_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<bool>("same");
        QTest::newRow("same texts") << QStringLiteral("Northern Lights") << QStringLiteral("Aurora Fields")
                                    << true;
        QTest::newRow("renamed") << QStringLiteral("Northern Light") << QStringLiteral("Aurora Fields")
                                 << false;
        QTest::newRow("other artist")
            << QStringLiteral("Northern Lights") << QStringLiteral("Aurora Field") << false;
        QTest::newRow("second line") << QStringLiteral(
                                            "Northern Lights (The Complete Sessions, Remastered Edition)")
                                     << QStringLiteral("Aurora Fields") << false;
    }

    void theTextsFollowTheAlbum()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(bool, same);
        const QString folder = QStringLiteral("Texts/Northern Lights");
        const Album original =
            makeAlbum(folder, QStringLiteral("Northern Lights"), QStringLiteral("Aurora Fields"));
        const QImage before = texts(drawTile(original, QPalette()));
        const QImage after = texts(drawTile(makeAlbum(folder, title, artist), QPalette()));
        QCOMPARE(after == before, same);
    }

    void theTextsAndTheHeightFollowTheApplicationFont()
    {
        const Album album = makeAlbum(QStringLiteral("Font/A"), QStringLiteral("Night Transit"),
                                      QStringLiteral("The Quiet Hours"));
        const QFont original = QApplication::font();
        const int height = AlbumCell::heightFor(kTileWidth);
        const QImage before = drawTile(album, QPalette());

        QFont larger = original;
        larger.setPixelSize(QFontInfo(original).pixelSize() * 2);
        QApplication::setFont(larger);
        const int largerHeight = AlbumCell::heightFor(kTileWidth);
        const QImage after = drawTile(album, QPalette());
        QApplication::setFont(original);

        QVERIFY(largerHeight > height);
        QVERIFY(texts(after) != texts(before));
        QCOMPARE(AlbumCell::heightFor(kTileWidth), height);
        QCOMPARE(drawTile(album, QPalette()), before);
    }

    // A view that draws its tiles on a plain colour says so; what it shows is the same to the pixel as a
    // tile drawn without knowing what lies behind it.
    void aTileOnAKnownBackdropLooksTheSame_data()
    {
        QTest::addColumn<bool>("withCover");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("format");
        QTest::newRow("placeholder") << false << false << int(QImage::Format_RGB32);
        QTest::newRow("placeholder, premultiplied surface")
            << false << false << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("placeholder, playing") << false << true << int(QImage::Format_RGB32);
        QTest::newRow("cover") << true << false << int(QImage::Format_RGB32);
        QTest::newRow("cover, playing") << true << true << int(QImage::Format_RGB32);
    }

    void aTileOnAKnownBackdropLooksTheSame()
    {
        QFETCH(bool, withCover);
        QFETCH(bool, playing);
        QFETCH(int, format);
        const Album album = makeAlbum(QStringLiteral("Backdrop/A"),
                                      QStringLiteral("A Title Long Enough To Wrap Over Two Lines"),
                                      QStringLiteral("Someone"));
        QPixmap cover;
        if (withCover) {
            QImage picture(kTileWidth, kTileWidth, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(200, 120, 40));
            cover = QPixmap::fromImage(picture);
        }
        for (const QPalette &palette : {QPalette(), darkPalette()}) {
            const QColor window = palette.color(QPalette::Window);
            QPixmapCache::clear();
            const QImage plain = drawTile(album, palette, playing, cover, {}, QImage::Format(format));
            const QImage elsewhere =
                drawTile(album, palette, playing, cover, {}, QImage::Format(format), Qt::red);
            const QImage onBackdrop =
                drawTile(album, palette, playing, cover, window, QImage::Format(format));
            QCOMPARE(onBackdrop, plain);
            // What was kept for the tile on the backdrop leaves a tile drawn on anything else as it was.
            QCOMPARE(drawTile(album, palette, playing, cover, {}, QImage::Format(format), Qt::red),
                     elsewhere);
        }
    }

    void theShadowOfAPlayingTileLiesJustOutsideItsCover()
    {
        const Album album = makeAlbum(QStringLiteral("Shadow/A"), QStringLiteral("A"), QStringLiteral("B"));
        const QColor window = QPalette().color(QPalette::Window);
        const QPoint besideCover(kInset + kTileWidth + 1, kInset + kTileWidth / 2);
        const QPoint farther(kInset + kTileWidth + AlbumCell::kShadowRadius + 2, kInset + kTileWidth / 2);
        const QImage playing = drawTile(album, QPalette(), true);
        QVERIFY(playing.pixelColor(besideCover).lightness() < window.lightness());
        QCOMPARE(playing.pixelColor(farther), window);
        QCOMPARE(drawTile(album, QPalette(), false).pixelColor(besideCover), window);
    }

    // Covers arrive with the tile's rounded corners cut out, at the radius the device's pixels make
    // of it.
    void coversArriveWithRoundedCorners_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        QTest::newRow("corner") << 1.0 << QPoint(0, 0) << 0;
        QTest::newRow("inside the rounding") << 1.0 << QPoint(3, 3) << 255;
        QTest::newRow("middle") << 1.0 << QPoint(80, 80) << 255;
        QTest::newRow("edge") << 1.0 << QPoint(0, 80) << 255;
        QTest::newRow("outside the doubled rounding") << 2.0 << QPoint(3, 3) << 0;
        QTest::newRow("middle, doubled") << 2.0 << QPoint(160, 160) << 255;
    }

    void coversArriveWithRoundedCorners()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        // A cover the cache already holds, so that the look-up reads nothing.
        const Album album = makeAlbum(QStringLiteral("Rounded/%1").arg(QTest::currentDataTag()),
                                      QStringLiteral("A"), QStringLiteral("B"));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        CoverCache::shared().set(album.folder, image);

        AlbumCoverLoader &loader = AlbumCoverLoader::shared();
        const int pixels = int(kTileWidth * ratio);
        loader.request(album, pixels, ratio, this);
        QTRY_VERIFY(loader.cover(album, pixels, ratio).state == AlbumCoverLoader::State::Loaded);
        const QImage cover = loader.cover(album, pixels, ratio).pixmap.toImage();
        QCOMPARE(cover.size(), QSize(pixels, pixels));
        QCOMPARE(qAlpha(cover.pixel(pixel)), alpha);
        if (alpha == 255)
            QCOMPARE(cover.pixelColor(pixel), QColor(Qt::darkRed));
        // Another pixel ratio is another cover.
        QCOMPARE(loader.cover(album, pixels, ratio * 2).state, AlbumCoverLoader::State::Unknown);
    }

    // Covers given back: a cover that only released owners held stays until the covers let go are dropped,
    // unless asked for again before; one another owner still holds stays, and so do the covers of an owner
    // destroyed without releasing.
    void releasedCoversGoWhenLetGoCoversAreDropped()
    {
        AlbumCoverLoader &loader = AlbumCoverLoader::shared();
        constexpr int pixels = 52; // a size no other test asks for
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QList<Album> albums;
        for (const char *name : {"Only", "Shared", "Again", "Kept"}) {
            albums.append(makeAlbum(QStringLiteral("Released/") + QLatin1String(name), QStringLiteral("A"),
                                    QStringLiteral("B")));
            CoverCache::shared().set(albums.last().folder, image);
        }
        const Album &only = albums[0], &shared = albums[1], &again = albums[2], &kept = albums[3];
        const auto loaded = [&](const Album &album) {
            return loader.cover(album, pixels, 1.0).state == AlbumCoverLoader::State::Loaded;
        };
        QObject leaving, staying, next;
        auto gone = std::make_unique<QObject>();
        for (const Album &album : {only, shared, again})
            loader.request(album, pixels, 1.0, &leaving);
        loader.request(shared, pixels, 1.0, &staying);
        loader.request(kept, pixels, 1.0, gone.get());
        QTRY_VERIFY(loaded(only) && loaded(shared) && loaded(again) && loaded(kept));

        loader.release(&leaving);
        gone.reset();
        QVERIFY(loaded(only) && loaded(again)); // let go, not dropped yet
        loader.request(again, pixels, 1.0, &next);
        loader.dropLetGo();
        QVERIFY(!loaded(only));
        QVERIFY(loaded(shared));
        QVERIFY(loaded(again));
        QVERIFY(loaded(kept));
        // The last holders gone too: let go, then dropped.
        loader.release(&staying);
        loader.release(&next);
        loader.dropLetGo();
        QVERIFY(!loaded(shared) && !loaded(again));
        QVERIFY(loaded(kept));
    }

    // The search and the decoding never wait for the application's shared pool, which the GUI thread's
    // painting relies on: a cover in the album's folder arrives while every thread of that pool is busy.
    void coversLoadWhileTheSharedPoolIsBusy()
    {
        const QString library = QDir::home().filePath(QStringLiteral("busy-pool-music"));
        const Album album = makeAlbum(QStringLiteral("Busy/Album"), QStringLiteral("A"), QStringLiteral("B"));
        QVERIFY(QDir().mkpath(library + QStringLiteral("/Busy/Album")));
        // Small enough that neither the decoding nor the scaling splits its work over the shared pool.
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(library + QStringLiteral("/Busy/Album/cover.png")));
        AppSettings::shared()->setMusicLibraryPath(library);

        const test::BusyGlobalPool busy;

        AlbumCoverLoader &loader = AlbumCoverLoader::shared();
        constexpr int pixels = 64;
        loader.request(album, pixels, 1.0, this);
        const auto state = [&] { return loader.cover(album, pixels, 1.0).state; };
        QTRY_VERIFY_WITH_TIMEOUT(state() != AlbumCoverLoader::State::Unknown, 20000);
        QCOMPARE(state(), AlbumCoverLoader::State::Loaded);
        QCOMPARE(loader.cover(album, pixels, 1.0).pixmap.toImage().pixelColor(32, 32), QColor(Qt::darkBlue));
    }

    // The threads that search, decode and scale covers run below the GUI thread, so that the window's
    // painting takes a core before them.
    void coverThreadsRunAtALowerPriority()
    {
        const QString library = QDir::home().filePath(QStringLiteral("priority-music"));
        const Album album =
            makeAlbum(QStringLiteral("Priority/Album"), QStringLiteral("A"), QStringLiteral("B"));
        QVERIFY(QDir().mkpath(library + QStringLiteral("/Priority/Album")));
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(library + QStringLiteral("/Priority/Album/cover.png")));
        AppSettings::shared()->setMusicLibraryPath(library);

        AlbumCoverLoader &loader = AlbumCoverLoader::shared();
        loader.request(album, 64, 1.0, this);
        QTRY_COMPARE(loader.cover(album, 64, 1.0).state, AlbumCoverLoader::State::Loaded);
        const int window = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
        // The workers ("album covers 1" …) and the search pool's threads ("album cover search").
        const QList<int> nices = niceOfThreadsNamed(QStringLiteral("album cover"));
        QVERIFY(nices.size() > AlbumCoverLoader::kMaxLoading);
        for (const int nice : nices)
            QCOMPARE(nice, std::min(19, window + BackgroundPriority::kNiceSteps));
    }
};

QUENLARK_TEST_MAIN(TestAlbumCell)
#include "tst_albumcell.moc"
