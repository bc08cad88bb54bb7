/*
 * Tests that band-wise painting with BandedFill gives exactly the same pixels as one fill of the
 * same shape, and that widgets built on it look like their plain versions. painted renders one
 * drawing onto a fixed backdrop at a given device pixel ratio and optional clip, so two drawings
 * can be compared image for image. The data-driven test crosses five shapes with three ratios and
 * three clips. The scroll bar test drives a plain QScrollBar and a BandedScrollBar through the
 * same presses and value changes and compares their grabs. One test paints while the global thread
 * pool is held busy.
 */
#include "support/BusyGlobalPool.h"
#include "support/TestEnvironment.h"
#include "ui/kit/BandedFill.h"
#include "ui/kit/BandedScrollBar.h"
#include "ui/kit/MaterialBackground.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <functional>

// QFETCH needs the drawing type registered with the meta-type system before it can be stored in a
// data column.
Q_DECLARE_METATYPE(std::function<void(QPainter &)>)

namespace {

using Drawing = std::function<void(QPainter &)>;

// An opaque backdrop under a semi-transparent veil means any blending or overlap error between
// bands changes the compared pixels.
const QColor kBackdrop(40, 60, 90);
const QColor kVeil(250, 250, 250, 180);

QImage painted(const QSize &size, qreal ratio, const QRegion &clip, const Drawing &draw)
{
    // The buffer is sized in device pixels while the painter works in logical ones. At 1.25, a
    // 360x320 canvas becomes 450x400 pixels and shape edges fall between pixels.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(kBackdrop);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty region means no clip here.
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    draw(painter);
    return image;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

class BandedFillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bandsPaintTheSamePixelsAsOneFill_data()
    {
        QTest::addColumn<Drawing>("single");
        QTest::addColumn<Drawing>("banded");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRegion>("clip");

        const QRectF card(0, 0, 338, 274);
        // The fractional origin and size put the shape's edges off whole pixel rows and columns.
        const QRectF offPixels(10.5, 3.25, 200.3, 251.6);
        const QRectF bar(40, 20, 24, 80);
        const QRectF circle(100, 100, 36, 36);
        // A radius of 60 on a 120-wide rect turns the top and bottom into half-circles, which
        // exercises fillPath on curves.
        const QRectF tall(0, 0, 120, 300);
        const struct {
            const char *name;
            Drawing single;
            Drawing banded;
        } drawings[] = {
            {"card", [=](QPainter &p) { p.fillPath(roundedRect(card, 12), kVeil); },
             [=](QPainter &p) { BandedFill::fillRoundedRect(p, card, 12, kVeil); }},
            {"off whole pixels", [=](QPainter &p) { p.fillPath(roundedRect(offPixels, 12), kVeil); },
             [=](QPainter &p) { BandedFill::fillRoundedRect(p, offPixels, 12, kVeil); }},
            {"short bar", [=](QPainter &p) { p.fillPath(roundedRect(bar, 3), kVeil); },
             [=](QPainter &p) { BandedFill::fillRoundedRect(p, bar, 3, kVeil); }},
            {"circle",
             [=](QPainter &p) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(kVeil);
                 p.drawEllipse(circle);
             },
             [=](QPainter &p) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(kVeil);
                 BandedFill::inBands(p, circle, BandedFill::kEdgeRows, [&] { p.drawEllipse(circle); });
             }},
            {"path", [=](QPainter &p) { p.fillPath(roundedRect(tall, 60), kVeil); },
             [=](QPainter &p) { BandedFill::fillPath(p, roundedRect(tall, 60), kVeil); }},
        };
        for (const auto &drawing : drawings) {
            // Each shape runs at ratios 1, 2 and 1.25, with no clip, a rectangle clip, and a clip
            // with two holes. That gives 45 rows.
            for (const qreal ratio : {1.0, 2.0, 1.25}) {
                QTest::addRow("%s at %g", drawing.name, ratio)
                    << drawing.single << drawing.banded << ratio << QRegion();
                QTest::addRow("%s at %g, clipped", drawing.name, ratio)
                    << drawing.single << drawing.banded << ratio << QRegion(5, 33, 150, 101);
                QTest::addRow("%s at %g, clipped to pieces", drawing.name, ratio)
                    << drawing.single << drawing.banded << ratio
                    << QRegion(0, 0, 360, 320)
                           .subtracted(QRegion(20, 0, 8, 320))
                           .subtracted(QRegion(60, 40, 30, 200));
            }
        }
    }
    void bandsPaintTheSamePixelsAsOneFill()
    {
        QFETCH(Drawing, single);
        QFETCH(Drawing, banded);
        QFETCH(qreal, ratio);
        QFETCH(QRegion, clip);
        const QSize size(360, 320);
        const QImage expected = painted(size, ratio, clip, single);
        const QImage image = painted(size, ratio, clip, banded);
        // Guards against both drawings painting nothing, which would let the equality below pass
        // trivially.
        QVERIFY(image != painted(size, ratio, clip, [](QPainter &) {})); // something was drawn
        // QImage equality is exact per pixel, so any seam or double blend between bands fails the
        // test.
        QCOMPARE(image, expected);
    }

    void materialRectangleIsTheTwoFills()
    {
        const QRectF rect(0, 0, 300, 310);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(236, 236, 236));
        palette.setColor(QPalette::WindowText, Qt::black);
        const QImage image =
            painted({320, 320}, 1, {}, [&](QPainter &p) { MaterialBackground::paint(p, rect, palette); });
        // MaterialBackground::paint must match these two fills in this order, since swapping the
        // semi-transparent fills changes the blend.
        const QImage expected = painted({320, 320}, 1, {}, [&](QPainter &p) {
            QColor veil = palette.color(QPalette::Window);
            veil.setAlphaF(0.72f);
            QColor tint = palette.color(QPalette::WindowText);
            tint.setAlphaF(0.03f);
            p.fillRect(rect, veil);
            p.fillRect(rect, tint);
        });
        QCOMPARE(image, expected);
    }

    // The point of the bands: a tall card and a page-high scroll bar are painted without the global pool.
    void tallFillsDoNotWaitForTheGlobalPool()
    {
        BandedScrollBar bar(Qt::Vertical);
        bar.setRange(0, 3000);
        bar.setPageStep(900);
        bar.resize(bar.sizeHint().width(), 900);

        // The global pool stays busy for as long as this object lives, so both paints below happen
        // while it is occupied.
        test::BusyGlobalPool pool;
        const QImage card = painted({360, 600}, 1, {}, [](QPainter &p) {
            BandedFill::fillRoundedRect(p, QRectF(0, 0, 338, 580), 12, kVeil);
        });
        const QImage look = bar.grab().toImage();
        // This check on release() is the test's way of asserting that neither paint used the pool.
        QVERIFY(!pool.release());
        // y 570 lies inside the 580-high card near its bottom. If the card stopped before its last
        // band, that pixel would show the backdrop instead of matching the top.
        QCOMPARE(card.pixelColor(170, 570), card.pixelColor(170, 10)); // filled down to the last band
        QVERIFY(!look.isNull());
    }

    void scrollBarLooksLikeThePlainOne_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("resting") << "resting";
        QTest::newRow("slider pressed") << "slider";
        QTest::newRow("page below pressed") << "page";
        QTest::newRow("pressed, then left") << "left";
        QTest::newRow("moved after a paint") << "moved";
        QTest::newRow("moved to the end after a paint") << "end";
    }
    void scrollBarLooksLikeThePlainOne()
    {
        QFETCH(QString, state);
        QScrollBar plain(Qt::Vertical);
        BandedScrollBar banded(Qt::Vertical);
        for (QScrollBar *bar : std::initializer_list<QScrollBar *>{&plain, &banded}) {
            bar->setRange(0, 3000);
            bar->setPageStep(900);
            bar->setValue(400);
            bar->resize(bar->sizeHint().width(), 900);
            // These points are meant to hit the slider and the page area below it, matching the
            // row names.
            const QPoint slider(bar->width() / 2, 150);
            const QPoint page(bar->width() / 2, 700);
            if (state == QLatin1String("slider")) {
                QTest::mousePress(bar, Qt::LeftButton, {}, slider);
            } else if (state == QLatin1String("page")) {
                QTest::mousePress(bar, Qt::LeftButton, {}, page);
            } else if (state == QLatin1String("left")) {
                QTest::mousePress(bar, Qt::LeftButton, {}, page);
                // Presses on the page area, then drags to near the bottom edge while the button is
                // held.
                QTest::mouseMove(bar, QPoint(bar->width() / 2, 880));
            } else if (state == QLatin1String("moved") || state == QLatin1String("end")) {
                // What was drawn at the old place must not show at the new one.
                bar->grab();
                // 1800 moves inside the range, and maximum() is the 3000 set above, which covers
                // the bottom end.
                bar->setValue(state == QLatin1String("end") ? bar->maximum() : 1800);
            }
        }
        // Values are compared first, so a difference in behaviour isn't mistaken for a difference
        // in painting.
        QCOMPARE(banded.value(), plain.value());
        QCOMPARE(banded.grab().toImage(), plain.grab().toImage());
    }
};

QUENLARK_TEST_MAIN(BandedFillTest)
#include "tst_bandedfill.moc"
