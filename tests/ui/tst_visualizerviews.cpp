/*
 * Tests the now-playing visualizer widgets: how the oscilloscope thins samples into trace points,
 * the spectrum analyzer's bars, caps, peaks and redraw decisions, its idling while scrolled out of
 * view, the circular view's glow threshold, and the signal path indicator with its popover. Most
 * checks draw a widget into a transparent image with render() and then probe single pixels or
 * count the painted ones. Other checks compare band levels or popover label texts. The sine()
 * feeds and the playingBitperfect() state are shared by several tests.
 */
#include "audio/AudioSampleProvider.h"
#include "core/AppSettings.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "ui/nowplaying/CircularVisualizerView.h"
#include "ui/nowplaying/OscilloscopeView.h"
#include "ui/nowplaying/SignalPathIndicator.h"
#include "ui/nowplaying/SignalPathPopover.h"
#include "ui/nowplaying/SpectrumAnalyzerView.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// The widget drawn on a transparent canvas; saved as a PNG when QUENLARK_RENDER_DIR names a folder.
QImage render(QWidget &view, const QString &name)
{
    // Starting fully transparent means any pixel the widget leaves alone keeps alpha 0, which
    // paintedPixels and the disc and halo checks rely on.
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString folder = qEnvironmentVariable("QUENLARK_RENDER_DIR");
    // An unset or empty variable skips saving; the returned image is the same either way.
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return image;
}

// Counts the pixels with any alpha. A 300 x 300 canvas means 90000 reads.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Each channel must exceed 100. This separates the white caps and peaks from the cyan bars, whose
// red is 0, and from the black background.
bool isWhitish(QRgb pixel)
{
    return qRed(pixel) > 100 && qGreen(pixel) > 100 && qBlue(pixel) > 100;
}

// Sample i is amplitude·sin(2π·periods·i/count), giving `periods` whole cycles across the list.
// With count 2048 and periods 4, the first crest falls at i = 128, one sixteenth of the way along.
QList<float> sine(int count, double periods, float amplitude)
{
    QList<float> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = amplitude * float(std::sin(2 * std::numbers::pi * periods * i / count));
    return samples;
}

// The comparison is strict, so a level exactly equal to `level` does not count.
bool anyAbove(const QList<float> &levels, float level)
{
    return std::any_of(levels.begin(), levels.end(), [&](float l) { return l > level; });
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The filter is installed as soon as the counter is built, so only paints after that moment
    // are counted.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning false lets every paint event still reach the widget.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The popover tests compare these texts as ordered lists, so they depend on the order in which
// findChildren returns the labels.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Describes MPD playing 96 kHz, 24 bit stereo to one enabled ALSA output with no mixer. 96000 × 24
// × 2 = 4608000 bit/s, which is the 4608 kbps bitrate. `matched` switches all three rate-match
// fields together.
SignalPathState playingBitperfect(bool matched)
{
    SignalPathState state;
    state.connected = true;
    state.state = QStringLiteral("play");
    state.audioFormat = QStringLiteral("96000:24:2");
    state.bitrate = QStringLiteral("4608");
    state.audioOutputs = {MPDClient::AudioOutput{0,
                                                 QStringLiteral("USB DAC"),
                                                 QStringLiteral("alsa"),
                                                 true,
                                                 {{QStringLiteral("mixer_type"), QStringLiteral("none")}}}};
    state.sampleRateMatched = matched;
    state.matchedSampleRate = matched ? 96000 : 0;
    state.matchedDeviceName = matched ? QStringLiteral("USB DAC") : QString();
    return state;
}

// Gives the number of equal samples fed, the canvas width and the number of trace points expected.
struct TraceRow {
    int samples;
    qreal width;
    int points;
};

} // namespace

// Needed so addColumn and QFETCH can carry TraceRow through the data table.
Q_DECLARE_METATYPE(TraceRow)

class VisualizerViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppSettings::shared()->setMpdHost(QStringLiteral("music-server.lan")); // no FIFO, nothing playing
    }

    void oscilloscopeThinsToOnePointPerPixel_data()
    {
        QTest::addColumn<TraceRow>("row");
        // The counts fit a whole-number stride of samples per pixel. 2048 / 500 gives stride 4 and
        // so 512 points, and 2000 / 500 gives 500. One sample, or a canvas under a pixel wide,
        // gives none.
        QTest::newRow("one sample") << TraceRow{1, 500, 0};
        QTest::newRow("two samples") << TraceRow{2, 500, 2};
        QTest::newRow("fewer samples than pixels") << TraceRow{300, 500, 300};
        QTest::newRow("2000 samples on 500 pixels") << TraceRow{2000, 500, 500};
        QTest::newRow("2048 samples on 500 pixels") << TraceRow{2048, 500, 512};
        QTest::newRow("canvas under a pixel") << TraceRow{2048, 0.5, 0};
    }
    void oscilloscopeThinsToOnePointPerPixel()
    {
        QFETCH(TraceRow, row);
        const QList<QPointF> points =
            OscilloscopeView::tracePoints(QList<float>(row.samples, 0.5f), QSizeF(row.width, 100));
        QCOMPARE(points.size(), row.points);
        if (!points.isEmpty())
            QCOMPARE(points.first(), QPointF(0, 50 + 50 * 0.5 * 0.9));
    }

    void oscilloscopeDrawsTheTrace()
    {
        OscilloscopeView view(Qt::green, Qt::black);
        view.resize(480, 120);
        QImage image = render(view, QStringLiteral("oscilloscope-empty"));
        // With no samples, a green line still runs along the middle, while a pixel 40 above it
        // stays background.
        QCOMPARE(QColor(image.pixel(240, 60)).green() > 0, true); // the flat line
        QCOMPARE(QColor(image.pixel(240, 20)), QColor(Qt::black));

        view.setSamples(sine(2048, 4, 0.8f));
        image = render(view, QStringLiteral("oscilloscope"));
        // The first crest of four periods, drawn downwards (y grows down): x = 480 / 16,
        // y = 60 + 60 × 0.8 × 0.9.
        QVERIFY(QColor(image.pixel(30, 103)).green() > 200);
        // y 17 is the mirror of the crest (60 − 43.2). It stays black, which shows the trace is
        // not drawn upwards.
        QCOMPARE(QColor(image.pixel(30, 17)), QColor(Qt::black));

        view.setSamples({0.5f, 0.5f}); // fewer than three points: background only
        image = render(view, QStringLiteral("oscilloscope-two"));
        // Even the centre line is gone, unlike in the empty view above.
        QCOMPARE(QColor(image.pixel(240, 60)), QColor(Qt::black));
    }

    void spectrumBarsCapsAndPeaks()
    {
        // Four bands on 400 pixels make each band 100 wide, so the probes at x 50, 150, 250 and
        // 350 fall in bands 0 to 3.
        SpectrumAnalyzerView view(4, Qt::cyan, Qt::black);
        view.resize(400, 100);
        // Bars of half height; peaks 3 pt above (not drawn), 3.1 pt above (drawn); a silent band with
        // a peak; a level above full scale.
        view.setSmoothBands({0.5f, 0.5f, 0.0f, 2.5f});
        view.setPeakBands({0.53f, 0.531f, 0.8f, 2.5f});
        const QImage image = render(view, QStringLiteral("spectrum-peaks"));
        // Half height puts the bar top at y 50. In band 0, the row just above it stays black
        // because a 0.53 peak is not drawn. In band 1, the 0.531 peak shows at the same row.
        QCOMPARE(QColor(image.pixel(50, 48)), QColor(Qt::black));
        QVERIFY(isWhitish(image.pixel(150, 48)));
        QVERIFY(QColor(image.pixel(150, 75)).blue() > 200 &&
                QColor(image.pixel(150, 75)).red() < 50); // the bar
        QVERIFY(isWhitish(image.pixel(50, 51)));          // the cap
        // The silent band has neither a bar nor its 0.8 peak, which would sit near y 20.
        for (int y : {5, 20, 95})
            QCOMPARE(QColor(image.pixel(250, y)), QColor(Qt::black));
        // The 2.5 level puts a peak on the top row and fills the bar through mid-height.
        QVERIFY(isWhitish(image.pixel(350, 1)));
        QVERIFY(QColor(image.pixel(350, 50)).blue() > 200);
    }

    void spectrumFollowsItsSamples()
    {
        SpectrumAnalyzerView view(64, Qt::cyan, Qt::black);
        view.resize(640, 160);
        view.show(); // appearing starts from zero levels
        QCOMPARE(view.smoothBands(), QList<float>(64, 0.0f));
        QList<float> music(2048, 0.0f);
        // Three tones at 5, 40 and 237 cycles per window, each of amplitude 0.25, are summed into
        // one feed.
        for (int bin : {5, 40, 237}) {
            const QList<float> tone = sine(2048, bin, 0.25f);
            for (int i = 0; i < 2048; ++i)
                music[i] += tone[i];
        }
        // Three frames are enough to lift band 50 above half scale.
        for (int frame = 0; frame < 3; ++frame)
            view.applySamples(music);
        render(view, QStringLiteral("spectrum"));
        QVERIFY(view.smoothBands()[50] > 0.5f);
        QVERIFY(view.peakBands()[50] >= view.smoothBands()[50]);
        // Hiding and showing again clears both the smooth and the peak levels.
        view.hide();
        view.show();
        QCOMPARE(view.smoothBands(), QList<float>(64, 0.0f));
        QCOMPARE(view.peakBands(), QList<float>(64, 0.0f));
    }

    void bandViewRedrawsOnlyWhenThePictureChanges()
    {
        SpectrumAnalyzerView view(64, Qt::cyan, Qt::black);
        view.resize(640, 160);
        view.show();
        const PaintCounter counter(&view);
        const QList<float> tone = sine(2048, 80, 0.01f); // well below full height
        // applySamples returns whether it asked for a redraw, and these checks depend on that
        // return value.
        QVERIFY(view.applySamples(tone));
        QTRY_VERIFY(counter.paints > 0); // a redraw that was asked for comes

        // The same tone frame after frame: the bars rise and settle, and then nothing is redrawn.
        int frames = 1;
        // The cap of 100 frames makes a view that never settles fail the test instead of looping
        // forever.
        while (view.applySamples(tone) && frames < 100)
            ++frames;
        QVERIFY2(frames < 100, "the bars never settle");
        for (int frame = 0; frame < 10; ++frame)
            QVERIFY(!view.applySamples(tone));

        QVERIFY(view.applySamples(sine(2048, 80, 0.02f))); // louder: the band's bar grows

        // Silence: the bars and peaks fall away, and once they are down nothing more is redrawn.
        const QList<float> silence(2048, 0.0f);
        // After 400 silent frames, every bar and peak must have fallen below 1e-6.
        for (int frame = 0; frame < 400; ++frame)
            view.applySamples(silence);
        QVERIFY(!anyAbove(view.smoothBands(), 1e-6f) && !anyAbove(view.peakBands(), 1e-6f));
        QVERIFY(!view.applySamples(silence));
        // Once the view is down, an empty feed is treated like silence and requests no redraw.
        QVERIFY(!view.applySamples({})); // an empty feed draws the same nothing
    }

    void viewThatCannotBeSeenComputesNothing()
    {
        // The feed cuts windows from the test library's first track (a 220 Hz tone), paused at 2 s.
        AppSettings::shared()->setMusicLibraryPath(test::musicLibrary());
        AudioSampleProvider::shared()->update(
            QStringLiteral("Aurora Fields/Northern Lights/01 Morning Frost.flac"), 2.0, false);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *seen = new SpectrumAnalyzerView(64, Qt::cyan, Qt::black);
        seen->setFixedHeight(100);
        layout->addWidget(seen);
        auto *scroll = new QScrollArea;
        scroll->setFixedHeight(200);
        auto *content = new QWidget;
        content->setFixedSize(600, 1200);
        auto *below = new SpectrumAnalyzerView(64, Qt::cyan, Qt::black, content);
        // The content is 1200 tall inside a 200-high scroll area, so y 1000 lies outside the
        // viewport until it is scrolled.
        below->setGeometry(0, 1000, 600, 100); // far below the scroll area's viewport
        scroll->setWidget(content);
        layout->addWidget(scroll);
        window.resize(640, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Here being visible and feeding is not the same as being on screen.
        QVERIFY(below->isVisible() && below->isFeeding());
        QVERIFY(!below->isOnScreen());

        // Waiting on the seen view first proves the feed is running before the hidden view's zero
        // levels are checked.
        QTRY_VERIFY_WITH_TIMEOUT(anyAbove(seen->smoothBands(), 0.1f), test::kProcessWait);
        QCOMPARE(below->smoothBands(), QList<float>(64, 0.0f)); // it ticked all along, but took nothing

        // Scrolling the view into the viewport must turn isOnScreen on and let its levels rise.
        scroll->ensureWidgetVisible(below);
        QTRY_VERIFY(below->isOnScreen());
        QTRY_VERIFY(anyAbove(below->smoothBands(), 0.1f));
    }

    void circleGlowsAboveFourTenths()
    {
        CircularVisualizerView view(80, QColor(175, 82, 222));
        view.resize(300, 300);
        QImage image = render(view, QStringLiteral("circle-empty"));
        QVERIFY(paintedPixels(image) > 0); // the ring alone

        QList<float> bands(80, 0.0f);
        // Going from 0.4 to 0.41 in one band must add more than 100 painted pixels. The failure
        // message prints both counts.
        bands[20] = 0.4f;
        view.setSmoothBands(bands);
        const int atFourTenths = paintedPixels(render(view, QStringLiteral("circle-0.4")));
        bands[20] = 0.41f;
        view.setSmoothBands(bands);
        const int above = paintedPixels(render(view, QStringLiteral("circle-0.41")));
        QVERIFY2(above - atFourTenths > 100,
                 qPrintable(QStringLiteral("%1 %2").arg(atFourTenths).arg(above)));

        // Levels run between 0.2 and 1.0, so every spoke has some length.
        for (int i = 0; i < 80; ++i)
            bands[i] = 0.2f + 0.8f * float(std::abs(std::sin(i * 0.2)));
        view.setSmoothBands(bands);
        image = render(view, QStringLiteral("circle"));
        // Band 0 points straight up: its spoke runs from the ring (r0 = 36) upwards.
        QVERIFY(qAlpha(image.pixel(150, 150 - 40)) > 0);
        QCOMPARE(qAlpha(image.pixel(150, 150)), 0);
    }

    void indicatorSizes()
    {
        SignalPathIndicator full(false);
        SignalPathIndicator compact(true);
        QCOMPARE(full.sizeHint(), QSize(20, 20));
        QCOMPARE(compact.sizeHint(), QSize(9, 9));
        full.resize(full.sizeHint());
        full.setPathState(playingBitperfect(true));
        QCOMPARE(full.toolTip(), QStringLiteral("Bitperfect · Rate matched"));
        const QImage image = render(full, QStringLiteral("indicator"));
        // The centre pixel matches signalColor() exactly. Row 2 lies in the semi-transparent halo,
        // and the corner lies outside the disc.
        QCOMPARE(QColor(image.pixel(10, 10)).rgb(), full.signalColor().rgb());
        QVERIFY(qAlpha(image.pixel(10, 2)) > 0 && qAlpha(image.pixel(10, 2)) < 160); // the halo
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                                      // clipped to a disc
    }

    void popoverShowsTheStages()
    {
        SignalPathIndicator indicator;
        indicator.resize(indicator.sizeHint());
        indicator.show();
        indicator.setPathState(playingBitperfect(false));
        // A click opens the popover, and the second click at the end closes it.
        indicator.click();
        QVERIFY(indicator.isPopoverShown());
        // A QPointer becomes null if the popover content is deleted while it is held.
        QPointer<SignalPathPopover> content = indicator.popoverContent();
        QCOMPARE(labelTexts(content),
                 QStringList({"Signal path", "Bitperfect", "Origin", "96 kHz / 24 bit / stereo", "MPD",
                              "4608 kbps · No processing", "USB DAC", "ALSA · no mixer"}));
        QCOMPARE(content->width(), 280);

        // The popover follows the player state while open.
        indicator.setPathState(playingBitperfect(true));
        // A matched rate adds the "Rate Matched" heading, a "Rate Match → 96 kHz" stage and a
        // second device label.
        QCOMPARE(labelTexts(content),
                 QStringList({"Signal path", "Rate Matched", "Bitperfect", "Origin",
                              "96 kHz / 24 bit / stereo", "MPD", "4608 kbps · No processing",
                              "Rate Match → 96 kHz", "USB DAC", "USB DAC", "ALSA · no mixer"}));
        QVERIFY(content->height() > 200);
        render(*content->window(), QStringLiteral("signal-path-popover"));

        SignalPathState silent = playingBitperfect(false);
        // Disabling the only output makes the popover end with "No active output" and drops
        // "Bitperfect".
        silent.audioOutputs.first().enabled = false;
        indicator.setPathState(silent);
        QVERIFY(labelTexts(content).endsWith(QStringLiteral("No active output")));
        QVERIFY(!labelTexts(content).contains(QStringLiteral("Bitperfect")));

        indicator.click(); // closes it again
        // Closing is checked with QTRY, since it need not have happened when click() returns.
        QTRY_VERIFY(!indicator.isPopoverShown());
    }
};

QUENLARK_TEST_MAIN(VisualizerViewsTest)
#include "tst_visualizerviews.moc"
