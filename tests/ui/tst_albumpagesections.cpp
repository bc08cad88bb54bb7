/*
 * Checks the sections of an album page that is built on its own, outside a window: the pressing
 * badge, the artwork strip and the other editions list with its menu. Each test makes its albums
 * in a fresh folder under the home music library, opens the page with release look-ups that find
 * nothing, and records what the page asks of the queue and of navigation in a shared Calls.
 * initTestCase points the app's library at that folder and puts the home bin folder first on PATH,
 * so a program stub installed there is what the page runs as its analysis application.
 */
#include "core/AppSettings.h"
#include "core/WorkPool.h"
#include "services/PressingStore.h"
#include "support/AlbumBuilder.h"
#include "support/EventLoop.h"
#include "support/ProgramStub.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "support/player/NoReleaseFound.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/ArtworkSection.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/album/OtherEditionsSection.h"
#include "ui/album/PressingBadge.h"
#include "ui/albums/ArtworkThumbnail.h"
#include "ui/kit/Divider.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/TextLabel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// Decoding on the thread pool and outside programs may be slow on a busy machine.
constexpr int kWaitMs = test::kProcessWait;

// The music library under the home folder; album folders are made beneath it, and initTestCase
// points the app's library path at it.
QString library()
{
    return QDir::home().filePath(QStringLiteral("music"));
}

QString binDir()
{
    // Put first on PATH in initTestCase, so program stubs installed here are found before any
    // other program of the same name.
    return QDir::home().filePath(QStringLiteral("bin"));
}

// Builds an album of the given number of tracks, named after their position: folder "X" with 2
// tracks gives "X/01.flac" and "X/02.flac", each path also serving as the track's id. Only the
// folder is created, so pictures can be written into it.
Album album(const QString &folder, const QString &title, int tracks)
{
    QList<Track> songs;
    for (int i = 0; i < tracks; ++i) {
        // The number is padded to two digits with zeros, so track 3 becomes "03".
        const QString file = folder + QStringLiteral("/%1.flac").arg(i + 1, 2, 10, QLatin1Char('0'));
        songs << test::TrackBuilder(file).id(file).title(QStringLiteral("Song %1").arg(i + 1));
    }
    QDir().mkpath(library() + QLatin1Char('/') + folder);
    return test::AlbumBuilder(folder).title(title).artist(QStringLiteral("Aurora Fields")).tracks(songs);
}

// Writes one 30 by 40 single-colour image for each name into the album's folder; a failed save
// stops only this helper, not the test.
void writePictures(const Album &album, const QStringList &names)
{
    for (const QString &name : names) {
        QImage image(30, 40, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        QVERIFY(image.save(library() + QLatin1Char('/') + album.folder + QLatin1Char('/') + name));
    }
}

// What the page asked for: files to play, files to queue and albums to open, in the order asked.
struct Calls {
    QStringList played;
    QStringList queued;
    QList<Album> opened;
};

// Each call without a Calls gets a fresh one by default. The page's other actions do nothing.
std::unique_ptr<AlbumDetailView> openPage(const Album &shown, const QList<Album> &library,
                                          const std::shared_ptr<Calls> &calls = std::make_shared<Calls>())
{
    AlbumDetailView::Inputs inputs;
    inputs.album = shown;
    inputs.allAlbums = library;
    // The release look-ups find nothing, and their coroutine returns an empty map.
    inputs.releaseLookUps =
        test::lookUpsFindingNothing([](QString) -> QCoro::Task<QMap<QString, QString>> { co_return {}; });
    inputs.actions.onBack = [] {};
    inputs.actions.onSetRating = [](const Track &, int) {};
    inputs.actions.onSearch = [](const QString &) {};
    inputs.actions.onSelectGenre = [](const QString &) {};
    inputs.actions.onOpenAlbum = [calls](const Album &album) { calls->opened << album; };
    auto page = std::make_unique<AlbumDetailView>(std::move(inputs));
    // The window's queue, as the page's views ask it for songs.
    auto *queue = new QueueRequests(page.get());
    // Each queue request appends its whole list of files, so two requests add both lists one after
    // the other.
    QObject::connect(queue, &QueueRequests::filesRequested, page.get(),
                     [calls](const QStringList &files) { calls->queued << files; });
    QObject::connect(queue, &QueueRequests::playFileRequested, page.get(),
                     [calls](const QString &file) { calls->played << file; });
    // A fixed size and a shown page, so that the sections lay out and can be checked for
    // visibility.
    page->resize(1000, 800);
    page->show();
    return page;
}

PressingBadge *badgeOf(const AlbumDetailView &page)
{
    // The badge lives in the header's slot; null while no pressing is known for the album.
    return page.header()->pressingBadgeSlot()->findChild<PressingBadge *>();
}

// Collects the direct children named "detail:<label>", with the 7-character prefix dropped, in
// child order: "detail:Cut by" gives "Cut by".
QStringList detailLabels(const PressingBadge &badge)
{
    QStringList labels;
    for (QWidget *child : badge.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->objectName().startsWith(QLatin1String("detail:")))
            labels << child->objectName().mid(7);
    }
    return labels;
}

QString labelText(const QWidget &parent, const char *name)
{
    const auto *label = parent.findChild<QLabel *>(QLatin1String(name));
    // A missing label reads as empty text, so a case that expects "" covers both an absent label
    // and an empty one.
    return label ? label->text() : QString();
}

// The other editions' one row, once the page's search for them has landed.
OtherEditionRow *onlyRow(const AlbumDetailView &page)
{
    const auto *section = page.findChild<OtherEditionsSection *>();
    // Waits up to kWaitMs for the section to have rows; nullptr on timeout or when there is more
    // than one.
    if (!QTest::qWaitFor([section] { return !section->rows().isEmpty(); }, kWaitMs))
        return nullptr;
    const QList<OtherEditionRow *> rows = section->rows();
    return rows.size() == 1 ? rows.first() : nullptr;
}

QAction *menuItem(OtherEditionRow *row, const QString &text)
{
    for (QAction *action : row->menu()->actions()) {
        // Hidden actions count as missing, since the row hides menu items instead of removing
        // them.
        if (action->text() == text && action->isVisible())
            return action;
    }
    return nullptr;
}

struct BadgeCase {
    PressingInfo info;
    QString firstRow;    // label, dot and country as shown
    QString formats;     // empty: no formats line
    QStringList details; // detail rows in order; empty: no divider
};

} // namespace
// Registers the case type, so the data function can use it as a column and QFETCH can read it.
Q_DECLARE_METATYPE(BadgeCase)

class AlbumPageSectionsTest : public QObject {
    Q_OBJECT

    int m_folders = 0;
    // Every call gives a new folder, "Aurora Fields/Album 1", then "Album 2" and so on, so the
    // pictures and pressings of one test reach no other.
    QString nextFolder() { return QStringLiteral("Aurora Fields/Album %1").arg(++m_folders); }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("PATH", (binDir() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toUtf8());
        AppSettings::shared()->setMusicLibraryPath(library());
    }

    // Drops any analysis application a test set, so the others run without one.
    void cleanup() { AppSettings::shared()->setAnalysisApplication(QString()); }

    void theBadgeShowsWhatThePressingHolds_data()
    {
        QTest::addColumn<BadgeCase>("row");
        PressingInfo full;
        full.label = QStringLiteral("Polar Records");
        full.country = QStringLiteral("Sweden");
        full.catalogNumber = QStringLiteral("PLR 042");
        full.year = QStringLiteral("1997");
        full.formats = {QStringLiteral("Vinyl"), QStringLiteral("LP"), QStringLiteral("Album")};
        // Only label, country, catalog number, year and formats are set, so the badge has no
        // detail rows.
        QTest::newRow("no details: no divider")
            << BadgeCase{full, "Polar Records · Sweden", "Vinyl, LP, Album", {}};
        PressingInfo mastered = full;
        mastered.masteringEngineer = QStringLiteral("Lena Vark");
        QTest::newRow("only the mastering engineer")
            << BadgeCase{mastered, "Polar Records · Sweden", "Vinyl, LP, Album", {"Mastered by"}};
        PressingInfo matrix;
        matrix.label = QStringLiteral("Polar Records");
        matrix.matrixRunout = QStringLiteral("PLR-042-A1 STERLING LV");
        // No country: the first row is the label alone, and no formats are set either.
        QTest::newRow("only the runout, no formats") << BadgeCase{matrix, "Polar Records", "", {"Matrix"}};
        PressingInfo noLabel;
        noLabel.country = QStringLiteral("Japan");
        noLabel.cutBy = QStringLiteral("KM");
        noLabel.pressedAt = QStringLiteral("Toyo Kasei");
        // No label: the first row starts at the dot.
        QTest::newRow("a country without a label")
            << BadgeCase{noLabel, "· Japan", "", {"Cut by", "Pressed at"}};
    }

    void theBadgeShowsWhatThePressingHolds()
    {
        QFETCH(BadgeCase, row);
        const Album shown = album(nextFolder(), QStringLiteral("Northern Lights"), 1);
        // The pressing is stored under the album's folder path before the page opens.
        PressingStore::shared()->set(AlbumActionRow::folderPathOf(shown), row.info);
        auto page = openPage(shown, {shown});
        PressingBadge *badge = badgeOf(*page);
        QVERIFY(badge);
        QVERIFY(page->header()->pressingBadgeSlot()->isVisibleTo(page.get()));
        QVERIFY(badge->findChild<QWidget *>(QStringLiteral("seal")));
        // Joins label, dot and country with spaces and trims the ends: "Polar Records", "·",
        // "Sweden" gives "Polar Records · Sweden"; an empty label gives "· Japan"; empty dot and
        // country leave just "Polar Records".
        const QString first = QStringList{labelText(*badge, "pressingLabel"), labelText(*badge, "countryDot"),
                                          labelText(*badge, "pressingCountry")}
                                  .join(QLatin1Char(' '))
                                  .trimmed();
        QCOMPARE(first, row.firstRow);
        QCOMPARE(labelText(*badge, "pressingFormats"), row.formats);
        QCOMPARE(detailLabels(*badge), row.details);
        // A divider exists exactly when the badge has detail rows.
        QCOMPARE(badge->findChild<Divider *>() != nullptr, !row.details.isEmpty());
        if (row.details.contains(QStringLiteral("Matrix"))) {
            const auto *value = badge->findChild<QWidget *>(QStringLiteral("detail:Matrix"))
                                    ->findChild<QLabel *>(QStringLiteral("detailValue"));
            QCOMPARE(value->text(), row.info.matrixRunout);
            // The matrix runout is shown in a fixed-pitch font.
            QVERIFY(QFontInfo(value->font()).fixedPitch());
        }
    }

    void aPressingCertifiedWhileThePageIsOpenShowsAtOnce()
    {
        const Album shown = album(nextFolder(), QStringLiteral("Northern Lights"), 1);
        auto page = openPage(shown, {shown});
        // With no pressing stored yet, there is no badge and the slot stays hidden.
        QVERIFY(!badgeOf(*page));
        QVERIFY(!page->header()->pressingBadgeSlot()->isVisibleTo(page.get()));

        PressingInfo info;
        info.label = QStringLiteral("Polar Records");
        info.catalogNumber = QStringLiteral("PLR 042");
        // Stored after the page opened; the page must pick it up without being reopened.
        PressingStore::shared()->set(AlbumActionRow::folderPathOf(shown), info);
        QTRY_VERIFY_WITH_TIMEOUT(badgeOf(*page), kWaitMs);
        QVERIFY(page->header()->pressingBadgeSlot()->isVisibleTo(page.get()));
        QCOMPARE(labelText(*badgeOf(*page), "pressingCatalog"), QStringLiteral("PLR 042"));
    }

    void theArtworkStripNeedsTwoFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("one file: no section") << QStringList{"cover.png"};
        QTest::newRow("two files") << QStringList{"back.png", "cover.png"};
    }

    void theArtworkStripNeedsTwoFiles()
    {
        QFETCH(QStringList, files);
        const Album shown = album(nextFolder(), QStringLiteral("Northern Lights"), 1);
        writePictures(shown, files);
        auto page = openPage(shown, {shown});
        // The page finds the album's pictures asynchronously.
        QTRY_COMPARE_WITH_TIMEOUT(page->state()->artworkPaths().size(), files.size(), kWaitMs);
        QWidget *slot = page->sectionSlot(AlbumDetailView::Slot::Artwork);
        // The artwork slot shows only for two files or more.
        QCOMPARE(slot->isVisibleTo(page.get()), files.size() >= 2);
        if (files.size() < 2)
            return;
        auto *section = slot->findChild<ArtworkSection *>();
        QCOMPARE(section->toggleText(), QStringLiteral("Artwork (2 images)"));
        QVERIFY(!section->strip()->isVisibleTo(page.get()));
        QVERIFY(section->thumbnails().isEmpty()); // nothing decoded while closed

        section->toggle()->click();
        // Opening the strip sets the page state's showArtwork.
        QVERIFY(page->state()->showArtwork());
        QVERIFY(section->strip()->isVisibleTo(page.get()));
        QStringList shownPaths;
        for (const ArtworkThumbnail *thumbnail : section->thumbnails())
            shownPaths << thumbnail->path();
        // The thumbnails come in the same order as the page state's paths.
        QCOMPARE(shownPaths, page->state()->artworkPaths());
        // Images are decoded asynchronously after the strip opens.
        QTRY_VERIFY_WITH_TIMEOUT(section->thumbnails().first()->hasImage(), kWaitMs);

        section->toggle()->click();
        QVERIFY(!section->strip()->isVisibleTo(page.get()));
    }

    void anAlbumWithoutOtherEditionsHasNoSection()
    {
        const Album shown = album(nextFolder(), QStringLiteral("Northern Lights"), 2);
        const Album other = album(nextFolder(), QStringLiteral("Southern Lights"), 2);
        auto page = openPage(shown, {shown, other});
        // Waits for the work pool and the queued calls, so the search for editions has surely
        // ended before the section's absence is checked.
        workPool()->waitForDone();
        QVERIFY(test::queuedCallsDelivered());
        QVERIFY(!page->sectionSlot(AlbumDetailView::Slot::OtherEditions)->isVisibleTo(page.get()));
    }

    void anEditionsRowShowsItAndItsMenuActs()
    {
        // The analysis application is named, its stub installed in the bin folder on PATH, and its
        // recorded arguments cleared.
        AppSettings::shared()->setAnalysisApplication(QStringLiteral("ostrelin"));
        QVERIFY(!test::installProgramStub(binDir(), QStringLiteral("ostrelin")).isEmpty());
        test::clearProgramStubArguments(QStringLiteral("ostrelin"));
        const Album shown = album(nextFolder(), QStringLiteral("Northern Lights"), 3);
        // Twelve tracks, the date and the average DR feed the row's detail texts.
        Album remaster = album(nextFolder(), QStringLiteral("Northern Lights (2021 Remaster)"), 12);
        remaster.date = QStringLiteral("2021-05-07");
        remaster.avgDR = 11;
        auto calls = std::make_shared<Calls>();
        auto page = openPage(shown, {shown, remaster}, calls);
        OtherEditionRow *row = onlyRow(*page);
        QVERIFY(row);
        QVERIFY(page->sectionSlot(AlbumDetailView::Slot::OtherEditions)->isVisibleTo(page.get()));
        // The details come in the order format, date, DR and track count.
        QCOMPARE(row->detailTexts(), (QStringList{"FLAC", "2021-05-07", "DR11", "12 tracks"}));

        menuItem(row, QStringLiteral("Add to queue"))->trigger();
        // Add to queue asks for all of the edition's files in one request.
        QCOMPARE(calls->queued, test::filesOf(remaster.tracks));
        menuItem(row, QStringLiteral("Play"))->trigger();
        QCOMPARE(calls->played, QStringList{remaster.tracks.first().file});

        menuItem(row, QStringLiteral("Compare with current"))->trigger();
        // Compare runs the analysis program with the shown album's folder first and the edition's
        // folder second.
        QTRY_COMPARE_WITH_TIMEOUT(
            test::programStubArguments(QStringLiteral("ostrelin")),
            (QStringList{AlbumActionRow::folderPathOf(shown), AlbumActionRow::folderPathOf(remaster)}),
            kWaitMs);
        // Cleared between the two runs, so the next check sees only the analysis run's arguments.
        test::clearProgramStubArguments(QStringLiteral("ostrelin"));
        menuItem(row, QStringLiteral("Analyze in ostrelin"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(test::programStubArguments(QStringLiteral("ostrelin")),
                                  QStringList{AlbumActionRow::folderPathOf(remaster)}, kWaitMs);

        // Clicking the row's button asks for the edition to be opened, through onOpenAlbum.
        row->button()->click();
        QCOMPARE(calls->opened.size(), 1);
        QCOMPARE(calls->opened.first().id, remaster.id);
    }

    void oneEditionsNewValuesMakeAgainOnlyItsRow()
    {
        const Album shown = album(nextFolder(), QStringLiteral("Northern Lights"), 2);
        const Album remaster = album(nextFolder(), QStringLiteral("Northern Lights (Remaster)"), 2);
        const Album deluxe = album(nextFolder(), QStringLiteral("Northern Lights (Deluxe Edition)"), 2);
        const QList<Album> library{shown, remaster, deluxe};
        auto page = openPage(shown, library);
        const auto *section = page->findChild<OtherEditionsSection *>();
        QTRY_COMPARE_WITH_TIMEOUT(section->rows().size(), 2, kWaitMs);
        const QList<OtherEditionRow *> before = section->rows();
        // Row order is not assumed; the remaster's row is found by its edition id.
        const qsizetype measuredRow = before.first()->edition().id == remaster.id ? 0 : 1;
        const QPointer<OtherEditionRow> untouched = before.at(1 - measuredRow);

        QList<Album> measured = library;
        measured[1].avgDR = 13;
        // Index 1 is the remaster in the library list, the only album whose values changed.
        page->setAlbumValuesAt(measured, 1);
        const QList<OtherEditionRow *> after = section->rows();
        QCOMPARE(after.size(), 2);
        QVERIFY(untouched);
        // The other row keeps its widget, while the remaster's row is built again with the new DR.
        QCOMPARE(after.at(1 - measuredRow), untouched.data());
        QVERIFY(after.at(measuredRow) != before.at(measuredRow));
        QVERIFY(after.at(measuredRow)->detailTexts().contains(QStringLiteral("DR13")));
    }

    void theAnalysisItemsNeedAnAnalysisProgram()
    {
        const Album shown = album(nextFolder(), QStringLiteral("Northern Lights"), 1);
        // An edition without tracks.
        const Album remaster = album(nextFolder(), QStringLiteral("Northern Lights (Remaster)"), 0);
        auto page = openPage(shown, {shown, remaster});
        OtherEditionRow *row = onlyRow(*page);
        QVERIFY(row);
        // With no analysis application set, as cleanup leaves it, the compare and analyze items
        // are hidden too.
        QStringList visible;
        for (QAction *action : row->menu()->actions()) {
            if (action->isVisible())
                visible << action->text();
        }
        QCOMPARE(visible, QStringList{"Add to queue"}); // and no "Play" for an edition without tracks
    }
};

QUENLARK_TEST_MAIN(AlbumPageSectionsTest)
#include "tst_albumpagesections.moc"
