// ctest-timeout: 240
#include "core/AppPaths.h"
#include "core/ProgramFinder.h"
#include "core/Text.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerViewModel.h"
#include "support/LoadedWindow.h"
#include "support/MeasuredDR.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumMaintenance.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/album/MetadataGrid.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/ComposerDetailPanel.h"
#include "ui/browsers/ComposerListModel.h"
#include "ui/browsers/ComposerListView.h"
#include "ui/browsers/CompositionList.h"
#include "ui/browsers/LabelAlbumList.h"
#include "ui/browsers/LabelDetailPanel.h"
#include "ui/browsers/LabelListModel.h"
#include "ui/browsers/LabelListView.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/LibraryStatsSection.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/DRBadge.h"
#include "ui/tracks/TrackRow.h"
#include "ui/window/PlayerView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>

#include <QCoroTask>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// What waits on the thread pools or on MPD (a page's scan, a library read) may take seconds while every core
// is busy.
constexpr int kWait = test::kProcessWait;

const QString kAurora = QStringLiteral("Aurora Fields");
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
const QString kCafe = QString::fromUtf8("Various Artists/Café Sessions");

// The DR values the fixture's files are given, as if measured: each album's tracks in order.
const QList<int> kNorthernDRs{11, 12, 14}; // album DR 12
const QList<int> kRemasterDRs{9, 9, 10};   // album DR 9

// Gives a file new tags (name=value) as a tag editor does, leaving its audio as it was; its modification
// time moves on, so that MPD reads it again.
bool retag(const QString &path, const QStringList &tags)
{
    const std::optional<QString> ffmpeg = ProgramFinder::findBinary(QStringLiteral("ffmpeg"));
    if (!ffmpeg)
        return false;
    const QString made = path + QStringLiteral(".new.") + QFileInfo(path).suffix();
    QStringList arguments{"-v", "quiet", "-y", "-i", path, "-map", "0", "-c", "copy"};
    for (const QString &tag : tags)
        arguments << QStringLiteral("-metadata") << tag;
    const int status = QProcess::execute(*ffmpeg, arguments << made);
    if (status != 0 || !QFile::remove(path) || !QFile::rename(made, path))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
}

bool retitle(const QString &path, const QString &title)
{
    return retag(path, {QStringLiteral("title=") + title});
}

} // namespace

// A main window over a real MPD whose library changes under it: a tag edited and read again through
// "Refresh tags", MPD's database updated. What was measured stays with the files that did not change; the
// album page's track list and DR row and the composer page follow the library as it is read again, while
// the artist and label pages and the album page's header keep the copy they were opened with.
class LibraryChangesOnMpdTest : public QObject {
    Q_OBJECT

    test::WindowOverMpd m_window;
    std::unique_ptr<test::HttpFixture> m_web;
    QStringList m_copies;     // the album folders a test added
    QStringList m_addedFiles; // the files a test added to an album folder

    Album libraryAlbum(const QString &id) const { return test::albumWithId(*m_window.vm, id); }

    qsizetype indexOf(const QString &id) const
    {
        const QList<Album> albums = m_window.vm->library()->albums();
        for (qsizetype i = 0; i < albums.size(); ++i) {
            if (albums.at(i).id == id)
                return i;
        }
        return -1;
    }

    // Stores the values of the album's files in the DR cache.
    void storeAlbumDRs(const QString &id, const QList<int> &drs)
    {
        const Album album = libraryAlbum(id);
        QCOMPARE(album.tracks.size(), drs.size());
        for (qsizetype i = 0; i < drs.size(); ++i)
            QVERIFY(test::storeMeasured(m_window.library.filePath(album.tracks.at(i).file), drs.at(i)));
    }

    // The album's values reach the library as a DR scan finds them in the cache.
    void measure(const QString &id, const QList<int> &drs)
    {
        storeAlbumDRs(id, drs);
        if (QTest::currentTestFailed())
            return;
        QCoro::waitFor(m_window.vm->analysis()->scanDR14ForAlbum(int(indexOf(id))));
        QVERIFY(libraryAlbum(id).avgDR);
    }

    AlbumDetailView *openPage(const QString &id)
    {
        m_window.view->navigation()->openAlbum(libraryAlbum(id));
        const auto open = [&] {
            return m_window.view->albumPage() && m_window.view->albumPage()->album().id == id &&
                   m_window.view->albumPage()->isVisible();
        };
        return QTest::qWaitFor(open, kWait) ? m_window.view->albumPage() : nullptr;
    }

    // The page's "Dynamic Range" row, "" while it has none.
    static QString drRow(const AlbumDetailView *page)
    {
        const QWidget *value = page->header()->metadataGrid()->valueWidget(AlbumFacts::Row::DynamicRange);
        const QLabel *text = value ? value->findChild<QLabel *>() : nullptr;
        return text ? text->text() : QString();
    }

    // The DR badges of the page's track rows, in order (0 for a row without one).
    static QList<int> badges(const AlbumDetailView *page)
    {
        QList<int> values;
        for (const TrackRow *row : page->trackList()->rows()) {
            const DRBadge *badge = row->findChild<DRBadge *>();
            values << (badge && badge->isVisibleTo(row) ? badge->dr() : 0);
        }
        return values;
    }

    // Shows the tab's list and asks for the page of the row whose name (`nameOf` a row) is `name`.
    template <typename List, typename NameOf>
    List *pickRow(BrowseMode mode, const QString &name, NameOf nameOf)
    {
        m_window.view->navigation()->setBrowseMode(mode);
        List *list = nullptr;
        const auto ready = [&] {
            list = m_window.view->findChild<List *>();
            return list && list->isReady() && list->isVisible();
        };
        if (!QTest::qWaitFor(ready, kWait))
            return nullptr;
        for (int row = 0; row < list->model().rowCount(); ++row) {
            if (nameOf(list->model(), row) == name)
                list->selectRow(row);
        }
        return QTest::qWaitFor([&] { return list->detailPanel() && list->detailPanel()->isVisible(); }, kWait)
                   ? list
                   : nullptr;
    }

    ArtistDetailPanel *openArtist(const QString &name)
    {
        auto *list =
            pickRow<ArtistListView>(BrowseMode::Artists, name, [](const ArtistListModel &model, int row) {
                return model.artist(row).name;
            });
        return list ? list->detailPanel() : nullptr;
    }

    // A copy of Northern Lights under that name in Aurora Fields' folder, read by a database update. The
    // copy goes again after the test.
    bool addAlbumCopy(const QString &name)
    {
        const QString folder = m_window.library.filePath(QStringLiteral("Aurora Fields/") + name);
        m_copies << folder;
        if (!test::copyFolder(m_window.library.filePath(kNorthern), folder))
            return false;
        m_window.vm->start();
        return updateDatabase();
    }

    // Takes the copies and the added files away and waits until MPD's database no longer holds them.
    bool removeCopies()
    {
        if (m_copies.isEmpty() && m_addedFiles.isEmpty())
            return true;
        for (const QString &folder : std::as_const(m_copies))
            QDir(folder).removeRecursively();
        for (const QString &file : std::as_const(m_addedFiles))
            QFile::remove(file);
        m_copies.clear();
        m_addedFiles.clear();
        if (!m_window.mpd->command(QStringLiteral("update"))
                 .join(QLatin1Char('\n'))
                 .contains(QStringLiteral("updating_db")))
            return false;
        return QTest::qWaitFor(
            [&] {
                const QStringList status = m_window.mpd->command(QStringLiteral("status"));
                return !status.isEmpty() &&
                       !status.join(QLatin1Char('\n')).contains(QStringLiteral("updating_db"));
            },
            kWait);
    }

    // An album of one track, a copy of Café Sessions' first file in a folder of its own at the library's
    // top with `label` as its label, read by a database update. The folder goes again after the test.
    bool addOneTrackAlbum(const QString &name, const QString &label)
    {
        const QString folder = m_window.library.filePath(name);
        m_copies << folder;
        const QString source = m_window.library.filePath(libraryAlbum(kCafe).tracks.at(0).file);
        const QString copy = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        if (!QDir().mkpath(folder) || !QFile::copy(source, copy) ||
            !retag(copy, {QStringLiteral("label=") + label}))
            return false;
        m_window.vm->start();
        return updateDatabase();
    }

    // The window's "<n> albums · <m> tracks" over the whole library, as its tab bar shows it.
    QString libraryCaption() const
    {
        return test::textOf(m_window.view.get(), QStringLiteral("libraryCaption"));
    }

    // What the caption reads once the library has `albums` and `tracks` more than now.
    QString captionWithMore(qint64 albums, qint64 tracks) const
    {
        qint64 allTracks = 0;
        const QList<Album> library = m_window.vm->library()->albums();
        for (const Album &album : library)
            allTracks += album.tracks.size();
        return Text::albumsAndTracks(library.size() + albums, allTracks + tracks);
    }

    static QString averageDR(const ArtistDetailPanel *panel)
    {
        const QWidget *value =
            panel->stats() ? test::part(panel->stats(), QStringLiteral("stat:Average DR")) : nullptr;
        return value ? test::textOf(value, QStringLiteral("drText")) : QString();
    }

    // Has MPD update its database and waits until the window's library has been read again, as the polls
    // find the change by themselves. "rescan" reads every file again: "update" goes by the files'
    // modification times, which two retags of one folder within a second, or a clock that steps, can leave
    // looking unchanged; a new file "update" always finds.
    bool updateDatabase(const QString &command = QStringLiteral("rescan"))
    {
        const std::optional<QString> before = m_window.vm->library()->loadedStamp();
        // The database's stamp counts whole seconds: a change of tags alone, in the second of the last
        // update, would look like no change.
        qint64 lastUpdate = 0;
        for (const QString &line : m_window.mpd->command(QStringLiteral("stats"))) {
            if (line.startsWith(QLatin1String("db_update: ")))
                lastUpdate = line.mid(11).toLongLong();
        }
        if (!QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > lastUpdate; }, kWait))
            return false;
        if (m_window.mpd->command(command).value(1) != QStringLiteral("OK"))
            return false;
        return QTest::qWaitFor(
            [&] {
                return m_window.vm->library()->loadedStamp() != before &&
                       !m_window.vm->library()->libraryLoading();
            },
            kWait);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::copyFolder(test::musicLibrary(), m_window.library.path()));
        m_window.startMpd();
    }

    void init()
    {
        QDir(AppPaths::dataDir() + QStringLiteral("/dr14")).removeRecursively();
        // The pages' look-ups go to a server that knows nothing.
        m_web = test::openServiceFixture({Endpoints::Service::MusicBrainz, Endpoints::Service::LastFm,
                                          Endpoints::Service::CoverArtArchive, Endpoints::Service::Discogs,
                                          Endpoints::Service::Wikipedia, Endpoints::Service::DrDatabase});
        QVERIFY(test::openLoadedWindow(m_window.vm, m_window.view, QSize(1000, 760)));
    }

    void cleanup()
    {
        m_window.closeWindow();
        m_window.mpd->stopAndClear();
        QVERIFY(removeCopies());
        test::closeServiceFixture(m_web);
        PlayerAnalysis::albumScanPool()->waitForDone();
    }

    // The page's "Tracks" row, as its grid shows it.
    static QString tracksRow(const AlbumDetailView *page)
    {
        const auto *value = qobject_cast<const QLabel *>(
            page->header()->metadataGrid()->valueWidget(AlbumFacts::Row::Tracks));
        return value ? value->text() : QString();
    }

    // "Refresh tags" after a tag edit reads the album again: the new title shows, and the DR row and the
    // rows' badges stay, since no file's audio changed.
    void refreshTagsKeepsTheMeasuredValues()
    {
        storeAlbumDRs(kNorthern, kNorthernDRs);
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        // The page's own DR scan finds the values.
        QTRY_COMPARE_WITH_TIMEOUT(drRow(page), QStringLiteral("DR12"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(badges(page), kNorthernDRs, kWait);

        const Track second = libraryAlbum(kNorthern).tracks.at(1);
        QVERIFY(retitle(m_window.library.filePath(second.file), QStringLiteral("Harbour Lights (Edit)")));
        // The library never goes without the values while it is read again.
        QList<bool> measuredInLibrary;
        connect(m_window.vm->library(), &LibraryStore::albumsChanged, this, [&] {
            const Album album = libraryAlbum(kNorthern);
            measuredInLibrary << (album.avgDR == 12 && album.tracks.value(1).dr == 12);
        });

        page->header()->maintenance()->refreshTags();
        QTRY_COMPARE_WITH_TIMEOUT(page->trackList()->rows().value(1)->inputs().track.title,
                                  QStringLiteral("Harbour Lights (Edit)"), kWait);
        QCOMPARE(m_window.view->albumPage(), page);
        QCOMPARE(drRow(page), QStringLiteral("DR12"));
        QCOMPARE(badges(page), kNorthernDRs);
        QVERIFY(!measuredInLibrary.isEmpty());
        QVERIFY(!measuredInLibrary.contains(false));
        // Written to $QUENLARK_SCREENSHOT_DIR/album-page-after-refresh-tags.png when set.
        test::saveScreenshot(m_window.view->grab().toImage(),
                             QStringLiteral("album-page-after-refresh-tags.png"));
        disconnect(m_window.vm->library(), &LibraryStore::albumsChanged, this, nullptr);
    }

    // An edition whose files were partly measured before the page opened, and whose last file is measured
    // as it plays while the page is open: its "Other editions" row shows its DR then.
    void anOtherEditionShowsItsDROnceItsLastFileIsMeasured()
    {
        const Album remaster = libraryAlbum(kRemaster);
        QVERIFY(test::storeMeasured(m_window.library.filePath(remaster.tracks.at(0).file), 9));
        QVERIFY(test::storeMeasured(m_window.library.filePath(remaster.tracks.at(1).file), 9));
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        const auto editionRow = [&]() -> OtherEditionRow * {
            return page->findChild<OtherEditionRow *>(QStringLiteral("edition:") + kRemaster);
        };
        QTRY_VERIFY_WITH_TIMEOUT(editionRow(), kWait);
        // The values known so far reach the library; the edition has no DR while a file has none.
        QTRY_COMPARE_WITH_TIMEOUT(libraryAlbum(kRemaster).tracks.at(1).dr, std::optional<qint64>(9), kWait);
        QCOMPARE(libraryAlbum(kRemaster).avgDR, std::nullopt);
        QCOMPARE(editionRow()->detailTexts(), (QStringList{"FLAC", "2021-05-07", "3 tracks"}));

        m_window.vm->start();
        QCoro::waitFor(m_window.vm->enqueueAndPlay(remaster.tracks.at(2).file));
        m_window.mpd->command(QStringLiteral("pause 1"));
        QTRY_VERIFY_WITH_TIMEOUT(m_window.vm->analysis()->currentTrackDR(), 2 * kWait);
        QTRY_VERIFY_WITH_TIMEOUT(libraryAlbum(kRemaster).avgDR, kWait);
        const QString dr = QStringLiteral("DR%1").arg(*libraryAlbum(kRemaster).avgDR);
        QTRY_VERIFY_WITH_TIMEOUT(editionRow() && editionRow()->detailTexts().contains(dr), kWait);
        QCOMPARE(m_window.view->albumPage(), page);
    }

    // A database update that changed another artist's file: the artist page's "Average DR" stays, on the
    // page left open and on the page opened again.
    void aDatabaseUpdateKeepsTheArtistsAverageDR()
    {
        measure(kNorthern, kNorthernDRs);
        measure(kRemaster, kRemasterDRs);
        if (QTest::currentTestFailed())
            return;
        ArtistDetailPanel *panel = openArtist(kAurora);
        QVERIFY(panel);
        const QString expected = QStringLiteral("DR%1").arg(
            *LibraryFigures::avgDR({libraryAlbum(kNorthern), libraryAlbum(kRemaster)}));
        QTRY_COMPARE_WITH_TIMEOUT(averageDR(panel), expected, kWait);

        const Track other = libraryAlbum(kCafe).tracks.at(0);
        QVERIFY(retitle(m_window.library.filePath(other.file), QStringLiteral("Été indien (Radio)")));
        m_window.vm->start();
        QVERIFY(updateDatabase());
        QCOMPARE(libraryAlbum(kCafe).tracks.at(0).title, QStringLiteral("Été indien (Radio)"));

        QCOMPARE(averageDR(panel), expected);
        test::click(panel, QStringLiteral("artistsBack"));
        panel = openArtist(kAurora);
        QVERIFY(panel);
        QTRY_COMPARE_WITH_TIMEOUT(averageDR(panel), expected, kWait);
    }

    // An artist page left open while MPD's database gains one of the artist's albums keeps the copy of the
    // artist taken at the pick (its counts, discography and "In your library"), while the window's counts
    // and the artist's row follow; picking the artist again shows the new album.
    void anOpenArtistPageKeepsItsCopyThroughADatabaseUpdate()
    {
        ArtistDetailPanel *panel = openArtist(kAurora);
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->stats(), kWait);
        const auto keepsTwoAlbums = [&panel] {
            QCOMPARE(test::textOf(panel, QStringLiteral("discographyTitle")),
                     QStringLiteral("Discography (2 albums)"));
            QCOMPARE(test::textOf(panel->stats(), QStringLiteral("stat:Albums")), QStringLiteral("2"));
            QCOMPARE(test::textOf(panel->stats(), QStringLiteral("stat:Tracks")), QStringLiteral("6"));
            QCOMPARE(panel->discography()->model()->rowCount(), 2);
        };
        keepsTwoAlbums();
        if (QTest::currentTestFailed())
            return;
        const QString caption = captionWithMore(1, 3);

        QVERIFY(addAlbumCopy(QStringLiteral("Northern Lights (Copy)")));
        QTRY_COMPARE_WITH_TIMEOUT(libraryCaption(), caption, kWait);
        auto *list = m_window.view->findChild<ArtistListView *>();
        const auto auroraRow = [list]() -> ArtistInfo {
            for (int row = 0; row < list->model().rowCount(); ++row) {
                if (list->model().artist(row).name == kAurora)
                    return list->model().artist(row);
            }
            return {};
        };
        QTRY_COMPARE_WITH_TIMEOUT(auroraRow().albumCount, 3, kWait);
        QCOMPARE(list->detailPanel(), panel); // the same page, as it was
        QCOMPARE(panel->artist().albums.size(), 2);
        keepsTwoAlbums();
        if (QTest::currentTestFailed())
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveScreenshot(m_window.view->grab().toImage(), QStringLiteral("artist-page-after-update.png"));

        test::click(panel, QStringLiteral("artistsBack"));
        panel = openArtist(kAurora);
        QVERIFY(panel);
        QCOMPARE(test::textOf(panel, QStringLiteral("discographyTitle")),
                 QStringLiteral("Discography (3 albums)"));
        QCOMPARE(panel->discography()->model()->rowCount(), 3);
    }

    // A label page left open while MPD's database gains an album of the label keeps the copy of the label
    // taken at the pick, while the window's counts and the label's row follow; picking the label again
    // shows both albums.
    void anOpenLabelPageKeepsItsCopyThroughADatabaseUpdate()
    {
        const QString lantern = QStringLiteral("Lantern Press");
        QVERIFY(addOneTrackAlbum(QStringLiteral("Lantern One"), lantern));
        const auto nameOf = [](const LabelListModel &model, int row) { return model.label(row).name; };
        LabelListView *list = pickRow<LabelListView>(BrowseMode::Labels, lantern, nameOf);
        QVERIFY(list);
        LabelDetailPanel *panel = list->detailPanel();
        QCOMPARE(test::textOf(panel, QStringLiteral("labelCounts")),
                 QStringLiteral("1 albums \u00b7 1 tracks"));
        const QString caption = captionWithMore(1, 1);

        QVERIFY(addOneTrackAlbum(QStringLiteral("Lantern Two"), lantern));
        QTRY_COMPARE_WITH_TIMEOUT(libraryCaption(), caption, kWait);
        const auto lanternRow = [&]() -> LabelInfo {
            for (int row = 0; row < list->model().rowCount(); ++row) {
                if (nameOf(list->model(), row) == lantern)
                    return list->model().label(row);
            }
            return {};
        };
        QTRY_COMPARE_WITH_TIMEOUT(lanternRow().albumCount, 2, kWait);
        QCOMPARE(list->detailPanel(), panel); // the same page, as it was
        QCOMPARE(test::textOf(panel, QStringLiteral("labelCounts")),
                 QStringLiteral("1 albums \u00b7 1 tracks"));
        QCOMPARE(panel->albumList()->albums().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveScreenshot(m_window.view->grab().toImage(), QStringLiteral("label-page-after-update.png"));

        test::click(panel, QStringLiteral("labelsBack"));
        list = pickRow<LabelListView>(BrowseMode::Labels, lantern, nameOf);
        QVERIFY(list);
        QCOMPARE(test::textOf(list->detailPanel(), QStringLiteral("labelCounts")),
                 QStringLiteral("2 albums \u00b7 2 tracks"));
    }

    // A composer page left open while MPD's database gains an album of theirs: the compositions and
    // "In your library" follow on the same page.
    void anOpenComposerPageFollowsADatabaseUpdate()
    {
        const auto nameOf = [](const ComposerListModel &model, int row) { return model.composer(row).name; };
        ComposerListView *list =
            pickRow<ComposerListView>(BrowseMode::Composers, QStringLiteral("Ada Fields"), nameOf);
        QVERIFY(list);
        ComposerDetailPanel *panel = list->detailPanel();
        QTRY_VERIFY_WITH_TIMEOUT(test::part(panel, QStringLiteral("stat:Tracks")), kWait);
        const int tracks = test::textOf(panel, QStringLiteral("stat:Tracks")).toInt();
        QVERIFY(tracks > 0);

        QVERIFY(addAlbumCopy(QStringLiteral("Northern Lights (Composer Copy)")));
        QTRY_COMPARE_WITH_TIMEOUT(test::textOf(panel, QStringLiteral("compositionsTitle")),
                                  QStringLiteral("Compositions (%1 tracks)").arg(tracks + 3), kWait);
        QCOMPARE(list->detailPanel(), panel); // the same page
        QTRY_COMPARE_WITH_TIMEOUT(test::textOf(panel, QStringLiteral("stat:Tracks")),
                                  QString::number(tracks + 3), kWait);
        QCOMPARE(qint64(panel->compositions()->tracks().size()), qint64(tracks + 3));
        QCOMPARE(panel->composer().trackCount, qint64(tracks + 3));
    }

    // An album page left open while a database update reads new album, date and title tags of its files:
    // the header keeps the album as it was opened (title, date, facts), while the track list and the
    // "Dynamic Range" row follow the library's album, which keeps the values measured.
    void anOpenAlbumPageKeepsItsHeaderThroughADatabaseUpdate()
    {
        const QList<int> drs{10, 12}; // album DR 11
        storeAlbumDRs(kCafe, drs);
        AlbumDetailView *page = openPage(kCafe);
        QVERIFY(page);
        const Album opened = page->album();
        QTRY_COMPARE_WITH_TIMEOUT(drRow(page), QStringLiteral("DR11"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(badges(page), drs, kWait);
        // The page's own DR scan reached the library's album: the row reads that, not the page's copy.
        QCOMPARE(page->album().avgDR, std::nullopt);
        const auto header = [page](const char *name) {
            return test::textOf(page->header(), QLatin1String(name));
        };
        const auto date = [page] {
            return test::part<ClickableText>(page->header(), QStringLiteral("headerDate"))->text();
        };
        QCOMPARE(header("headerTitle"), opened.title);
        QCOMPARE(date(), opened.date);
        const QString caption = libraryCaption();

        const QString retitled = opened.title + QStringLiteral(" (Deluxe)");
        const QString firstTitle = opened.tracks.at(0).title + QStringLiteral(" (Edit)");
        for (const Track &track : opened.tracks) {
            QStringList tags{QStringLiteral("album=") + retitled, QStringLiteral("date=2024")};
            if (track.file == opened.tracks.at(0).file)
                tags << QStringLiteral("title=") + firstTitle;
            QVERIFY(retag(m_window.library.filePath(track.file), tags));
        }
        m_window.vm->start();
        QVERIFY(updateDatabase());
        QCOMPARE(libraryAlbum(kCafe).title, retitled);

        QTRY_COMPARE_WITH_TIMEOUT(page->trackList()->rows().value(0)->inputs().track.title, firstTitle,
                                  kWait);
        QCOMPARE(m_window.view->albumPage(), page); // the same page
        QCOMPARE(page->album(), opened);
        QCOMPARE(header("headerTitle"), opened.title);
        QCOMPARE(date(), opened.date);
        QCOMPARE(drRow(page), QStringLiteral("DR11"));
        QCOMPARE(badges(page), drs);
        QCOMPARE(libraryCaption(), caption);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveScreenshot(m_window.view->grab().toImage(), QStringLiteral("album-page-after-update.png"));
    }

    // An album page left open while MPD's "update" finds a new file in the album's folder: the header keeps
    // its count, the track list grows, and the "Dynamic Range" row keeps showing the DR of the tracks
    // measured, at every moment, while the new file has none.
    void anOpenAlbumPageKeepsItsDRThroughAnUpdateThatAddsATrack()
    {
        storeAlbumDRs(kNorthern, kNorthernDRs);
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(drRow(page), QStringLiteral("DR12"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(badges(page), kNorthernDRs, kWait);
        QCOMPARE(tracksRow(page), QStringLiteral("3"));
        QStringList shown;
        connect(page, &AlbumDetailView::liveAlbumChanged, this, [&] { shown << drRow(page); });

        const Track last = libraryAlbum(kNorthern).tracks.constLast();
        const QString source = m_window.library.filePath(last.file);
        const QString added = QFileInfo(source).path() + QStringLiteral("/04 - Encore.flac");
        m_addedFiles << added;
        QVERIFY(QFile::copy(source, added));
        QVERIFY(retag(added, {QStringLiteral("title=Encore"), QStringLiteral("track=4")}));
        m_window.vm->start();
        QVERIFY(updateDatabase(QStringLiteral("update")));
        QCOMPARE(libraryAlbum(kNorthern).tracks.size(), 4);
        // The library's album has no DR of its own until the new file is measured.
        QCOMPARE(libraryAlbum(kNorthern).avgDR, std::nullopt);

        QTRY_COMPARE_WITH_TIMEOUT(page->trackList()->rows().size(), 4, kWait);
        QCOMPARE(m_window.view->albumPage(), page); // the same page
        QCOMPARE(tracksRow(page), QStringLiteral("3"));
        QCOMPARE(drRow(page), QStringLiteral("DR12"));
        QCOMPARE(badges(page), (QList<int>{11, 12, 14, 0}));
        QVERIFY(!shown.isEmpty());
        QVERIFY2(!shown.contains(QString()), qPrintable(shown.join(QLatin1Char(','))));
        disconnect(page, &AlbumDetailView::liveAlbumChanged, this, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        test::saveScreenshot(m_window.view->grab().toImage(),
                             QStringLiteral("album-page-after-a-track-was-added.png"));
    }
};

QUENLARK_TEST_MAIN(LibraryChangesOnMpdTest)
#include "tst_librarychangesonmpd.moc"
