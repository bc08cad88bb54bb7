/*
 * Tests several parts of cover handling. It checks how an album's cover is chosen from its folder
 * tree, how found covers and misses are remembered in CoverCache, how coverImageAsync falls back
 * to a web look-up, and how CoverCache keeps covers within a byte budget. ArtTree writes each
 * picture with its own width, so a returned image is named by matching its width back to the file
 * that was written. Tests that go through Album set the music library path first, since albums are
 * built from folders given relative to it. FakeWebCovers answers web look-ups by album title and
 * counts them.
 */
#include "core/Album.h"
#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {

// The web's covers by album title, each an image whose width tells it apart; counts the look-ups.
class FakeWebCovers {
public:
    explicit FakeWebCovers(const QHash<QString, int> &widthByTitle) : m_widthByTitle(widthByTitle) {}
    // Each call of the installed look-up adds one, whether or not it finds a cover.
    int lookups = 0;

    Album::WebCoverLookup lookup()
    {
        // The closure keeps this, so every call must come while the FakeWebCovers is alive.
        // cleanup clears the look-up after each test so that no later call reaches a destroyed
        // one.
        return [this](Album album, RequestOrigin) -> QCoro::Task<std::optional<QImage>> {
            ++lookups;
            // An unknown title gives width 0 from QHash::value, which is read as no cover.
            const int width = m_widthByTitle.value(album.title);
            if (width == 0)
                co_return std::nullopt;
            QImage image(width, 8, QImage::Format_RGB32);
            image.fill(Qt::darkRed);
            co_return image;
        };
    }

private:
    QHash<QString, int> m_widthByTitle;
};

struct WebFallbackRow {
    QStringList files;
    bool lookupInstalled = true;
    QString title;
    int expectedWidth = 0; // 0: no cover
    // How many times the web is asked; 0 when the folder's own cover suffices or no look-up is
    // installed.
    int expectedLookups = 0;
};

// A folder tree of pictures. Each picture is a valid image whose width tells it apart from the others;
// names listed in `broken` hold bytes that do not decode.
class ArtTree {
public:
    explicit ArtTree(const QStringList &files, const QStringList &broken = {})
    {
        // Widths start at 24 and grow by 4 for every entry, folders and broken files included, so
        // a file's width depends on its place in the list. The web test's first row expects 24 for
        // its only file.
        int width = 20;
        for (const QString &file : files)
            write(file, broken.contains(file) ? QByteArray("not an image") : QByteArray(), width += 4);
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Which of the tree's pictures an image is (by its width); empty for none.
    QString nameOf(const std::optional<QImage> &image) const
    {
        // No image gives the empty name that the data rows use for no cover.
        if (!image)
            return {};
        return m_byWidth.value(image->width(), QStringLiteral("<unknown image>"));
    }

private:
    void write(const QString &relative, const QByteArray &bytes, int width)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        if (relative.endsWith(u'/'))
            return; // a folder only
        // Broken files are written as given and never recorded by width.
        if (!bytes.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            return;
        }
        QImage image(width, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString suffix = QFileInfo(file).suffix().toLower();
        // The format follows the suffix, so a .jpg file really holds JPEG data. JPEG may alter
        // colours but keeps the width that names the file.
        const char *format = suffix == u"jpg" || suffix == u"jpeg" ? "JPEG"
                             : suffix == u"bmp"                    ? "BMP"
                                                                   : "PNG";
        QVERIFY2(image.save(file, format), qPrintable(file));
        // Recorded only after a successful save.
        m_byWidth.insert(width, relative);
    }

    QTemporaryDir m_dir;
    QHash<int, QString> m_byWidth;
};

Album albumIn(const QString &folder)
{
    return test::AlbumBuilder(folder);
}

QStringList relativeTo(const QString &root, const QStringList &paths)
{
    QStringList result;
    // Paths are taken relative to the canonical root, so paths returned in resolved form come out
    // as names like A/cover.jpg.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    for (const QString &path : paths)
        result << QDir(canonicalRoot).relativeFilePath(path);
    return result;
}

} // namespace

// Lets WebFallbackRow serve as a column type in QTest data.
Q_DECLARE_METATYPE(WebFallbackRow)

class AlbumCoversTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findCover_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("broken");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        QTest::newRow("named file before any listing")
            << QStringList{"A/Back.jpg", "A/Folder.jpg"} << none << "A"
            << "A/Folder.jpg";
        // cover.png wins over front.jpg: the base name is ranked before the extension.
        QTest::newRow("base name order beats extension order")
            << QStringList{"A/front.jpg", "A/cover.png"} << none << "A"
            << "A/cover.png";
        QTest::newRow("capitalised long base name")
            << QStringList{"A/aaa.png", "A/Cover_for_foobar.png"} << none << "A"
            << "A/Cover_for_foobar.png";
        QTest::newRow("named file that does not decode is passed over")
            << QStringList{"A/cover.jpg", "A/front.png"} << QStringList{"A/cover.jpg"} << "A"
            << "A/front.png";
        QTest::newRow("any image: the first by name")
            << QStringList{"A/scan01.jpg", "A/booklet.png", "A/notes.txt"} << none << "A"
            << "A/booklet.png";
        QTest::newRow("any image: upper-case extension") << QStringList{"A/SCAN.JPG"} << none << "A"
                                                         << "A/SCAN.JPG";
        // a.jpg is the first image by name, and since it does not decode the result is no cover,
        // although b.jpg would decode. A named file that fails is passed over instead, as in the
        // row above.
        QTest::newRow("any image that does not decode ends the search")
            << QStringList{"A/a.jpg", "A/b.jpg"} << QStringList{"A/a.jpg"} << "A"
            << "";
        QTest::newRow("art folder: matched by base name, any case")
            << QStringList{"A/Artwork/back.jpg", "A/Artwork/Front.JPG"} << none << "A"
            << "A/Artwork/Front.JPG";
        QTest::newRow("art folder: first folder with images decides")
            << QStringList{"A/Covers/cover.jpg", "A/Scans/a.jpg"} << none << "A"
            << "A/Scans/a.jpg";
        QTest::newRow("art folder: no cover name takes the first")
            << QStringList{"A/scans/inlay.png", "A/scans/disc.png"} << none << "A"
            << "A/scans/disc.png";
        // Folders named as a disc, a side or Surround take their parent's cover when they hold no
        // image of their own.
        QTest::newRow("CD1 takes the album's cover")
            << QStringList{"A/CD1/", "A/cover.jpg"} << none << "A/CD1"
            << "A/cover.jpg";
        QTest::newRow("Disk 2 takes the album's cover")
            << QStringList{"A/Disk 2/", "A/cover.jpg"} << none << "A/Disk 2"
            << "A/cover.jpg";
        QTest::newRow("Side B takes the album's cover")
            << QStringList{"A/Side B/", "A/cover.jpg"} << none << "A/Side B"
            << "A/cover.jpg";
        QTest::newRow("Surround takes the album's cover")
            << QStringList{"A/Surround/", "A/cover.jpg"} << none << "A/Surround"
            << "A/cover.jpg";
        QTest::newRow("disc folder: parent's images chosen by base name")
            << QStringList{"A/CD 2/", "A/back.jpg", "A/front.jpg"} << none << "A/CD 2"
            << "A/front.jpg";
        // In the parent's art folder, back.jpg is returned although cover.jpg is there. An art
        // folder of the searched folder itself is matched by base name instead.
        QTest::newRow("disc folder: parent's art folder gives its first image")
            << QStringList{"A/Disc 1/", "A/Artwork/back.jpg", "A/Artwork/cover.jpg"} << none << "A/Disc 1"
            << "A/Artwork/back.jpg";
        QTest::newRow("disc folder's own image wins")
            << QStringList{"A/CD1/label.png", "A/cover.jpg"} << none << "A/CD1"
            << "A/CD1/label.png";
        QTest::newRow("disc in disc climbs two levels")
            << QStringList{"A/Disc 1/Side A/", "A/cover.jpg"} << none << "A/Disc 1/Side A"
            << "A/cover.jpg";
        // CD1 climbs to Bonus, which names no disc, so the search never reaches A.
        QTest::newRow("climbing stops at a folder that names no disc")
            << QStringList{"A/Bonus/CD1/", "A/cover.jpg"} << none << "A/Bonus/CD1"
            << "";
        QTest::newRow("Bonus folder is no disc folder")
            << QStringList{"A/Bonus/", "A/cover.jpg"} << none << "A/Bonus"
            << "";
        QTest::newRow("no images at all") << QStringList{"A/readme.txt"} << none << "A"
                                          << "";
        QTest::newRow("missing folder") << QStringList{} << none << "Nowhere"
                                        << "";
    }

    void findCover()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, broken);
        QFETCH(QString, searched);
        QFETCH(QString, expected);
        const ArtTree tree(files, broken);
        // Each row writes its tree afresh in a new temporary folder.
        QCOMPARE(tree.nameOf(Album::findCover(tree.path(searched))), expected);
    }

    void findCoverFollowsALinkedFolder()
    {
        // A disc folder reached through a link climbs in the folder the link points to.
        const ArtTree tree({"Real/CD1/", "Real/cover.jpg", "Links/"});
        // Climbing from the link goes to Real, the target's parent, not to Links.
        QVERIFY(QFile::link(tree.path("Real/CD1"), tree.path("Links/CD1")));
        QCOMPARE(tree.nameOf(Album::findCover(tree.path("Links/CD1"))), QStringLiteral("Real/cover.jpg"));
    }

    void allArtworkOfADiscFolderAddsTheParent()
    {
        const ArtTree tree({"A/Disc 1/b.png", "A/Disc 1/a.png", "A/Disc 1/Scans/s.png", "A/cover.jpg",
                            "A/Artwork/back.jpg", "A/Covers/front.jpg", "A/notes.txt"});
        // Expected order: the disc folder's own images by name, then its subfolders, then the
        // parent's images and the parent's folders. notes.txt is left out.
        AppSettings::shared()->setMusicLibraryPath(tree.root());
        QCOMPARE(relativeTo(tree.root(), albumIn(QStringLiteral("A/Disc 1")).allArtwork()),
                 (QStringList{"A/Disc 1/a.png", "A/Disc 1/b.png", "A/Disc 1/Scans/s.png", "A/cover.jpg",
                              "A/Artwork/back.jpg", "A/Covers/front.jpg"}));
    }

    void allArtworkOfASideFolderStaysInIt()
    {
        // In findCover a side folder takes its parent's cover, yet its artwork list keeps to the
        // folder itself.
        const ArtTree tree({"A/Side A/x.png", "A/Side A/art/y.png", "A/cover.jpg"});
        AppSettings::shared()->setMusicLibraryPath(tree.root());
        QCOMPARE(relativeTo(tree.root(), albumIn(QStringLiteral("A/Side A")).allArtwork()),
                 (QStringList{"A/Side A/x.png", "A/Side A/art/y.png"}));
    }

    void coverImageKeepsWhatItFound()
    {
        const ArtTree tree({"Kept/cover.png"});
        AppSettings::shared()->setMusicLibraryPath(tree.root());
        const Album album = albumIn(QStringLiteral("Kept"));

        // The first call searches and stores what it found. In the Entry, the outer level says the
        // folder is known and the inner one whether a cover was found.
        QCOMPARE(tree.nameOf(album.coverImage()), QStringLiteral("Kept/cover.png"));
        QVERIFY(CoverCache::shared().get(album.folder).value_or(std::nullopt).has_value());

        // Found once, the cover no longer depends on the folder…
        QVERIFY(QFile::remove(tree.path("Kept/cover.png")));
        QCOMPARE(tree.nameOf(album.coverImage()), QStringLiteral("Kept/cover.png"));
        // …until a retry forgets it.
        CoverCache::shared().remove(album.folder);
        // With the entry gone and the file deleted, the new search finds nothing.
        QVERIFY(!album.coverImage());
        QVERIFY(!CoverCache::shared().get(album.folder)); // a miss on disk is not remembered
    }

    void coverImageOfAFolderKnownMissingSearchesNothing()
    {
        const ArtTree tree({"Missing/cover.png"});
        AppSettings::shared()->setMusicLibraryPath(tree.root());
        // A mark of no cover makes coverImage answer without searching, even though the folder
        // holds cover.png.
        CoverCache::shared().set(QStringLiteral("Missing"), std::nullopt);
        QVERIFY(!albumIn(QStringLiteral("Missing")).coverImage());
        CoverCache::shared().remove(QStringLiteral("Missing"));
        QCOMPARE(tree.nameOf(albumIn(QStringLiteral("Missing")).coverImage()),
                 QStringLiteral("Missing/cover.png"));
    }

    void cleanup() { Album::setWebCoverLookup({}); }

    void coverImageAsyncFallsBackToTheWeb_data()
    {
        QTest::addColumn<WebFallbackRow>("row");
        QTest::newRow("folder's own cover asks no web")
            << WebFallbackRow{{"A/cover.png"}, true, "Online", 24, 0};
        QTest::newRow("web cover") << WebFallbackRow{{"A/"}, true, "Online", 41, 1};
        QTest::newRow("web has none") << WebFallbackRow{{"A/"}, true, "Nowhere", 0, 1};
        QTest::newRow("no web look-up finds nothing") << WebFallbackRow{{"A/"}, false, "Online", 0, 0};
    }
    void coverImageAsyncFallsBackToTheWeb()
    {
        QFETCH(WebFallbackRow, row);
        const ArtTree tree(row.files);
        AppSettings::shared()->setMusicLibraryPath(tree.root());
        // The cache is shared, so an entry for A left by an earlier row would answer before the
        // folder or the web is asked.
        CoverCache::shared().remove(QStringLiteral("A"));
        // Only "Online" has a web cover. Its width of 41 can't match any ArtTree width, which are
        // all 24 plus a multiple of 4.
        FakeWebCovers web({{QStringLiteral("Online"), 41}});
        if (row.lookupInstalled)
            Album::setWebCoverLookup(web.lookup());
        Album album = albumIn(QStringLiteral("A"));
        album.title = row.title;

        const std::optional<QImage> cover = QCoro::waitFor(album.coverImageAsync());
        QCOMPARE(cover ? cover->width() : 0, row.expectedWidth);
        QCOMPARE(web.lookups, row.expectedLookups);
        // What was found, in the folder or on the web, and the web's miss are all remembered.
        const CoverCache::Entry known = CoverCache::shared().get(album.folder);
        QVERIFY(known);
        QCOMPARE(*known ? (*known)->width() : 0, row.expectedWidth);
    }

    void folderKnownMissingAsksTheWebAgain()
    {
        const ArtTree tree({"A/"});
        AppSettings::shared()->setMusicLibraryPath(tree.root());
        FakeWebCovers web({});
        Album::setWebCoverLookup(web.lookup());
        const Album album = albumIn(QStringLiteral("A"));

        // The miss is remembered, yet the second request asks the web again, making two look-ups;
        // coverImage, by contrast, answers a mark without searching.
        QVERIFY(!QCoro::waitFor(album.coverImageAsync()));
        QVERIFY(CoverCache::shared().get(album.folder));
        QVERIFY(!QCoro::waitFor(album.coverImageAsync()));
        QCOMPARE(web.lookups, 2);
    }

    // A smaller budget lets go of the covers used least recently until the rest fit; the marks stay.
    void aSmallerBudgetLetsGoOfTheLeastRecentlyUsed()
    {
        // A 300 KiB budget. Each 90 x 256 RGB32 image takes 90 * 256 * 4 bytes = 90 KiB, so all
        // three fit in 270 KiB.
        CoverCache cache(300 * 1024);
        for (const QString &folder : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            QImage image(90, 256, QImage::Format_RGB32); // 90 KiB
            image.fill(Qt::darkBlue);
            cache.set(folder, image);
        }
        cache.set(QStringLiteral("Missing"), std::nullopt);
        QVERIFY(cache.get(QStringLiteral("A"))); // A is now the most recently used

        // From least to most recently used the covers are B, C, A. Dropping B leaves 180 KiB,
        // within 200 KiB, so C and A stay.
        cache.setBudgetBytes(200 * 1024);
        QCOMPARE(cache.budgetBytes(), 200 * 1024);
        QVERIFY(!cache.get(QStringLiteral("B")));
        QVERIFY(cache.get(QStringLiteral("C")));
        QVERIFY(cache.get(QStringLiteral("A")));
        QVERIFY(cache.knownMissing(QStringLiteral("Missing")));
    }

    void coversStayWithinTheBudgetLeastRecentlyUsedFirst()
    {
        const auto cover = [](int width) {
            QImage image(width, 256, QImage::Format_RGB32); // width KiB
            image.fill(Qt::darkBlue);
            return image;
        };
        const auto widthIn = [](const CoverCache &cache, const QString &folder) {
            const CoverCache::Entry known = cache.get(folder);
            return !known ? -1 : *known ? (*known)->width() : 0; // -1 not looked up, 0 known missing
        };
        CoverCache cache(300 * 1024);
        cache.set(QStringLiteral("A"), cover(100));
        const QImage b = cover(100);
        cache.set(QStringLiteral("B"), b);
        // QImage shares its pixels implicitly, so b stays attached while the cache holds a copy.
        QVERIFY(!b.isDetached()); // shared with the cache
        cache.set(QStringLiteral("Missing"), std::nullopt);
        QCOMPARE(widthIn(cache, QStringLiteral("A")), 100); // A is now the most recently used
        // A and B fill 200 KiB, and C's 150 KiB would make 350, over 300. B, used less recently
        // than A, is let go, leaving 250 KiB.
        cache.set(QStringLiteral("C"), cover(150));

        QCOMPARE(widthIn(cache, QStringLiteral("B")), -1); // let go, to be looked up again
        QVERIFY(b.isDetached());                           // and its pixels with it
        QCOMPARE(widthIn(cache, QStringLiteral("A")), 100);
        QCOMPARE(widthIn(cache, QStringLiteral("C")), 150);
        QCOMPARE(widthIn(cache, QStringLiteral("Missing")), 0); // marks are not covers: they stay

        // 400 KiB exceeds the whole budget, so this cover is not kept, and A is still held.
        cache.set(QStringLiteral("Huge"), cover(400));
        QCOMPARE(widthIn(cache, QStringLiteral("Huge")), -1);
        QCOMPARE(widthIn(cache, QStringLiteral("A")), 100);
        cache.set(QStringLiteral("A"), std::nullopt); // a mark replaces a cover
        QCOMPARE(widthIn(cache, QStringLiteral("A")), 0);
        QVERIFY(cache.knownMissing(QStringLiteral("A")));
        // knownMissing is true only for marks: a held cover and a folder never seen both answer
        // false.
        QVERIFY(!cache.knownMissing(QStringLiteral("C")));
        QVERIFY(!cache.knownMissing(QStringLiteral("Unseen")));
    }
};

QUENLARK_TEST_MAIN(AlbumCoversTest)
#include "tst_albumcovers.moc"
