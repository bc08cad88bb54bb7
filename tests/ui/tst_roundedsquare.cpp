#include "support/BusyGlobalPool.h"
#include "support/TestEnvironment.h"
#include "ui/kit/RoundedSquare.h"

#include <QFuture>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// A picture of `size` in vertical stripes of the given colours, of equal width.
QImage stripes(const QSize &size, const QList<QColor> &colours, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    QPainter painter(&image);
    const qreal width = qreal(size.width()) / qreal(colours.size());
    for (qsizetype n = 0; n < colours.size(); ++n)
        painter.fillRect(QRectF(qreal(n) * width, 0, width, size.height()), colours[n]);
    return image;
}

// A picture whose pixels alternate between black and white, as on a chessboard.
QImage chessboard(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return image;
}

} // namespace

class TestRoundedSquare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The picture covers the square; what overflows is cut off evenly on both sides.
    void thePictureCoversTheSquareCutEvenly_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("wide, shrunk") << stripes({600, 200}, {Qt::red, Qt::darkGreen, Qt::blue});
        QTest::newRow("tall, shrunk")
            << stripes({600, 200}, {Qt::red, Qt::darkGreen, Qt::blue}).transformed(QTransform().rotate(90));
        QTest::newRow("wide, enlarged")
            << stripes({50, 10}, {Qt::red, Qt::darkGreen, Qt::darkGreen, Qt::darkGreen, Qt::blue});
        QTest::newRow("straight alpha")
            << stripes({300, 100}, {Qt::red, Qt::darkGreen, Qt::blue}, QImage::Format_ARGB32);
    }

    void thePictureCoversTheSquareCutEvenly()
    {
        QFETCH(QImage, picture);
        const QImage square = RoundedSquare::cut(picture, 100, 10);
        QCOMPARE(square.size(), QSize(100, 100));
        QCOMPARE(square.format(), QImage::Format_ARGB32_Premultiplied);
        for (const QPoint &inside :
             {QPoint(50, 50), QPoint(2, 50), QPoint(97, 50), QPoint(50, 0), QPoint(50, 99)})
            QCOMPARE(square.pixelColor(inside), QColor(Qt::darkGreen));
    }

    // Shrinking averages the pixels that each one covers, rather than picking one of them.
    void shrinkingAveragesThePixels()
    {
        const QImage square = RoundedSquare::cut(chessboard(200), 50, 0);
        for (const QPoint &pixel : {QPoint(0, 0), QPoint(25, 13), QPoint(49, 49)}) {
            const QColor colour = square.pixelColor(pixel);
            QVERIFY2(std::abs(colour.red() - 128) <= 1 && colour.red() == colour.blue(),
                     qPrintable(colour.name()));
        }
    }

    // Enlarging blends neighbouring pixels: a black and a white pixel become a ramp.
    void enlargingBlendsNeighbours()
    {
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(0, 0, 0));
        picture.setPixel(0, 1, qRgb(0, 0, 0));
        picture.setPixel(1, 0, qRgb(255, 255, 255));
        picture.setPixel(1, 1, qRgb(255, 255, 255));
        const QImage square = RoundedSquare::cut(picture, 8, 0);
        QCOMPARE(square.pixelColor(0, 4), QColor(Qt::black));
        QCOMPARE(square.pixelColor(7, 4), QColor(Qt::white));
        for (int x = 1; x < 8; ++x)
            QVERIFY(qRed(square.pixel(x, 4)) >= qRed(square.pixel(x - 1, 4)));
        QVERIFY(qRed(square.pixel(3, 4)) > 0 && qRed(square.pixel(4, 4)) < 255);
    }

    // The corners outside the rounding are transparent, the edge of the rounding is smooth, and all four
    // corners are alike; a radius of half the side makes a circle.
    void theCornersAreRounded_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("tile") << 200 << 8.0;
        QTest::newRow("doubled tile") << 400 << 16.0;
        QTest::newRow("circle") << 64 << 32.0;
    }

    void theCornersAreRounded()
    {
        QFETCH(int, side);
        QFETCH(qreal, radius);
        const QImage square = RoundedSquare::cut(stripes({side, side}, {Qt::darkRed}), side, radius);
        const int last = side - 1;
        QCOMPARE(qAlpha(square.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(square.pixel(side / 2, side / 2)), 255);
        QCOMPARE(qAlpha(square.pixel(0, side / 2)), 255);
        // Pixels the rounding's edge crosses are partly covered, with their colour premultiplied.
        bool partial = false;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb pixel = square.pixel(x, y);
                partial = partial || (qAlpha(pixel) > 0 && qAlpha(pixel) < 255);
                QVERIFY(qRed(pixel) <= qAlpha(pixel));
                QCOMPARE(pixel, square.pixel(last - x, y));
                QCOMPARE(pixel, square.pixel(x, last - y));
            }
        }
        QVERIFY(partial);
        if (radius * 2 >= side)
            QCOMPARE(qAlpha(square.pixel(side / 2, 0)), 255);
    }

    void aNullPictureGivesANullSquare()
    {
        QVERIFY(RoundedSquare::cut(QImage(), 100, 8).isNull());
        QVERIFY(RoundedSquare::cut(chessboard(10), 0, 8).isNull());
    }

    // The work stays on the calling thread: a large picture is cut while every thread of Qt's global
    // pool, which the window's painting relies on, is busy.
    void aLargePictureIsCutWhileTheGlobalPoolIsBusy()
    {
        QThreadPool own; // outlives the blockers, so that a cut waiting for the pool is freed first
        const test::BusyGlobalPool busy;

        const QImage picture =
            stripes({1600, 1200}, {Qt::red, Qt::darkGreen, Qt::blue}, QImage::Format_ARGB32);
        QFuture<QImage> cut =
            QtConcurrent::run(&own, [picture] { return RoundedSquare::cut(picture, 400, 16); });
        QTRY_VERIFY_WITH_TIMEOUT(cut.isFinished(), 20000);
        QCOMPARE(cut.result().pixelColor(200, 200), QColor(Qt::darkGreen));
    }
};

QUENLARK_TEST_MAIN(TestRoundedSquare)
#include "tst_roundedsquare.moc"
