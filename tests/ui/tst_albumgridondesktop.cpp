// ctest-desktop
// ctest-desktop-scale: 2
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "ui/albums/AlbumCell.h"
#include "ui/albums/AlbumGridView.h"

#include <QScreen>
#include <QStackedWidget>

// The album grid on a real desktop, at each scale it runs under: a grid shown where another page was
// drawn before covers every pixel of its tiles, so nothing of the page before shows through them.
class AlbumGridOnDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tilesCoverWhatWasDrawnBefore()
    {
        QList<Album> albums;
        for (int n = 0; n < 8; ++n)
            albums.append(test::AlbumBuilder(QStringLiteral("Nowhere/Album %1").arg(n))
                              .title(QStringLiteral("Album %1").arg(n))
                              .artist(QStringLiteral("Artist")));
        QStackedWidget window;
        auto *before = new QWidget;
        before->setAutoFillBackground(true);
        QPalette red = before->palette();
        red.setColor(QPalette::Window, Qt::red);
        before->setPalette(red);
        window.addWidget(before);
        auto *grid = new AlbumGridView(albums, {}, {}, std::nullopt);
        window.addWidget(grid);
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shows = [&window](const QColor &colour, const QPoint &at) {
            const QImage image = window.screen()->grabWindow(window.winId()).toImage();
            const qreal ratio = image.devicePixelRatio();
            return QColor(image.pixel((QPointF(at) * ratio).toPoint())) == colour;
        };
        QTRY_VERIFY(shows(Qt::red, QPoint(100, 100)));

        window.setCurrentWidget(grid);
        QTRY_VERIFY(grid->isVisible());
        const QRect slot = grid->visualRect(grid->model()->index(0, 0));
        // A point of the first tile's cover square, away from the placeholder's symbol in its middle.
        const QPoint inCover = grid->viewport()->mapTo(&window, slot.topLeft() + QPoint(20, 20));
        QTRY_VERIFY(!shows(Qt::red, grid->viewport()->mapTo(&window, QPoint(2, 2))));
        QVERIFY2(!shows(Qt::red, inCover), "the page before shows through a tile");
    }
};

QUENLARK_TEST_MAIN(AlbumGridOnDesktopTest)
#include "tst_albumgridondesktop.moc"
