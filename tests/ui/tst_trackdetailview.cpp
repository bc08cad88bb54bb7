/*
 * Tests the track detail page over the generated fixture library. It covers the sections and rows
 * shown for a FLAC, its remaster and an MP3, the order of tags, and the header with its album
 * link. It also covers the play, queue, back and analysis buttons, the other-version row, a file
 * that has been removed, a library replaced after opening, and a page closed while its work is
 * under way. fixtureAlbums builds the albums as the player groups them, and openPage shows a page
 * whose callbacks and queue requests are counted in a Page. Most tests wait through settled, which
 * tells when loading is done and versions are found, before they read rows.
 */
#include "core/AppSettings.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/WidgetLookup.h"
#include "ui/editions/OtherVersionRow.h"
#include "ui/editions/TrackDetailView.h"
#include "ui/kit/DRBar.h"
#include "ui/kit/DRReadout.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Rows = QList<TrackFacts::Row>;

const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
const QString kNight = QStringLiteral("The Quiet Hours/Night Transit");

// The fixture library as the player groups it, with the album fields the rows show.
QList<Album> fixtureAlbums()
{
    QList<Album> albums;
    for (const QString &folder : {kNorthern, kRemaster, kNight}) {
        // The first fixture track under each folder supplies the album-level fields. The trailing
        // slash stops the Northern Lights folder from matching the remaster's folder, whose name
        // begins the same way.
        const test::LibraryTrack &first = *std::find_if(
            test::libraryTracks().cbegin(), test::libraryTracks().cend(),
            [&](const test::LibraryTrack &t) { return t.file.startsWith(folder + QLatin1Char('/')); });
        albums << test::AlbumBuilder(test::libraryAlbum(folder))
                      .title(first.album)
                      .artist(first.albumArtist)
                      .date(first.date)
                      .originalDate(first.originalDate)
                      .label(first.label);
    }
    // albums[1] is the remaster, following the folder order above. Its first track gets DR 12 and
    // a 10 s duration, which its version row later shows as DR12 and 0:10.
    albums[1].tracks[0] = test::TrackBuilder(albums[1].tracks[0]).dr(12).duration(10);
    return albums;
}

// Returns a default Track when no album holds the file.
Track trackOf(const QList<Album> &albums, const QString &file)
{
    for (const Album &album : albums) {
        for (const Track &track : album.tracks) {
            if (track.file == file)
                return track;
        }
    }
    return {};
}

// A shown page for one file of the library and what it asked for.
struct Page {
    std::unique_ptr<TrackDetailView> view;
    int plays = 0;
    int enqueues = 0;
    int dismissals = 0;
    // Files played through a version's play button, meaning any play whose file is not the page's
    // own.
    QStringList playedFiles;
    QList<Album> selectedAlbums;
};

// With albumCallback false, onSelectAlbum stays unset, which is the case where the album line and
// the version rows are not links.
std::unique_ptr<Page> openPage(const Track &track, const QList<Album> &albums, bool albumCallback = true)
{
    auto page = std::make_unique<Page>();
    // The lambdas capture this raw pointer. It stays valid because the Page lives on the heap and
    // only its unique_ptr is moved.
    Page *p = page.get();
    TrackDetailView::Inputs inputs;
    inputs.track = track;
    inputs.allAlbums = albums;
    inputs.onDismiss = [p] { ++p->dismissals; };
    if (albumCallback)
        inputs.onSelectAlbum = [p](const Album &album) { p->selectedAlbums << album; };
    page->view = std::make_unique<TrackDetailView>(std::move(inputs));
    // The window's queue: a play of the page's own file is a play of the track, any other a copy's.
    auto *queue = new QueueRequests(page->view.get());
    QObject::connect(queue, &QueueRequests::playFileRequested, queue,
                     [p, own = track.file](const QString &file) {
                         if (file == own)
                             ++p->plays;
                         else
                             p->playedFiles << file;
                     });
    // Every enqueue counts, whatever its file.
    QObject::connect(queue, &QueueRequests::fileRequested, queue, [p](const QString &) { ++p->enqueues; });
    page->view->resize(800, 900);
    page->view->show();
    return page;
}

bool settled(const TrackDetailView &view)
{
    // Both conditions are needed: loading can end before the search for other versions has
    // reported.
    return !view.loading() && view.versionsFound();
}

} // namespace

// The track detail page over the generated library, probed with the real ffprobe.
class TestTrackDetailView : public QObject {
    Q_OBJECT

private:
    // Built once in initTestCase and shared by every test.
    QList<Album> m_albums;

private Q_SLOTS:
    void initTestCase()
    {
        AppSettings::shared()->setMusicLibraryPath(test::musicLibrary());
        // With no analysis application set, the analysis button stays hidden, as the check near
        // the end of theFlacTracksRows shows.
        AppSettings::shared()->setAnalysisApplication(QString());
        m_albums = fixtureAlbums();
    }

    void theFlacTracksRows()
    {
        const Track track = trackOf(m_albums, kNorthern + QStringLiteral("/01 Morning Frost.flac"));
        auto page = openPage(track, m_albums);
        TrackDetailView &view = *page->view;
        // Right after it is built, the page is loading and shows a child named loading.
        QVERIFY(view.loading());
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("loading")));
        QTRY_VERIFY(settled(view));

        // There is no Dynamic Range section here, unlike the remaster, whose track was given a DR
        // value. The count in parentheses is the number of other versions.
        QCOMPARE(view.sectionTitles(), (QStringList{"Audio", "File", "Tags", "Other versions (1)"}));
        // The bitrate depends on the encoded file, so its expected value is read from the view
        // itself and only its form is checked further down.
        QCOMPARE(view.shownRows(QStringLiteral("Audio")), (Rows{{"Codec", "FLAC (Free Lossless Audio Codec)"},
                                                                {"Sample Rate", "44.1 kHz"},
                                                                {"Bit Depth", "16 bit"},
                                                                {"Sample Format", "s16"},
                                                                {"Channels", "2 (stereo)"},
                                                                {"Duration", "0:10 (10.000s)"},
                                                                {"Bitrate", bitrateOf(view)}}));
        // The expected size comes from the file on disk, found under the configured library path.
        const QString path = AppSettings::shared()->musicLibraryPath() + QLatin1Char('/') + track.file;
        QCOMPARE(view.shownRows(QStringLiteral("File")),
                 (Rows{{"Path", track.file},
                       {"Format", "raw FLAC"},
                       {"Size", TrackFacts::formatFileSize(QFileInfo(path).size())}}));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+ kbps$")).match(bitrateOf(view)).hasMatch());

        // Tags: the MusicBrainz identifiers and the encoder's note hidden, the rest by key in plain order.
        QStringList keys;
        for (const TrackFacts::Row &row : view.shownRows(QStringLiteral("Tags")))
            keys << row.label;
        // The order is by code point, so upper-case keys such as LABEL and PERFORMER come before
        // lower-case ones such as album.
        QCOMPARE(keys, (QStringList{"LABEL", "ORIGINALDATE", "PERFORMER", "album", "album_artist", "artist",
                                    "composer", "date", "disc", "genre", "title", "track"}));
        QCOMPARE(view.shownRows(QStringLiteral("Tags")).at(0).value, QStringLiteral("Polar Records"));

        // The header: the album line opens the album that holds the file.
        QCOMPARE(view.findChild<TextLabel *>(QStringLiteral("title"))->text(),
                 QStringLiteral("Morning Frost"));
        QCOMPARE(view.findChild<TextLabel *>(QStringLiteral("artist"))->text(),
                 QStringLiteral("Aurora Fields"));
        QVERIFY(view.albumLinkTarget());
        QCOMPARE(view.albumLinkTarget()->id, kNorthern);
        // Each button is clicked once, and each one's callback or queue request is counted once.
        // Back counts as a dismissal.
        view.findChild<QAbstractButton *>(QStringLiteral("albumLink"))->click();
        view.findChild<QAbstractButton *>(QStringLiteral("play"))->click();
        view.findChild<QAbstractButton *>(QStringLiteral("addToQueue"))->click();
        view.findChild<QAbstractButton *>(QStringLiteral("back"))->click();
        QCOMPARE(page->selectedAlbums.size(), 1);
        QCOMPARE(page->selectedAlbums.at(0).id, kNorthern);
        QCOMPARE(page->plays, 1);
        QCOMPARE(page->enqueues, 1);
        QCOMPARE(page->dismissals, 1);
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("analysis"))->isVisibleTo(&view));

        // The remaster's row: its play button plays its file, the row opens its album.
        const QList<OtherVersionRow *> rows = view.findChildren<OtherVersionRow *>();
        QCOMPARE(rows.size(), 1);
        OtherVersionRow *row = rows.at(0);
        QCOMPARE(row->version().id, kRemaster + QStringLiteral("/01 Morning Frost.flac"));
        QCOMPARE(row->findChild<TextLabel *>(QStringLiteral("albumTitle"))->text(),
                 QStringLiteral("Northern Lights"));
        // The DR widget's inner label shows the value given to the remaster's track in
        // fixtureAlbums.
        QCOMPARE(row->findChild<QWidget *>(QStringLiteral("dr"))->findChild<TextLabel *>()->text(),
                 QStringLiteral("DR12"));
        QCOMPARE(row->findChild<TextLabel *>(QStringLiteral("duration"))->text(), QStringLiteral("0:10"));
        QCOMPARE(row->findChild<TextLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("Polar Records"));
        // The original date is shown by its year in parentheses.
        QCOMPARE(row->findChild<TextLabel *>(QStringLiteral("originalDate"))->text(),
                 QStringLiteral("(orig. 2015)"));
        // The row shows a pointing hand because an album callback was given.
        QCOMPARE(row->cursor().shape(), Qt::PointingHandCursor);
        row->playButton()->click();
        // The version's file differs from the page's own, so the play lands in playedFiles and not
        // in plays.
        QCOMPARE(page->playedFiles, QStringList{row->version().id});
        // A click away from the play button opens the version's album, which becomes the second
        // selected album.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
        QCOMPARE(page->selectedAlbums.size(), 2);
        QCOMPARE(page->selectedAlbums.at(1).id, kRemaster);
    }

    void theRemasterAndTheMp3()
    {
        struct Case {
            QString file;
            QStringList sections;
            Rows audioWithoutTimes; // the rows whose values do not follow the encoder
        };
        // The remaster adds a Dynamic Range section, and the MP3 has no Bit Depth row.
        const QList<Case> cases{
            {kRemaster + QStringLiteral("/01 Morning Frost.flac"),
             {"Audio", "File", "Tags", "Dynamic Range", "Other versions (1)"},
             {{"Codec", "FLAC (Free Lossless Audio Codec)"},
              {"Sample Rate", "96.0 kHz"},
              {"Bit Depth", "24 bit"},
              {"Sample Format", "s32"},
              {"Channels", "2 (stereo)"}}},
            {kNight + QStringLiteral("/1-01 Departure Board.mp3"),
             {"Audio", "File", "Tags"},
             {{"Codec", "MP3 (MPEG audio layer 3)"},
              {"Sample Rate", "44.1 kHz"},
              {"Sample Format", "fltp"},
              {"Channels", "2 (stereo)"}}},
        };
        for (const Case &c : cases) {
            auto page = openPage(trackOf(m_albums, c.file), m_albums);
            QTRY_VERIFY(settled(*page->view));
            QCOMPARE(page->view->sectionTitles(), c.sections);
            const Rows audio = page->view->shownRows(QStringLiteral("Audio"));
            // The fixed rows come first, then Duration. Only its "0:10 (10." start is compared,
            // because the fractional seconds depend on the encoder.
            QCOMPARE(audio.mid(0, c.audioWithoutTimes.size()), c.audioWithoutTimes);
            QCOMPARE(audio.at(c.audioWithoutTimes.size()).label, QStringLiteral("Duration"));
            QVERIFY(audio.at(c.audioWithoutTimes.size()).value.startsWith(QStringLiteral("0:10 (10.")));
        }
        // The DR section of the remaster's first track: DR12 in the DR colour, the bar 60 % filled.
        auto page = openPage(trackOf(m_albums, cases[0].file), m_albums);
        QTRY_VERIFY(settled(*page->view));
        QCOMPARE(page->view->shownRows(QStringLiteral("Dynamic Range")), (Rows{{"DR Value", "DR12"}}));
        auto *readout = page->view->findChild<DRReadout *>(QStringLiteral("drReadout"));
        QCOMPARE(readout->text()->colorRole(), SystemColor::Yellow);
        // The bar's outer size is fixed at 80x6, whatever its fill.
        QCOMPARE(readout->bar()->size(), QSize(80, 6));
    }

    void aRemovedFileCannotBeRead()
    {
        QTemporaryDir library;
        // Works on a copy of the library, so the removed file is gone only for this test.
        QVERIFY(test::copyFolder(test::musicLibrary(), library.path()));
        const QString file = kNorthern + QStringLiteral("/02 Harbour Lights.flac");
        QVERIFY(QFile::remove(library.filePath(file)));
        AppSettings::shared()->setMusicLibraryPath(library.path());
        auto page = openPage(trackOf(m_albums, file), m_albums, false);
        QTRY_VERIFY(settled(*page->view));
        // The path is restored before the checks, because a failing comparison returns at once and
        // would otherwise leave later tests on the copy.
        AppSettings::shared()->setMusicLibraryPath(test::musicLibrary());
        // The file could not be read, so there is no Tags section, Audio shows one unlabelled
        // message row, and File shows only the path.
        QCOMPARE(page->view->sectionTitles(), (QStringList{"Audio", "File", "Other versions (1)"}));
        QCOMPARE(page->view->shownRows(QStringLiteral("Audio")), (Rows{{"", "The file could not be read."}}));
        QCOMPARE(page->view->shownRows(QStringLiteral("File")), (Rows{{"Path", file}}));
        // Without an album callback the album line is plain text, and a version's row is no link.
        QVERIFY(!page->view->albumLinkTarget());
        QVERIFY(!page->view->findChild<QAbstractButton *>(QStringLiteral("albumLink")));
        OtherVersionRow *row = page->view->findChild<OtherVersionRow *>();
        // No cursor was set on the row, because there is no callback to open its album.
        QVERIFY(!row->testAttribute(Qt::WA_SetCursor));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
        QVERIFY(page->selectedAlbums.isEmpty());
    }

    void theAnalysisButtonNamesTheProgramAndReportsAFailure()
    {
        // The path does not exist, so launching the program must fail.
        AppSettings::shared()->setAnalysisApplication(QStringLiteral("/nonexistent/ostrelin"));
        auto page =
            openPage(trackOf(m_albums, kNorthern + QStringLiteral("/01 Morning Frost.flac")), m_albums);
        auto *button = page->view->findChild<QAbstractButton *>(QStringLiteral("analysis"));
        QVERIFY(button->isVisibleTo(page->view.get()));
        // The button's accessible name is the program's file name, without its folder.
        QCOMPARE(button->accessibleName(), QStringLiteral("ostrelin"));
        button->click();
        auto *failure = page->view->findChild<TextLabel *>(QStringLiteral("launchFailure"));
        // After the failed launch, a label reports it with non-empty text.
        QVERIFY(failure->isVisibleTo(page->view.get()));
        QVERIFY(!failure->text().isEmpty());
        AppSettings::shared()->setAnalysisApplication(QString());
        // Clearing the setting hides the button on the page that is already open.
        QVERIFY(!button->isVisibleTo(page->view.get()));
    }

    void aNewLibraryFindsTheVersionsAgain()
    {
        const Track track = trackOf(m_albums, kNorthern + QStringLiteral("/01 Morning Frost.flac"));
        // Only the first album is given, so there is no other version to find.
        auto page = openPage(track, {m_albums.at(0)});
        QTRY_VERIFY(settled(*page->view));
        QVERIFY(page->view->otherVersions().isEmpty());
        QVERIFY(!page->view->sectionTitles().contains(QStringLiteral("Other versions (1)")));

        // The spy is attached before the new library is set, so it counts exactly one emission.
        QSignalSpy found(page->view.get(), &TrackDetailView::otherVersionsChanged);
        page->view->setAllAlbums(m_albums);
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(page->view->otherVersions().size(), 1);
        QVERIFY(page->view->sectionTitles().contains(QStringLiteral("Other versions (1)")));
    }

    // A library read again with new tags of the page's file: the header keeps the track it was given, while
    // the album line still finds the album that holds the file.
    void theHeaderKeepsTheTrackItWasGiven()
    {
        const Track track = trackOf(m_albums, kNorthern + QStringLiteral("/01 Morning Frost.flac"));
        auto page = openPage(track, m_albums);
        QList<Album> retagged = m_albums;
        for (Album &album : retagged) {
            for (Track &each : album.tracks) {
                if (each.file == track.file) {
                    each.title = QStringLiteral("Morning Frost (Edit)");
                    each.artist = QStringLiteral("Aurora Fields & Friends");
                }
            }
        }
        page->view->setAllAlbums(retagged);
        // The header keeps the title and artist the page was given and ignores the new tags.
        QCOMPARE(test::textOf(page->view.get(), QStringLiteral("title")), track.title);
        QCOMPARE(test::textOf(page->view.get(), QStringLiteral("artist")), track.artist);
        QCOMPARE(page->view->track(), track);
        QVERIFY(page->view->albumLinkTarget());
        // The album link is still found by the file's location, not by its tags.
        QCOMPARE(page->view->albumLinkTarget()->id, kNorthern);
    }

    void aResultForAClosedPageIsDropped()
    {
        auto page =
            openPage(trackOf(m_albums, kNorthern + QStringLiteral("/01 Morning Frost.flac")), m_albums);
        // The page is destroyed while its probe and search are still running, so their results
        // come back to a page that no longer exists.
        page->view.reset(); // the probe and the search are under way
        // A later page's results prove the earlier ones have come back meanwhile, and landed nowhere.
        auto later = openPage(trackOf(m_albums, kNight + QStringLiteral("/1-02 Sodium Glow.mp3")), m_albums);
        QTRY_VERIFY(settled(*later->view));
        // The first File row is the later page's own path, so none of the earlier page's results
        // reached it.
        QCOMPARE(later->view->shownRows(QStringLiteral("File")).at(0).value,
                 kNight + QStringLiteral("/1-02 Sodium Glow.mp3"));
    }

private:
    // Returns the value of the Audio section's Bitrate row, or an empty string when there is no
    // such row.
    static QString bitrateOf(const TrackDetailView &view)
    {
        for (const TrackFacts::Row &row : view.shownRows(QStringLiteral("Audio"))) {
            if (row.label == QLatin1String("Bitrate"))
                return row.value;
        }
        return {};
    }
};

QUENLARK_TEST_MAIN(TestTrackDetailView)
#include "tst_trackdetailview.moc"
