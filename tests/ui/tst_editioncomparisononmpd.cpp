// ctest-timeout: 240
#include "audio/DR14Analyzer.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/AudioFixture.h"
#include "support/DrDatabasePages.h"
#include "support/LoadedWindow.h"
#include "support/MetadataCacheFiles.h"
#include "support/RealMpd.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "support/player/FixturePlayer.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/album/OtherEditionsSection.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/editions/EditionRow.h"
#include "ui/editions/LoudnessWarRow.h"
#include "ui/editions/LoudnessWarSection.h"
#include "ui/kit/ChipLabel.h"
#include "ui/tracks/TrackRow.h"
#include "ui/tracks/VersionEntry.h"
#include "ui/tracks/VersionsPopover.h"
#include "ui/window/PlayerView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWaitCondition>

#include <QCoroTask>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
const QString kNightTransit = QStringLiteral("The Quiet Hours/Night Transit");

// A file's measurement on a machine whose cores are all busy (a fraction of a second on a quiet one).
constexpr int kAnalysisWait = 120000;

// Replaces a file of the library with 6 s of a sine and two clicks whose DR is 20 log10(click / level),
// keeping the file's tags.
bool retone(const QString &path, double click, double level)
{
    const QString expression =
        QStringLiteral("if(between(t,1,1.0002)+between(t,4,4.0002),%1,%2*sin(2*PI*1000*t))")
            .arg(click)
            .arg(level);
    const QString made = path + QStringLiteral(".new.flac");
    const bool ok = test::makeAudio(made, QStringLiteral("aevalsrc='%1':s=44100:d=6").arg(expression),
                                    {"-i", path, "-map", "0:a", "-map_metadata", "1", "-c:a", "flac"});
    return ok && QFile::remove(path) && QFile::rename(made, path);
}

QString currentFile(const test::RealMpd &mpd)
{
    for (const QString &line : mpd.command(QStringLiteral("currentsong"))) {
        if (line.startsWith(QLatin1String("file: ")))
            return line.mid(6);
    }
    return {};
}

// An analyser that lets the scan's measurements through only once opened, counting those that began and
// those that ended; what it lets through is the real measurement.
class Gate {
public:
    EditionComparison::Analyse analyser()
    {
        return [this](const QString &path) {
            ++began;
            {
                QMutexLocker locked(&m_lock);
                while (!m_open)
                    m_opened.wait(&m_lock);
            }
            const std::optional<DR14Analyzer::Result> result =
                DR14Analyzer::analyzeBlocking(m_measurements, path);
            ++ended;
            return result;
        };
    }
    void open()
    {
        QMutexLocker locked(&m_lock);
        m_open = true;
        m_opened.wakeAll();
    }

    std::atomic<int> began = 0;
    std::atomic<int> ended = 0;

private:
    QMutex m_lock;
    QWaitCondition m_opened;
    bool m_open = false;
    DR14Analyzer::Measurements m_measurements;
};

// Lets every event already posted to the GUI thread (a finished measurement's notice among them) be
// handled: a marker posted now is handled after them.
bool drainPostedEvents()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return reached; });
}

} // namespace

// The edition comparison page over a real MPD's library, whose "Northern Lights" has two editions; their
// files here carry measurable DR values (12 to 13 for the first edition, about 10 for the remaster).
class EditionComparisonOnMpdTest : public QObject {
    Q_OBJECT

private:
    test::WindowOverMpd m_window;

    Album libraryAlbum(const QString &id) const
    {
        const QList<Album> albums = m_window.vm->library()->albums();
        const auto found =
            std::find_if(albums.cbegin(), albums.cend(), [&](const Album &a) { return a.id == id; });
        return found != albums.cend() ? *found : Album();
    }

    // Opens the album's page in the window and its comparison with "Compare editions".
    EditionComparisonView *openComparison(const QString &id)
    {
        m_window.view->navigation()->openAlbum(libraryAlbum(id));
        if (!QTest::qWaitFor(
                [&] { return m_window.view->albumPage() && m_window.view->albumPage()->album().id == id; }))
            return nullptr;
        AlbumDetailView *page = m_window.view->albumPage();
        test::click(page->header()->actionRow(), QStringLiteral("arrow.triangle.swap"));
        auto *comparison = qobject_cast<EditionComparisonView *>(page->faceWidget());
        // The rows come a turn after the page.
        if (!comparison || !QTest::qWaitFor([comparison] { return comparison->rowsPlaced(); }))
            return nullptr;
        return comparison;
    }

    // A page on its own over the player state's library, as the album page makes it; the owner's scan
    // requests are recorded (the id at the index asked for) and passed on to the player state.
    std::unique_ptr<EditionComparisonView> standalonePage(const QString &id,
                                                          std::shared_ptr<QStringList> asked)
    {
        EditionComparisonView::Inputs inputs;
        inputs.album = libraryAlbum(id);
        inputs.allAlbums = m_window.vm->library()->albums();
        inputs.onBack = [] {};
        QPointer<PlayerViewModel> vm(m_window.vm.get());
        inputs.onScanDR = [vm, asked](int index) -> QCoro::Task<> {
            if (!vm)
                co_return;
            const QList<Album> albums = vm->library()->albums();
            *asked << QStringLiteral("%1 @%2").arg(albums.value(index).id).arg(index);
            co_await vm->analysis()->scanDR14ForAlbum(index);
        };
        auto page = std::make_unique<EditionComparisonView>(std::move(inputs));
        // As the window does: a new library, or new values of one album (a DR the owner recorded).
        const auto follow = [page = page.get(), vm = m_window.vm.get()] {
            page->setAllAlbums(vm->library()->albums());
        };
        connect(m_window.vm->library(), &LibraryStore::albumsChanged, page.get(), follow);
        connect(m_window.vm->library(), &LibraryStore::albumChanged, page.get(), follow);
        page->resize(900, 700);
        return page;
    }

    static EditionRow *rowOf(EditionComparisonView *view, const QString &id)
    {
        for (EditionRow *row : view->rows()) {
            if (row->edition().id == id)
                return row;
        }
        return nullptr;
    }

    // Serves, through the MusicBrainz address the server stands in for, the fixture's release for the tagged
    // id of "Northern Lights"; every search finds nothing.
    bool serveTaggedReleaseOfNorthern(test::HttpFixture &server)
    {
        test::clearMetadataCache();
        MusicBrainzService::requestSpacing().setInterval(std::chrono::milliseconds(0));
        const Album northern = libraryAlbum(kNorthern);
        if (northern.musicbrainzAlbumId.isEmpty())
            return false;
        server.serveJson(
            "/ws/2/release/" + northern.musicbrainzAlbumId.toUtf8(),
            test::HttpFixture::readReplyFile(QStringLiteral("services/replies/musicbrainz/release.json")));
        server.serveJson("/ws/2/release/", R"({"releases": []})");
        return true;
    }

    // Waits for the row of "Northern Lights" to list that release's details.
    bool northernShowsItsTaggedRelease(EditionComparisonView *comparison)
    {
        const auto filled = [&] {
            return rowOf(comparison, kNorthern) && !rowOf(comparison, kNorthern)->details().isEmpty() &&
                   comparison->releaseInfo().contains(kNorthern);
        };
        if (!QTest::qWaitFor(filled, test::kProcessWait))
            return false;
        const QList<EditionComparison::ReleaseDetail> expected{
            {"Label", "Polar Records"},   {"Catalog", "PLR 042"},
            {"Barcode", "5012345678900"}, {"Country", "GB"},
            {"Date", "2015-03-02"},       {"Original", "2015"},
            {"Producer", "Mark Hale"},    {"Engineer", "Jo Finch, Sam Ortiz, Mark Hale"},
            {"Mastering", "Iris Vale"}};
        const QList<EditionComparison::ReleaseDetail> details = rowOf(comparison, kNorthern)->details();
        if (details != expected)
            qWarning() << "details of the row:" << details.size();
        return details == expected;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::copyFolder(test::musicLibrary(), m_window.library.path()));
        const QList<QPair<QString, QList<QPair<double, double>>>> tones{
            {kNorthern, {{1.0, 0.25}, {0.9, 0.2}, {0.9, 0.2}}},
            {kRemaster, {{1.0, 0.3}, {1.0, 0.3}, {1.0, 0.3}}}};
        for (const auto &[folder, levels] : tones) {
            const QStringList files =
                QDir(m_window.library.filePath(folder)).entryList({"*.flac"}, QDir::Files, QDir::Name);
            QCOMPARE(files.size(), levels.size());
            for (qsizetype i = 0; i < files.size(); ++i)
                QVERIFY(retone(m_window.library.filePath(folder + QLatin1Char('/') + files[i]),
                               levels[i].first, levels[i].second));
        }
        m_window.startMpd();
    }

    void init() { QVERIFY(test::openLoadedWindow(m_window.vm, m_window.view, QSize(1000, 760))); }

    void cleanup()
    {
        m_window.closeWindow();
        Endpoints::clearOverrides();
        m_window.mpd->command(QStringLiteral("stop"));
        m_window.mpd->command(QStringLiteral("clear"));
        // Nothing of a test's scans may still run into the next.
        PlayerAnalysis::albumScanPool()->waitForDone();
    }

    void comparingFromTheRemasterShowsBothEditions()
    {
        EditionComparisonView *comparison = openComparison(kRemaster);
        QVERIFY(comparison);
        QCOMPARE(comparison->rows().size(), 2);
        // Equal totals (FLAC, no DR in the library yet): library order.
        EditionRow *first = comparison->rows().at(0);
        EditionRow *second = comparison->rows().at(1);
        QCOMPARE(first->edition().id, kNorthern);
        QCOMPARE(first->markers(), QStringList{"BEST"});
        QCOMPARE(second->edition().id, kRemaster);
        QCOMPARE(second->markers(), QStringList{"CURRENT"});
        for (EditionRow *row : {first, second}) {
            QVERIFY(row->pointsText().endsWith(QLatin1String("pts")));
            QCOMPARE(test::part<ChipLabel>(row, "format")->text(), QStringLiteral("FLAC"));
            QCOMPARE(test::textOf(row, "trackCount"), QStringLiteral("3 tracks"));
        }
        QCOMPARE(test::textOf(comparison, "artistAndTitle"),
                 QStringLiteral("Aurora Fields \u2014 Northern Lights"));

        // The window's scan requests reach the player state, and the rows follow the library it updates.
        QTRY_VERIFY_WITH_TIMEOUT(libraryAlbum(kNorthern).avgDR && libraryAlbum(kRemaster).avgDR,
                                 kAnalysisWait);
        for (const QString &id : {kNorthern, kRemaster})
            QTRY_COMPARE(rowOf(comparison, id)->drText(),
                         QStringLiteral("DR%1").arg(*libraryAlbum(id).avgDR));

        // Back: the album page's own face again.
        test::click(comparison, "backButton");
        QTRY_COMPARE(m_window.view->albumPage()->face(), AlbumDetailView::Face::Scrolling);
    }

    // The DR values the comparison measures are the library's: the album page's versions popover ranks
    // with them, and the background tasks' count of the DR cache takes in the files measured.
    void measuredValuesReachTheOtherViews()
    {
        // The load has counted the cache; it now holds three entries of other files and nothing else.
        QTRY_VERIFY(!m_window.vm->library()->genreEnrichRunning());
        const QString cache = AppPaths::dataDir() + QStringLiteral("/dr14");
        QVERIFY(QDir(cache).removeRecursively() && QDir().mkpath(cache));
        for (const char *name : {"a.dr14", "b.dr14", "c.dr14"}) {
            QFile other(cache + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        const auto cacheEntries = [&] {
            return qint64(QDir(cache).entryList(QDir::Files | QDir::NoDotAndDotDot).size());
        };

        // The page's rows are made before anything is measured.
        EditionComparisonView *comparison = openComparison(kNorthern);
        QVERIFY(comparison);
        QTRY_VERIFY_WITH_TIMEOUT(libraryAlbum(kNorthern).avgDR && libraryAlbum(kRemaster).avgDR,
                                 kAnalysisWait);

        test::click(comparison, "backButton");
        QTRY_COMPARE(m_window.view->albumPage()->face(), AlbumDetailView::Face::Scrolling);
        TrackRow *row = m_window.view->albumPage()->trackList()->rows().value(0);
        QVERIFY(row);
        test::click(row, "versionsBadge");
        QTRY_VERIFY(row->versionsPopover());
        const QList<VersionEntry *> entries = row->versionsPopover()->entries();
        QCOMPARE(entries.size(), 2);
        for (VersionEntry *entry : entries) {
            std::optional<qint64> dr;
            for (const QString &id : {kNorthern, kRemaster}) {
                for (const Track &track : libraryAlbum(id).tracks) {
                    if (track.file == entry->file())
                        dr = track.dr;
                }
            }
            QVERIFY2(dr, qPrintable(entry->file()));
            QCOMPARE(entry->drText(), QStringLiteral("DR%1").arg(*dr));
        }

        // Every file measured is in the cache by now, beside the three others.
        QCOMPARE(cacheEntries(), qint64(3 + 6));
        QTRY_COMPARE(m_window.vm->library()->dr14CacheCount(), cacheEntries());
    }

    void aSingleEditionIsBoldWithoutBest()
    {
        EditionComparisonView *comparison = openComparison(kNightTransit);
        QVERIFY(comparison);
        QCOMPARE(comparison->rows().size(), 1);
        EditionRow *row = comparison->rows().first();
        QCOMPARE(row->markers(), QStringList{"CURRENT"});
        QVERIFY(test::part<QLabel>(row, "editionTitle")->font().bold());
        QCOMPARE(test::part<ChipLabel>(row, "format")->text(), QStringLiteral("MP3"));
    }

    void thePlayButtonPlaysTheEditionsFirstFile()
    {
        EditionComparisonView *comparison = openComparison(kNorthern);
        QVERIFY(comparison);
        EditionRow *remaster = rowOf(comparison, kRemaster);
        QVERIFY(remaster);
        test::click(remaster, "playEdition");
        const QString first = libraryAlbum(kRemaster).tracks.first().file;
        QTRY_COMPARE_WITH_TIMEOUT(currentFile(*m_window.mpd), first, test::kProcessWait);
        m_window.mpd->command(QStringLiteral("pause 1"));
    }

    void theScanMeasuresAndAsksTheOwnerForTheAlbumWhereverItMoved()
    {
        auto asked = std::make_shared<QStringList>();
        auto page = standalonePage(kRemaster, asked);
        Gate gate;
        page->setAnalyser(gate.analyser());
        QSignalSpy finished(page.get(), &EditionComparisonView::scanFinished);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QTRY_VERIFY(gate.began > 0); // the first edition is being measured

        // A reload that reverses the library's order while the measurement runs.
        QList<Album> reversed = m_window.vm->library()->albums();
        std::reverse(reversed.begin(), reversed.end());
        m_window.vm->library()->setAlbums(reversed);
        const qsizetype northernAt = std::find_if(reversed.cbegin(), reversed.cend(),
                                                  [](const Album &a) { return a.id == kNorthern; }) -
                                     reversed.cbegin();
        QVERIFY(northernAt != 0); // where it was when the scan started
        gate.open();

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kAnalysisWait);
        const QList<Album> albums = m_window.vm->library()->albums();
        const auto indexOf = [&](const QString &id) {
            return std::find_if(albums.cbegin(), albums.cend(), [&](const Album &a) { return a.id == id; }) -
                   albums.cbegin();
        };
        QCOMPARE(indexOf(kNorthern), northernAt);
        QCOMPARE(*asked, (QStringList{QStringLiteral("%1 @%2").arg(kNorthern).arg(indexOf(kNorthern)),
                                      QStringLiteral("%1 @%2").arg(kRemaster).arg(indexOf(kRemaster))}));

        // The scan's own value is the truncated mean of the measured tracks ...
        const Album northern = libraryAlbum(kNorthern);
        qint64 sum = 0;
        for (const Track &track : northern.tracks) {
            QVERIFY(track.dr && *track.dr >= 1);
            sum += *track.dr;
        }
        QCOMPARE(page->computedDR().value(kNorthern), int(sum / northern.tracks.size()));
        // ... and the rows show the album DR the owner recorded, which takes precedence.
        QVERIFY(northern.avgDR);
        QTRY_COMPARE(rowOf(page.get(), kNorthern)->drText(), QStringLiteral("DR%1").arg(*northern.avgDR));
        const Album remaster = libraryAlbum(kRemaster);
        QVERIFY(remaster.avgDR);
        QTRY_COMPARE(rowOf(page.get(), kRemaster)->drText(), QStringLiteral("DR%1").arg(*remaster.avgDR));
        QVERIFY(test::shown(page.get(), "headerDR"));
        QVERIFY(rowOf(page.get(), kNorthern)->isVisible());

        // The page after its scan, written to $QUENLARK_SCREENSHOT_DIR/edition-comparison.png when set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = page->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("edition-comparison.png")));
    }

    void theTaggedReleaseFillsItsEditionsRow()
    {
        // The web service answers for the first edition's tagged release only: every search finds nothing.
        const auto server = test::openServiceFixture({Endpoints::Service::MusicBrainz});
        QVERIFY(serveTaggedReleaseOfNorthern(*server));

        EditionComparisonView *comparison = openComparison(kRemaster);
        QVERIFY(comparison);
        QVERIFY(northernShowsItsTaggedRelease(comparison));
        // The remaster's tagged release is unknown to the service: its row keeps its own tags.
        QTRY_VERIFY(server->requestCount("/ws/2/release/") >= 1);
        QVERIFY(!comparison->releaseInfo().contains(kRemaster));

        // With the DR values the scan measured, written to
        // $QUENLARK_SCREENSHOT_DIR/edition-comparison-releases.png when set.
        QTRY_VERIFY_WITH_TIMEOUT(libraryAlbum(kNorthern).avgDR && libraryAlbum(kRemaster).avgDR,
                                 kAnalysisWait);
        QTRY_COMPARE(rowOf(comparison, kRemaster)->drText(),
                     QStringLiteral("DR%1").arg(*libraryAlbum(kRemaster).avgDR));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = comparison->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("edition-comparison-releases.png")));
    }

    // The comparison of "Northern Lights", whose DR the library already knows, with what the web says of
    // it: the edition rows over the DR database's three entries with their details, tinted against the
    // album's DR. The whole page is written to $QUENLARK_SCREENSHOT_DIR/edition-comparison-online.png.
    void screenshotOfTheComparisonWithOnlineDetails()
    {
        // One web fixture answers every online look-up that the page makes and that the test serves.
        const auto web =
            test::openServiceFixture({Endpoints::Service::DrDatabase, Endpoints::Service::MusicBrainz});
        test::serveThreeEntries(*web);
        QVERIFY(serveTaggedReleaseOfNorthern(*web));

        const QList<Album> albums = m_window.vm->library()->albums();
        const qsizetype northern =
            std::find_if(albums.cbegin(), albums.cend(), [](const Album &a) { return a.id == kNorthern; }) -
            albums.cbegin();
        QVERIFY(northern < albums.size());
        QCoro::waitFor(m_window.vm->analysis()->scanDR14ForAlbum(int(northern)));
        QVERIFY(libraryAlbum(kNorthern).avgDR);

        EditionComparisonView *comparison = openComparison(kNorthern);
        QVERIFY(comparison);
        const auto detailed = [comparison] {
            const QList<LoudnessWarRow *> &rows = comparison->loudnessWarSection()->rows();
            return rows.size() == 3 && std::all_of(rows.cbegin(), rows.cend(), [](const LoudnessWarRow *row) {
                       return row->hasPressingLine();
                   });
        };
        QTRY_VERIFY(detailed());
        QVERIFY(northernShowsItsTaggedRelease(comparison));
        QCOMPARE(comparison->loudnessWarReferenceDR(), int(*libraryAlbum(kNorthern).avgDR));
        const auto measured = [comparison] {
            const QList<EditionRow *> rows = comparison->rows();
            return rows.size() == 2 && std::none_of(rows.cbegin(), rows.cend(), [](const EditionRow *row) {
                       return row->drText() == QStringLiteral("DR \u2026");
                   });
        };
        QTRY_VERIFY_WITH_TIMEOUT(measured(), kAnalysisWait);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget *content =
            comparison->findChild<QScrollArea *>(QStringLiteral("editionComparisonScroll"))->widget();
        const QImage image = content->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("edition-comparison-online.png")));
    }

    void leavingThePageMidScanAsksTheOwnerNothing()
    {
        auto asked = std::make_shared<QStringList>();
        auto page = standalonePage(kNorthern, asked);
        Gate gate;
        page->setAnalyser(gate.analyser());
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QTRY_VERIFY(gate.began > 0);

        page.reset(); // the page goes while its first edition is measured
        gate.open();
        PlayerAnalysis::albumScanPool()->waitForDone();
        QVERIFY(gate.ended > 0);
        QVERIFY(drainPostedEvents());
        QVERIFY(asked->isEmpty());
        // No further edition was started.
        QCOMPARE(gate.began.load(), gate.ended.load());
        QCOMPARE(gate.began.load(), 3);
    }

    // Values measured in an earlier run are in the analyser's cache only; the album page's other editions
    // show them without waiting for the comparison page, and without measuring anything again.
    void cachedValuesOfAnotherEditionShowOnTheAlbumPage()
    {
        QVERIFY(!libraryAlbum(kRemaster).avgDR);
        QStringList entries;
        for (const Track &track : libraryAlbum(kRemaster).tracks) {
            const QString path = QFileInfo(m_window.library.filePath(track.file.text())).canonicalFilePath();
            entries << DR14Analyzer::cacheFilePath(path);
            QVERIFY(QDir().mkpath(QFileInfo(entries.last()).path()));
            QFile entry(entries.last());
            // 17: a value these files never measure, so that it can only have come from the cache.
            QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(entry.write(DR14Analyzer::formatCacheEntry({17, -0.5f, -18.0f})) > 0);
        }
        const auto forgetEntries = qScopeGuard([&entries] {
            for (const QString &entry : std::as_const(entries))
                QFile::remove(entry);
        });

        m_window.view->navigation()->openAlbum(libraryAlbum(kNorthern));
        QTRY_VERIFY(m_window.view->albumPage() && m_window.view->albumPage()->album().id == kNorthern);
        const auto remasterDetails = [this] {
            auto *section = m_window.view->albumPage()->findChild<OtherEditionsSection *>();
            const QList<OtherEditionRow *> rows = section ? section->rows() : QList<OtherEditionRow *>();
            return rows.size() == 1 && rows.first()->edition().id == kRemaster ? rows.first()->detailTexts()
                                                                               : QStringList();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(remasterDetails().contains(QStringLiteral("DR17")),
                                  qPrintable(remasterDetails().join(u'|')), test::kProcessWait);
        QCOMPARE(libraryAlbum(kRemaster).avgDR, std::optional<qint64>(17));
        for (const Track &track : libraryAlbum(kRemaster).tracks)
            QCOMPARE(track.dr, std::optional<qint64>(17));
    }
};

QUENLARK_TEST_MAIN(EditionComparisonOnMpdTest)
#include "tst_editioncomparisononmpd.moc"
