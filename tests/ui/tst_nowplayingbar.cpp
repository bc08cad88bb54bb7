// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/AudioFixture.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/TextInk.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/ScriptedPlayer.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/window/NowPlayingBar.h"

#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Shorthand for the wait given to anything that crosses to the MPD process.
constexpr int kWait = test::kProcessWait;

// A 96 kHz/24-bit FLAC of ten seconds. The format, duration and cover tests read their expected
// values from this file.
const QString kHiResFlac =
    QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)/01 Morning Frost.flac");
// A FLAC whose DR is 12: a sine at a quarter of full scale with a full-scale click in each 3-second block.
const QString kDynamicFlac = QStringLiteral("Measured/twelve.flac");

// The window's four flags, as plain booleans the bar flips through its bindings.
struct Flags {
    // Each flag is changed only through the bindings the bar receives, or directly by a test
    // standing in for the window.
    bool search = false;
    bool lyrics = false;
    bool queue = false;
    bool visualizer = false;

    // Each binding captures its flag by reference, so the Flags object must outlive the bar. init
    // resets the member by assignment, which keeps its address and so keeps the bindings valid.
    NowPlayingBar::Panels panels()
    {
        const auto bind = [](bool &flag) {
            return NowPlayingBar::Binding{[&flag] { return flag; }, [&flag](bool on) { flag = on; }};
        };
        return {bind(search), bind(lyrics), bind(queue), bind(visualizer)};
    }
};

// Returns a null pointer when no child has that object name.
template <typename T = QWidget> T *part(const QWidget &bar, const char *name)
{
    return bar.findChild<T *>(QLatin1String(name));
}

// A label that is missing or hidden relative to the bar reads as empty. Tests compare with an
// empty string to check that a value is hidden.
QString shown(const QWidget &bar, const char *name)
{
    const auto *label = part<QLabel>(bar, name);
    return label && label->isVisibleTo(&bar) ? label->text() : QString();
}

// Creates the parent folders first, so a cover can be written beside a song in any folder.
void writeImage(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

} // namespace

class TestNowPlayingBar : public QObject {
    Q_OBJECT

private:
    // One server for the whole case; cleanup empties its queue after each test.
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    // Built in init against m_vm and destroyed in cleanup before it.
    std::unique_ptr<NowPlayingBar> m_bar;
    Flags m_flags;
    // Counts calls of the cover callback the bar was given. It is reset in init, so a count of 1
    // means one click in this test.
    int m_coverTaps = 0;
    QTemporaryDir m_library; // the music folder, with room for covers

    // Replaces the whole queue with the given files and starts at the first one.
    void play(const QStringList &files)
    {
        m_mpd->command(QStringLiteral("clear"));
        for (const QString &file : files)
            m_mpd->command(QStringLiteral("add \"%1\"").arg(file));
        m_mpd->command(QStringLiteral("play 0"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The copy lets the tests write covers and a generated file without changing the shared
        // test library.
        QVERIFY(test::copyFolder(test::musicLibrary(), m_library.path())); // covers go beside its songs
        QVERIFY(QDir(m_library.path()).mkpath(QStringLiteral("Measured")));
        // Six seconds at 44.1 kHz: a quarter-scale 1 kHz sine with 0.2 ms full-scale spikes at 1 s
        // and 4 s, the clicks the comment on the file's name describes.
        QVERIFY(test::makeSignal(
            m_library.filePath(kDynamicFlac),
            QStringLiteral("if(between(t,1,1.0002)+between(t,4,4.0002),1,0.25*sin(2*PI*1000*t))"), 6, 44100));
        // MPD serves the copied folder, so the generated file and any written covers are visible
        // to it.
        test::startMpd(m_mpd, test::RealMpd::Options{m_library.path(), {}});
        if (QTest::currentTestFailed())
            return;
        // The app must resolve files and covers in the same copy MPD plays from.
        AppSettings::shared()->setMusicLibraryPath(m_library.path());
    }

    void init()
    {
        m_flags = {};
        m_coverTaps = 0;
        m_vm = std::make_unique<PlayerViewModel>();
        // A short tick makes elapsed time and derived values update fast enough for the waits
        // below.
        m_vm->setTickInterval(100ms);
        // The last argument counts cover clicks. This bar has no album callback, which the
        // album-link test relies on.
        m_bar = std::make_unique<NowPlayingBar>(m_vm.get(), m_flags.panels(), [this] { ++m_coverTaps; });
        m_bar->resize(720, 170);
        m_bar->show();
        m_vm->start();
        // Every test begins connected, so a failure points at the behaviour tested and not at
        // startup.
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->connection()->connected(), test::kProcessWait);
    }

    void cleanup()
    {
        // The bar is bound to the view model and goes first, then the view model, then MPD is
        // stopped and cleared for the next test.
        m_bar.reset();
        m_vm.reset();
        m_mpd->stopAndClear();
    }

    // The rows pin the rules. A rate is shown in kHz, whole rates without a decimal, others with
    // one, so 11025 gives 11.0 and 22050 gives 22.1. Channels give mono, stereo or "Nch".
    // Lower-case dsd gives DSD over PCM. An empty field is dropped. Input that does not parse is
    // shown unchanged.
    void audioFormatReads_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("CD") << "44100:16:2"
                            << "44.1kHz/16bit stereo";
        QTest::newRow("whole kHz") << "96000:24:2"
                                   << "96kHz/24bit stereo";
        QTest::newRow("six channels") << "192000:32:6"
                                      << "192kHz/32bit 6ch";
        QTest::newRow("mono, rounded down") << "11025:16:1"
                                            << "11.0kHz/16bit mono";
        QTest::newRow("rounded up") << "22050:16:2"
                                    << "22.1kHz/16bit stereo";
        QTest::newRow("zero rate") << "0:16:2"
                                   << "0kHz/16bit stereo";
        QTest::newRow("DSD over PCM") << "dsd64:2"
                                      << "DSD64 DoP stereo";
        QTest::newRow("DSD128") << "dsd128:2"
                                << "DSD128 DoP stereo";
        QTest::newRow("upper-case DSD is no number") << "DSD64:2"
                                                     << "DSD64:2";
        QTest::newRow("rate alone") << "44100"
                                    << "44100";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters") << "abc:16:2"
                                 << "abc:16:2";
        QTest::newRow("empty part dropped") << "44100::2"
                                            << "44.1kHz stereo";
        QTest::newRow("float samples") << "48000:f:2"
                                       << "48kHz/fbit stereo";
        QTest::newRow("rate beyond 64 bits") << "99999999999999999999:16:2"
                                             << "99999999999999999999:16:2";
    }
    void audioFormatReads()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // formatAudio is static, so the rows need no player.
        QCOMPARE(NowPlayingBar::formatAudio(format), text);
    }

    void playingFlacShowsItsTextsFormatBitrateAndDR()
    {
        // MPD may report an empty or zero bitrate before decoding settles, so the checks wait for
        // a real value first.
        play({kHiResFlac});
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("play"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->nowPlaying()->bitrate().isEmpty() &&
                                     m_vm->nowPlaying()->bitrate() != QLatin1String("0"),
                                 kWait);
        const NowPlayingBar &bar = *m_bar;

        QCOMPARE(shown(bar, "title"), QStringLiteral("Morning Frost"));
        QCOMPARE(shown(bar, "artist"), QStringLiteral("Aurora Fields"));
        // The separator between artist and album is an em dash.
        QCOMPARE(shown(bar, "albumSeparator"), QString::fromUtf8("—"));
        QCOMPARE(shown(bar, "album"), QStringLiteral("Northern Lights"));
        QCOMPARE(shown(bar, "audioFormat"), QStringLiteral("96kHz/24bit stereo"));
        // The bitrate label shows MPD's value with " kbps", and it must be a positive whole
        // number.
        QTRY_COMPARE_WITH_TIMEOUT(shown(bar, "bitrate"),
                                  m_vm->nowPlaying()->bitrate() + QStringLiteral(" kbps"), kWait);
        QVERIFY(shown(bar, "bitrate").contains(QRegularExpression(QStringLiteral("^[1-9][0-9]* kbps$"))));

        // The position label is shown once playback has moved past zero.
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->nowPlaying()->elapsed() > 0, kWait);
        QVERIFY(part(bar, "position")->isVisibleTo(&bar));
        QCOMPARE(shown(bar, "duration"), QStringLiteral("0:10"));
    }

    void drOfThePlayingFileInItsColour()
    {
        // Nothing has played yet, so there is no DR to show.
        QVERIFY(!part(*m_bar, "dr")->isVisibleTo(m_bar.get()));
        play({kDynamicFlac});
        // Measured from the file itself once it plays.
        QTRY_COMPARE_WITH_TIMEOUT(shown(*m_bar, "dr"), QStringLiteral("DR12"), test::kProcessWait);
        // DR12 takes the yellow role, and the label's text colour is that role resolved against
        // the bar's palette.
        QCOMPARE(part<TextLabel>(*m_bar, "dr")->colorRole(), SystemColor::Yellow);
        QCOMPARE(part<TextLabel>(*m_bar, "dr")->palette().color(QPalette::WindowText),
                 SystemColors::color(SystemColor::Yellow, m_bar->palette()));
    }

    // MPD decodes an MP3 to samples of some depth ("44100:24:2" or the like); the file itself has none.
    void aLossyFileShowsNoBitDepth()
    {
        const QString mp3 = QStringLiteral("The Quiet Hours/Night Transit/1-01 Departure Board.mp3");
        play({mp3});
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentFile(), mp3, kWait);
        // Three colon-separated fields mean MPD reports rate, depth and channels for the decoded
        // MP3.
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->audioFormat().split(QLatin1Char(':')).size(), 3, kWait);
        // For a lossy file the depth MPD invents is left out.
        QCOMPARE(shown(*m_bar, "audioFormat"), QStringLiteral("44.1kHz stereo"));
        // The second argument drops the depth. A DSD format has none, so it is unchanged.
        QCOMPARE(NowPlayingBar::formatAudio(QStringLiteral("44100:24:2"), true),
                 QStringLiteral("44.1kHz stereo"));
        QCOMPARE(NowPlayingBar::formatAudio(QStringLiteral("dsd64:2"), true),
                 QStringLiteral("DSD64 DoP stereo"));
    }

    // The DR goes with the other live values when playback stops, and comes back when it starts again.
    void drClearedWhenPlaybackStops()
    {
        // Held paused while it is measured: on a busy machine the six-second song could end first.
        play({kDynamicFlac});
        // The DR check below can take longer than the six seconds of audio.
        m_mpd->command(QStringLiteral("pause 1"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(*m_bar, "dr"), QStringLiteral("DR12"), test::kProcessWait);
        // The bar's own stop button is used, so the stop goes through the view model.
        part<SymbolButton>(*m_bar, "stop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("stop"), kWait);
        // Format, DR and the analysis value all clear together when playback stops.
        QTRY_VERIFY_WITH_TIMEOUT(!part(*m_bar, "audioFormat")->isVisibleTo(m_bar.get()), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!part(*m_bar, "dr")->isVisibleTo(m_bar.get()), kWait);
        QCOMPARE(m_vm->analysis()->currentTrackDR(), std::nullopt);

        // Playing again and then pausing at once lets the file be measured again without it
        // reaching its end.
        m_mpd->command(QStringLiteral("play"));
        m_mpd->command(QStringLiteral("pause 1"));
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("pause"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(shown(*m_bar, "dr"), QStringLiteral("DR12"), test::kProcessWait);

        // MPD lost: the title falls back to "---" and no DR stays beside it.
        m_mpd->stop();
        // The title shows "---" with no server.
        QTRY_COMPARE_WITH_TIMEOUT(shown(*m_bar, "title"), QStringLiteral("---"), kWait);
        QVERIFY(!part(*m_bar, "dr")->isVisibleTo(m_bar.get()));
        // The restart keeps MPD available for the tests after this one. A failure prints MPD's
        // start error.
        QVERIFY2(m_mpd->restart(), qPrintable(m_mpd->startError()));
        // Reconnecting here gives cleanup a live connection to stop and clear.
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->connection()->connected(), kWait);
    }

    void playPauseSymbolFollowsTheState()
    {
        auto *playPause = part<SymbolButton>(*m_bar, "playPause");
        // With nothing playing the button offers play.
        QCOMPARE(playPause->symbol(), QStringLiteral("play.fill"));
        play({kHiResFlac});
        QTRY_COMPARE_WITH_TIMEOUT(playPause->symbol(), QStringLiteral("pause.fill"), kWait);

        playPause->click();
        // Checked in MPD's own status line, so the click must have reached the server.
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->command(QStringLiteral("status")).filter(QStringLiteral("state:")),
                                  QStringList{QStringLiteral("state: pause")}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playPause->symbol(), QStringLiteral("play.fill"), kWait);

        part<SymbolButton>(*m_bar, "stop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("stop"), kWait);
        // After a stop the button offers play again and the position label is hidden.
        QCOMPARE(playPause->symbol(), QStringLiteral("play.fill"));
        QVERIFY(!part(*m_bar, "position")->isVisibleTo(m_bar.get()));
    }

    void nextAndPreviousMoveThroughTheQueue()
    {
        const Album northern = test::libraryAlbum(QStringLiteral("Aurora Fields/Northern Lights"));
        // Two tracks are enough to step forward once and back once.
        play({northern.tracks.at(0).file, northern.tracks.at(1).file});
        QTRY_COMPARE_WITH_TIMEOUT(shown(*m_bar, "title"), QStringLiteral("Morning Frost"), kWait);
        part<SymbolButton>(*m_bar, "next")->click();
        QTRY_COMPARE_WITH_TIMEOUT(shown(*m_bar, "title"), QStringLiteral("Harbour Lights"), kWait);
        part<SymbolButton>(*m_bar, "previous")->click();
        QTRY_COMPARE_WITH_TIMEOUT(shown(*m_bar, "title"), QStringLiteral("Morning Frost"), kWait);
    }

    void queueHelpTextCountsTheQueue()
    {
        auto *queue = part<SymbolButton>(*m_bar, "queue");
        // An empty queue still gives a count: zero tracks.
        QCOMPARE(queue->toolTip(), QStringLiteral("Play queue (0 tracks)"));
        const Album northern = test::libraryAlbum(QStringLiteral("Aurora Fields/Northern Lights"));
        play({northern.tracks.at(0).file, northern.tracks.at(1).file, northern.tracks.at(2).file});
        // The tooltip follows the queue's length once the view model sees the three tracks.
        QTRY_COMPARE_WITH_TIMEOUT(queue->toolTip(), QStringLiteral("Play queue (3 tracks)"), kWait);
    }

    // Each row names a button and its tooltip. The oscilloscope button drives the visualizer flag.
    void toggleButtonsFlipTheWindowsFlags_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("help");
        QTest::newRow("search") << "search"
                                << "Search";
        QTest::newRow("lyrics") << "lyrics"
                                << "Lyrics";
        QTest::newRow("queue") << "queue"
                               << "Play queue (0 tracks)";
        QTest::newRow("oscilloscope") << "oscilloscope"
                                      << "Oscilloscope";
    }
    void toggleButtonsFlipTheWindowsFlags()
    {
        QFETCH(QString, button);
        QFETCH(QString, help);
        // Maps the button's name to the flag its binding writes; any name not listed falls through
        // to the visualizer flag.
        bool *flag = button == QLatin1String("search")   ? &m_flags.search
                     : button == QLatin1String("lyrics") ? &m_flags.lyrics
                     : button == QLatin1String("queue")  ? &m_flags.queue
                                                         : &m_flags.visualizer;
        auto *toggle = part<SymbolButton>(*m_bar, qPrintable(button));
        QCOMPARE(toggle->toolTip(), help);
        // Off shows the secondary colour and on shows the theme's accent.
        QCOMPARE(toggle->color(), SystemColors::color(SystemColor::Secondary, toggle->palette()));

        // Each click flips the flag through the binding's setter.
        toggle->click();
        QVERIFY(*flag);
        QCOMPARE(toggle->color(), ThemeManager::shared()->current().accent);
        toggle->click();
        QVERIFY(!*flag);

        // A flag the window changes by itself shows once the window says so.
        *flag = true;
        // A flag set outside the bar shows only after updateToggles reads the getters again.
        m_bar->updateToggles();
        QCOMPARE(toggle->color(), ThemeManager::shared()->current().accent);
    }

    void radioButtonSaysWhatAClickDoes()
    {
        auto *radio = part<SymbolButton>(*m_bar, "radio");
        QCOMPARE(radio->toolTip(), QStringLiteral("Start radio based on current track"));
        // Turning radio on in the model changes the tooltip and colour with no click.
        m_vm->radio()->setRadioEnabled(true);
        QCOMPARE(radio->toolTip(), QString::fromUtf8("Radio active — click to disable"));
        QCOMPARE(radio->color(), SystemColors::color(SystemColor::Green, radio->palette()));
        // A click while radio is active turns it off and restores the secondary colour.
        radio->click();
        QVERIFY(!m_vm->radio()->radioEnabled());
        QCOMPARE(radio->color(), SystemColors::color(SystemColor::Secondary, radio->palette()));
    }

    void coverFollowsTheCurrentQueueEntry()
    {
        // The cover goes in the song's own folder, where the bar looks for it.
        const QString folder = QFileInfo(kHiResFlac).path();
        writeImage(m_library.filePath(folder + QStringLiteral("/cover.png")), Qt::red);
        CoverView *initial = m_bar->coverView();
        // Before anything plays there is neither an image nor a file.
        QVERIFY(!initial->image());
        QCOMPARE(initial->file(), QString());

        play({kHiResFlac});
        // The cover view first takes the new file, then the image decoded from it.
        QTRY_COMPARE_WITH_TIMEOUT(m_bar->coverView()->file(), kHiResFlac, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->coverView()->image().has_value(), kWait);
        // The written cover was solid red, so any pixel reads red.
        QCOMPARE(m_bar->coverView()->image()->pixelColor(0, 0), QColor(Qt::red));

        // Stopped with the song still current: its cover stays.
        m_mpd->command(QStringLiteral("stop"));
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("stop"), kWait);
        QVERIFY(m_bar->coverView()->image().has_value());

        // No song at all: the placeholder, and no cover carried over to the next song.
        m_mpd->command(QStringLiteral("clear"));
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentTitle(), QStringLiteral("---"), kWait);
        // An empty queue leaves no current song, so the image clears rather than staying from the
        // last song.
        QVERIFY(!m_bar->coverView()->image().has_value());

        // The click reaches the callback the bar was given, with no song playing.
        QTest::mouseClick(m_bar->coverView(), Qt::LeftButton);
        QCOMPARE(m_coverTaps, 1);
    }

    void albumNameIsALinkOnlyWithItsCallback()
    {
        int albumTaps = 0;
        // The fourth argument is the album callback that m_bar was built without.
        NowPlayingBar linked(
            m_vm.get(), m_flags.panels(), [] {}, [&albumTaps] { ++albumTaps; });
        play({kHiResFlac});
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentAlbum(), QStringLiteral("Northern Lights"),
                                  kWait);
        // Only the bar with the callback makes the album a link: it counts the click and shows a
        // pointing hand, while m_bar keeps an arrow.
        QTest::mouseClick(part(linked, "album"), Qt::LeftButton);
        QCOMPARE(albumTaps, 1);
        QCOMPARE(part(linked, "album")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(part(*m_bar, "album")->cursor().shape(), Qt::ArrowCursor);
    }

    void accentedCapitalsShowWhole_data()
    {
        // Each size is tried at device pixel ratios 1 and 2.
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("smallest");
        QTest::newRow("default size, scale 1") << 1.0 << false;
        QTest::newRow("default size, scale 2") << 2.0 << false;
        QTest::newRow("smallest size, scale 1") << 1.0 << true;
        QTest::newRow("smallest size, scale 2") << 2.0 << true;
    }
    // "Ísbrú" never reads "İsbrú": the title and the line under it are as tall as their accented capitals.
    void accentedCapitalsShowWhole()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, smallest);
        const QByteArray song =
            "file: A/01.flac\nTitle: Ísbrú\nArtist: Élan\nAlbum: Åland Ñandú\nPos: 0\nId: 1\nOK\n";
        // The scripted server stands in for this test only; the others talk to the real MPD.
        const auto restore = qScopeGuard([this] { test::useMpd(*m_mpd); });
        // The song's tags all carry accented capitals, which are the glyphs that get clipped when
        // a line is too short.
        test::ScriptedPlayer player(song, "file: A/01.flac\nTitle: Ísbrú\nTime: 10\nPos: 0\nId: 1\nOK\n");
        // A playing status on song 0, one second into ten.
        player.script("state: play\nplaylist: 1\nsong: 0\nsongid: 1\nelapsed: 1.000\nduration: 10.000\nOK\n");
        player.refresh();
        NowPlayingBar bar(player.model.get(), m_flags.panels(), [] {});
        // The smallest case uses the bar's minimum size hint, where lines are tightest.
        bar.resize(smallest ? bar.minimumSizeHint() : QSize(720, 170));
        bar.show();
        QTRY_COMPARE(shown(bar, "title"), QStringLiteral("Ísbrú"));
        QCOMPARE(shown(bar, "artist"), QStringLiteral("Élan"));
        // Any lines it reports are joined into the failure message.
        const QStringList cut = test::linesCutShort(&bar, ratio);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // Screenshots are saved only at ratio 1, one for each size.
        if (ratio == 1)
            QVERIFY(test::saveScreenshot(
                bar.grab().toImage(),
                QStringLiteral("now-playing-bar-accents-%1.png")
                    .arg(smallest ? QStringLiteral("smallest") : QStringLiteral("default"))));
    }

    void screenshot()
    {
        // A blue-grey cover, so the dark screenshot shows it.
        writeImage(m_library.filePath(QFileInfo(kHiResFlac).path() + QStringLiteral("/cover.png")),
                   QColor(40, 90, 140));
        play({kHiResFlac});
        // Waits until playback is past one second and a DR has been measured, so a late
        // measurement cannot overwrite the value set below.
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->nowPlaying()->elapsed() > 1 &&
                                     m_vm->analysis()->currentTrackDR().has_value(),
                                 test::kProcessWait);
        m_vm->analysis()->setCurrentTrackDR(12); // the tone itself measures DR0, which the bar leaves out
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->coverView()->image().has_value(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->nowPlaying()->bitrate().isEmpty(), kWait);
        // A dark window with white text for the saved picture.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 32));
        dark.setColor(QPalette::WindowText, Qt::white);
        m_bar->setPalette(dark);
        const QImage image = m_bar->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("now-playing-bar.png")));
    }
};

QUENLARK_TEST_MAIN(TestNowPlayingBar)
#include "tst_nowplayingbar.moc"
