#include "support/TestEnvironment.h"
#include "ui/nowplaying/WaveformView.h"

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

const QColor kPlayed(255, 0, 0);
const QColor kUnplayed(0, 0, 255);

// The view as it stands, drawn on a transparent canvas of its size.
QImage draw(WaveformView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The view drawn on a transparent 400 x 40 canvas.
QImage render(const QList<float> &peaks, double progress)
{
    WaveformView view;
    view.resize(400, 40);
    view.setPeaks(peaks);
    view.setProgress(progress);
    view.setPlayedColor(kPlayed);
    view.setUnplayedColor(kUnplayed);
    return draw(view);
}

// The rows of column x that are painted (mostly opaque), as [first, last]; {-1, -1} when none.
QPair<int, int> paintedRows(const QImage &image, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(x, y)) > 128) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

bool onlyColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            const QColor other = colour == kPlayed ? kUnplayed : kPlayed;
            if (other == QColor(qRed(pixel), qGreen(pixel), qBlue(pixel)))
                return false;
        }
    }
    return true;
}

bool isEmpty(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// 400 points: the first 200 at half height, the last 200 at full height.
QList<float> twoLevels()
{
    QList<float> peaks(400, 0.5f);
    std::fill(peaks.begin() + 200, peaks.end(), 1.0f);
    return peaks;
}

using Change = std::function<void(WaveformView &)>;

// The rectangles of the paint events a widget receives.
class PaintedRects : public QObject {
public:
    QList<QRect> rects;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects << static_cast<QPaintEvent *>(event)->rect();
        return false;
    }
};

// A shown window holding only a 400 x 40 view of twoLevels() at `progress`.
struct ShownView {
    QWidget window;
    WaveformView *view = new WaveformView(&window);

    explicit ShownView(double progress)
    {
        window.resize(400, 40);
        view->setGeometry(0, 0, 400, 40);
        view->setPeaks(twoLevels());
        view->setPlayedColor(kPlayed);
        view->setUnplayedColor(kUnplayed);
        view->setProgress(progress);
        window.show();
    }
    QImage onScreen() const { return window.screen()->grabWindow(window.winId()).toImage(); }
};

} // namespace

Q_DECLARE_METATYPE(Change)

class WaveformViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsNothingWithFewerThanTwoValues()
    {
        QVERIFY(isEmpty(render({}, 0.5)));
        QVERIFY(isEmpty(render({1.0f}, 0.5)));
    }

    void heightFollowsTheValues()
    {
        // Half the canvas is 20 pixels: value 1 reaches 19 pixels either side, value 0.5 reaches 9.5.
        const QImage image = render(twoLevels(), 0);
        QCOMPARE(paintedRows(image, 100), qMakePair(11, 28));
        QCOMPARE(paintedRows(image, 300), qMakePair(1, 38));
    }

    void silenceIsABandAroundTheCentreLine()
    {
        const QImage image = render(QList<float>(400, 0.0f), 0);
        for (int x : {0, 150, 399})
            QCOMPARE(paintedRows(image, x), qMakePair(19, 20));
    }

    void progressSplitsTheColours_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::newRow("start: all unplayed") << 0.0 << kUnplayed << kUnplayed;
        QTest::newRow("middle") << 0.5 << kPlayed << kUnplayed;
        QTest::newRow("end: all played") << 1.0 << kPlayed << kPlayed;
        QTest::newRow("beyond the end is held at the end") << 1.7 << kPlayed << kPlayed;
        QTest::newRow("before the start is held at the start") << -0.3 << kUnplayed << kUnplayed;
    }
    void progressSplitsTheColours()
    {
        QFETCH(double, progress);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        const QImage image = render(twoLevels(), progress);
        QCOMPARE(QColor(image.pixel(10, 20)), left);
        QCOMPARE(QColor(image.pixel(390, 20)), right);
        if (left == right)
            QVERIFY(onlyColour(image, left));
    }

    // The view keeps what it drew for the next repaint: a change after a first drawing looks as if the
    // view had been made in the new state.
    void aChangeAfterDrawingIsDrawn_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("other values")
            << Change([](WaveformView &view) { view.setPeaks(QList<float>(400, 0.2f)); });
        QTest::newRow("other played colour")
            << Change([](WaveformView &view) { view.setPlayedColor(Qt::green); });
        QTest::newRow("other unplayed colour")
            << Change([](WaveformView &view) { view.setUnplayedColor(Qt::yellow); });
        QTest::newRow("other size") << Change([](WaveformView &view) { view.resize(300, 24); });
        QTest::newRow("other progress") << Change([](WaveformView &view) { view.setProgress(0.8); });
    }
    void aChangeAfterDrawingIsDrawn()
    {
        QFETCH(Change, change);
        const auto made = [] {
            auto view = std::make_unique<WaveformView>();
            view->resize(400, 40);
            view->setPeaks(twoLevels());
            view->setProgress(0.3);
            view->setPlayedColor(kPlayed);
            view->setUnplayedColor(kUnplayed);
            return view;
        };
        auto drawn = made();
        draw(*drawn);
        change(*drawn);
        auto fresh = made();
        change(*fresh);
        QCOMPARE(draw(*drawn), draw(*fresh));
    }

    // While playing the position moves by a pixel or so each second: only the columns it moved across are
    // repainted, and the window then shows what a view drawn at the new position shows.
    void aNewPositionRepaintsOnlyWhatItMovedAcross_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("one second on") << 0.3 << 0.3025;
        QTest::newRow("within one column") << 0.5001 << 0.5002;
        QTest::newRow("a seek back") << 0.8 << 0.2;
        QTest::newRow("to the end") << 0.99 << 1.0;
    }
    void aNewPositionRepaintsOnlyWhatItMovedAcross()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        ShownView shown(from);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        PaintedRects painted;
        shown.view->installEventFilter(&painted);
        shown.view->setProgress(to);
        QTRY_VERIFY(!painted.rects.isEmpty());
        const int left = int(std::floor(400 * std::min(from, to))) - 1;
        const int right = int(std::ceil(400 * std::max(from, to))) + 1;
        for (const QRect &rect : std::as_const(painted.rects))
            QVERIFY2(rect.left() >= left && rect.right() <= right,
                     qPrintable(QStringLiteral("%1..%2").arg(rect.left()).arg(rect.right())));

        ShownView fresh(to);
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.window));
        QCOMPARE(shown.onScreen(), fresh.onScreen());
    }
};

QUENLARK_TEST_MAIN(WaveformViewTest)
#include "tst_waveformview.moc"
