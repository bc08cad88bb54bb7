/*
 * Checks ArtworkThumbnail, a widget that decodes an image file and sizes itself to it. Each test
 * writes an image into a temporary directory, builds a thumbnail on its path, shows it and waits
 * for loadFinished before reading hasImage and sizeHint. Before decoding, and for files that are
 * no image, the hint stays kPlaceholderWidth by kHeight; after decoding, the width follows the
 * image's aspect ratio at kHeight. A click on a loaded thumbnail opens a popover holding the file
 * name and a larger copy.
 */
#include "support/TestEnvironment.h"
#include "ui/albums/ArtworkThumbnail.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestArtworkThumbnail : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole test object; files written by one test stay there for later
    // ones, so each test uses its own names.
    QTemporaryDir m_dir;

    QString writeImage(const QString &name, QSize size)
    {
        // QImage::save picks the format from the suffix, so the .jpg row gets a JPEG and the
        // others PNG.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path;
    }

    // A thumbnail of the path, shown, once its decoding has ended.
    static bool showLoaded(ArtworkThumbnail &thumbnail)
    {
        // The spy is made before show() so a loadFinished emitted while showing is not missed; the
        // wait gives up after 10 s.
        QSignalSpy finished(&thumbnail, &ArtworkThumbnail::loadFinished);
        thumbnail.show();
        return QTest::qWaitForWindowExposed(&thumbnail) &&
               QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000);
    }

private Q_SLOTS:
    void showsTheImageAtItsHeightWithItsAspectRatio_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("width");
        // The expected width is the image width scaled to kHeight: 600 x 600 gives 160, 1600 x 400
        // gives 1600 * 160 / 400 = 640, and 40 x 80 is scaled up to 80.
        QTest::newRow("square front") << QStringLiteral("front.png") << QSize(600, 600) << 160;
        QTest::newRow("wide booklet") << QStringLiteral("booklet.jpg") << QSize(1600, 400) << 640;
        QTest::newRow("small scan") << QStringLiteral("disc.png") << QSize(40, 80) << 80;
    }

    void showsTheImageAtItsHeightWithItsAspectRatio()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(int, width);
        ArtworkThumbnail thumbnail(writeImage(name, size));
        // Before the thumbnail is shown nothing is decoded, and the hint is the placeholder's.
        QVERIFY(!thumbnail.hasImage());
        QCOMPARE(thumbnail.sizeHint(), QSize(ArtworkThumbnail::kPlaceholderWidth, ArtworkThumbnail::kHeight));
        QVERIFY(showLoaded(thumbnail));
        QVERIFY(thumbnail.hasImage());
        QCOMPARE(thumbnail.sizeHint(), QSize(width, ArtworkThumbnail::kHeight));
    }

    void aLinkShowsItsTarget()
    {
        const QString target = writeImage(QStringLiteral("target.png"), QSize(300, 150));
        const QString link = m_dir.filePath(QStringLiteral("cover link.png"));
        // A symbolic link with a space in its name; the 300 x 150 target gives 300 * 160 / 150 =
        // 320.
        QVERIFY(QFile::link(target, link));
        ArtworkThumbnail thumbnail(link);
        QVERIFY(showLoaded(thumbnail));
        QCOMPARE(thumbnail.sizeHint(), QSize(320, ArtworkThumbnail::kHeight));
    }

    void aFileThatIsNoImageKeepsThePlaceholderAndIgnoresClicks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << QStringLiteral("notes.jpg");
        // No file is written for this row, so the path does not exist.
        QTest::newRow("missing") << QStringLiteral("nowhere.png");
    }

    void aFileThatIsNoImageKeepsThePlaceholderAndIgnoresClicks()
    {
        QFETCH(QString, name);
        // Only the text row gets a file: a .jpg suffix over bytes that are no image.
        if (name == QLatin1String("notes.jpg")) {
            QFile text(m_dir.filePath(name));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture");
        }
        ArtworkThumbnail thumbnail(m_dir.filePath(name));
        QVERIFY(showLoaded(thumbnail));
        QVERIFY(!thumbnail.hasImage());
        // A click on the placeholder opens nothing.
        QTest::mouseClick(&thumbnail, Qt::LeftButton, {}, QPoint(60, 80));
        QVERIFY(!thumbnail.showFull());
        QCOMPARE(thumbnail.sizeHint(), QSize(ArtworkThumbnail::kPlaceholderWidth, ArtworkThumbnail::kHeight));
    }

    void aClickShowsTheImageLargeWithTheFileNameOnly()
    {
        ArtworkThumbnail thumbnail(writeImage(QStringLiteral("Back Cover.png"), QSize(2400, 800)));
        QVERIFY(showLoaded(thumbnail));
        QTest::mouseClick(&thumbnail, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(thumbnail.showFull());
        QWidget *popover = nullptr;
        // The popover is found as a visible top-level widget holding a fileName label.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->findChild<QLabel *>(QStringLiteral("fileName")))
                popover = top;
        }
        QVERIFY(popover);
        auto *name = popover->findChild<QLabel *>(QStringLiteral("fileName"));
        // Only the file's own name is shown, without its directory.
        QCOMPARE(name->text(), QStringLiteral("Back Cover.png"));
        auto *picture = popover->findChild<QLabel *>(QStringLiteral("fullImage"));
        // The 2400 x 800 image is shown at 600 x 200 device-independent pixels, keeping its 3 : 1
        // ratio.
        QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), QSize(600, 200));
        thumbnail.setShowFull(false);
        // Closing the popover is waited for rather than expected at once.
        QTRY_VERIFY(!thumbnail.showFull());
    }
};

QUENLARK_TEST_MAIN(TestArtworkThumbnail)
#include "tst_artworkthumbnail.moc"
