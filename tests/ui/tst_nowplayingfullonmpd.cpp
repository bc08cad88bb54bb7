// ctest-timeout: 180
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/FakeGenreLookup.h"
#include "support/RealMpd.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/nowplaying/NowPlayingFullView.h"
#include "ui/nowplaying/OverlayButton.h"
#include "ui/nowplaying/SpectrumAnalyzerView.h"
#include "ui/nowplaying/SyncedLyricsView.h"
#include "ui/window/PlayerView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using Mode = NowPlayingFullView::FullScreenMode;

Q_DECLARE_METATYPE(Mode)

namespace {

const QString kAlbumFolder = QStringLiteral("Aurora Fields/Northern Lights");
const QStringList kAlbum = {
    QStringLiteral("Aurora Fields/Northern Lights/01 Morning Frost.flac"),
    QStringLiteral("Aurora Fields/Northern Lights/02 Harbour Lights.flac"),
    QStringLiteral("Aurora Fields/Northern Lights/03 Slow Thaw (Live).flac"),
};

// The album folder's four images: a file name (in the order the folder lists them) and the colour of
// its border, which tells the pictures apart once decoded.
struct FolderImage {
    const char *name;
    QColor border;
};
const FolderImage kImages[] = {
    {"1 front.png", QColor(0xc0, 0x3a, 0x2b)},
    {"2 back.png", QColor(0x2e, 0x86, 0xc1)},
    {"3 booklet.png", QColor(0x27, 0xae, 0x60)},
    {"4 disc.png", QColor(0xd4, 0xac, 0x0d)},
};

// A 600 × 600 picture: a wide border of its colour around a lighter square with its number.
bool writeImage(const QString &path, const QColor &border, int number)
{
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(border);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(120, 120, 360, 360), border.lighter(150));
    QFont font = painter.font();
    font.setPixelSize(220);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(120, 120, 360, 360), Qt::AlignCenter, QString::number(number));
    painter.end();
    return image.save(path);
}

bool near(QColor a, QColor b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// MPD's status line `key: value`, read from its reply.
QString statusValue(const test::RealMpd &mpd, const QString &key)
{
    for (const QString &line : mpd.command(QStringLiteral("status"))) {
        if (line.startsWith(key + QStringLiteral(": ")))
            return line.mid(key.size() + 2);
    }
    return {};
}

QString pageOf(const QWidget &view, const char *stack)
{
    return view.findChild<QStackedWidget *>(QLatin1String(stack))->currentWidget()->objectName();
}

QString counterText(const NowPlayingFullView &view)
{
    return view.findChild<QLabel *>(QStringLiteral("imageCounter"))->text();
}

} // namespace

// The full-screen player in a whole window over a real MPD playing a song whose folder holds four
// images, with its lyrics served by the web fixture.
class TestNowPlayingFullOnMpd : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_music;
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<test::HttpFixture> m_web;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_window;

    // The window on the playing song, its full-screen player open (moved in over the whole window) and
    // showing the first image.
    NowPlayingFullView *openFullPlayer()
    {
        m_window->navigation()->setShowFullPlayer(true);
        auto *view = m_window->findChild<NowPlayingFullView *>();
        if (!view)
            return nullptr;
        const QWidget *layer = view->parentWidget();
        if (!QTest::qWaitFor(
                [view, layer] { return view->currentImage().has_value() && layer->pos().isNull(); },
                test::kProcessWait))
            return nullptr;
        return view;
    }

    OverlayButton *tab(const NowPlayingFullView &view, Mode mode) const
    {
        return view.findChild<OverlayButton *>(QStringLiteral("tab-") + NowPlayingFullView::tabSymbol(mode));
    }

    QStringList folderImages() const
    {
        QStringList paths;
        const QString folder = QFileInfo(m_music.filePath(kAlbumFolder)).canonicalFilePath();
        for (const FolderImage &image : kImages)
            paths.append(folder + QLatin1Char('/') + QLatin1String(image.name));
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppSettings::shared()->setHasCompletedSetup(true);
        QVERIFY(test::copyFolder(test::musicLibrary(), m_music.path()));
        int number = 1;
        for (const FolderImage &image : kImages)
            QVERIFY(writeImage(m_music.filePath(kAlbumFolder + QLatin1Char('/') + QLatin1String(image.name)),
                               image.border, number++));
        AppSettings::shared()->setMusicLibraryPath(m_music.path());

        m_mpd = std::make_unique<test::RealMpd>(test::RealMpd::Options{m_music.path(), QString(), 0});
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
        test::useMpd(*m_mpd);
        // The visualizers read this server's FIFO output: Quenlark finds its configuration where it looks
        // first.
        const QString confPath = MPDConfFile::installedMPDConfPath();
        QDir().mkpath(QFileInfo(confPath).absolutePath());
        QVERIFY(QFile::link(m_mpd->configPath(), confPath));

        m_web = test::openServiceFixture({Endpoints::Service::Lrclib});
        m_web->serveJson("/api/get", test::HttpFixture::readReplyFile(
                                         QStringLiteral("services/replies/lrclib/get-morning-frost.json")));
    }

    void init()
    {
        m_mpd->command(QStringLiteral("clear"));
        for (const QString &file : kAlbum)
            m_mpd->command(QStringLiteral("add \"%1\"").arg(file));
        // The first song plays over and over, so no song change interrupts a test.
        m_mpd->command(QStringLiteral("single 1"));
        m_mpd->command(QStringLiteral("repeat 1"));
        m_mpd->command(QStringLiteral("play 0"));
        m_mpd->command(QStringLiteral("seekcur 4.5"));
        m_mpd->command(QStringLiteral("pause 1"));

        m_vm = std::make_unique<PlayerViewModel>();
        m_vm->setTickInterval(100ms);
        m_vm->library()->setGenreLookup(std::make_shared<test::FakeGenreLookup>());
        m_window = std::make_unique<PlayerView>(m_vm.get());
        m_window->resize(1100, 760);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_vm->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentTitle(), QStringLiteral("Morning Frost"),
                                  test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("pause"), test::kProcessWait);
    }

    void cleanup()
    {
        m_window.reset();
        m_vm.reset();
        m_mpd->command(QStringLiteral("stop"));
    }

    void cleanupTestCase() { test::closeServiceFixture(m_web); }

    // The gallery holds the folder's images in its order and, on a shortened cycle, shows each in turn
    // and then the first again; the counter and the picture agree at every step.
    void theGalleryCyclesThroughTheFolderImages()
    {
        NowPlayingFullView *view = openFullPlayer();
        QVERIFY(view);
        QCOMPARE(view->gallery().paths(), folderImages());
        QCOMPARE(counterText(*view), QStringLiteral("1 / 4"));
        QVERIFY(near(view->currentImage()->sharp.pixelColor(2, 2), kImages[0].border));

        QStringList shown;
        QObject recording; // ends the recording before `shown` goes away
        connect(view, &NowPlayingFullView::imageApplied, &recording, [&shown, view] {
            if (!view->currentImage())
                return;
            const QColor border = view->currentImage()->sharp.pixelColor(2, 2);
            const auto *match =
                std::find_if(std::begin(kImages), std::end(kImages),
                             [&border](const FolderImage &image) { return near(border, image.border); });
            shown.append(counterText(*view) + QStringLiteral(" ") +
                         (match == std::end(kImages) ? border.name() : QLatin1String(match->name)));
        });
        view->setCycleInterval(700);
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 4, test::kProcessWait);
        QCOMPARE(shown.mid(0, 4),
                 (QStringList{QStringLiteral("2 / 4 2 back.png"), QStringLiteral("3 / 4 3 booklet.png"),
                              QStringLiteral("4 / 4 4 disc.png"), QStringLiteral("1 / 4 1 front.png")}));
    }

    void escapeLeavesFullScreen_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("from lyrics") << Mode::Lyrics;
        QTest::newRow("from artwork") << Mode::Artwork;
        QTest::newRow("from the visualizer") << Mode::Visualizer;
    }
    // Escape, pressed wherever the keyboard focus is, closes the full-screen player and leaves MPD as it
    // was; the next opening starts afresh.
    void escapeLeavesFullScreen()
    {
        QFETCH(Mode, mode);
        QPointer<NowPlayingFullView> view = openFullPlayer();
        QVERIFY(view);
        QTest::mouseClick(tab(*view, mode), Qt::LeftButton);
        QCOMPARE(view->mode(), mode);
        QWidget *layer = m_window->findChild<QWidget *>(QStringLiteral("fullPlayer"));
        QVERIFY(layer->isVisible());

        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_window->navigation()->showFullPlayer());
        QTRY_VERIFY(view.isNull());
        QVERIFY(!layer->isVisible());
        QCOMPARE(statusValue(*m_mpd, QStringLiteral("state")), QStringLiteral("pause"));

        NowPlayingFullView *again = openFullPlayer();
        QVERIFY(again);
        QCOMPARE(again->mode(), Mode::Artwork);
        QCOMPARE(again->gallery().index(), 0);
    }

    // The three pictures of the full-screen player: the gallery over its sharp backdrop, the timed lyrics
    // over the blurred one, and the live spectrum while MPD plays. Written to $QUENLARK_SCREENSHOT_DIR as
    // full-screen-artwork.png, full-screen-lyrics.png and full-screen-spectrum.png when set.
    void screenshots()
    {
        NowPlayingFullView *view = openFullPlayer();
        QVERIFY(view);
        QTRY_VERIFY(!view->isFading());
        // The backdrop beside the picture is the image's border, darkened by half.
        const QColor backdrop = view->grab().toImage().pixelColor(view->width() - 3, view->height() / 2);
        const QColor border = kImages[0].border;
        QVERIFY2(near(backdrop, QColor(border.red() / 2, border.green() / 2, border.blue() / 2)),
                 qPrintable(backdrop.name()));
        QVERIFY(test::saveScreenshot(m_window->grab().toImage(), QStringLiteral("full-screen-artwork.png")));

        QTest::mouseClick(tab(*view, Mode::Lyrics), Qt::LeftButton);
        QTRY_COMPARE(pageOf(*view, "lyricsCentre"), QStringLiteral("syncedLyrics"));
        QCOMPARE(view->lyrics().syncedLines.size(), 5);
        QCOMPARE(view->currentLineIndex(), std::optional<int>(2)); // paused at 4.5 s: "Morning comes slow"
        const QList<test::HttpFixture::Request> requests = m_web->requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.last().path, QByteArray("/api/get"));
        QVERIFY(requests.last().query.value_or(QByteArray()).contains("Morning"));
        auto *synced = view->findChild<SyncedLyricsView *>();
        QTRY_VERIFY(!synced->isAnimating());
        QTRY_VERIFY(!view->isFading());
        QVERIFY(test::saveScreenshot(m_window->grab().toImage(), QStringLiteral("full-screen-lyrics.png")));

        m_mpd->command(QStringLiteral("pause 0"));
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("play"), test::kProcessWait);
        QTest::mouseClick(tab(*view, Mode::Visualizer), Qt::LeftButton);
        auto *spectrum = view->findChild<SpectrumAnalyzerView *>();
        QVERIFY(spectrum);
        QCOMPARE(spectrum->bandCount(), 64);
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::max(spectrum->smoothBands()) > 0.3f, test::kProcessWait);
        // The visualizer is clipped to rounded corners.
        QVERIFY(!spectrum->mask().contains(QPoint(1, spectrum->height() - 2)));
        QVERIFY(spectrum->mask().contains(QPoint(12, spectrum->height() - 2)));
        QTRY_VERIFY(!view->isFading());
        QVERIFY(test::saveScreenshot(m_window->grab().toImage(), QStringLiteral("full-screen-spectrum.png")));
    }
};

QUENLARK_TEST_MAIN(TestNowPlayingFullOnMpd)
#include "tst_nowplayingfullonmpd.moc"
