/*
 * Exercises AlbumDetailView through a page built over fake inputs: its rating and DR-scan actions
 * append to a shared Recorder, and its release look-ups find nothing but read file tags through a
 * slow coroutine. Each test drives the page (tapping a row, replacing album values, filling cover
 * slots by hand, destroying the page) and checks its face, rows, state and other-editions section.
 * The page's work runs asynchronously on the work pool, so most checks wait with QTRY macros or
 * drain the pool first. The TagReads hold flag keeps a tag read in flight while a test swaps the
 * album underneath it.
 */
#include "core/WorkPool.h"
#include "support/AlbumBuilder.h"
#include "support/EventLoop.h"
#include "support/TestEnvironment.h"
#include "support/player/NoReleaseFound.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/album/OtherEditionsSection.h"
#include "ui/editions/TrackDetailView.h"
#include "ui/kit/DRBadge.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Builds track `index` of `folder`, with a one-based file name and a zero-based id: folder "A" and
// index 2 give file "A/3.flac", id "A-2" and title "Song 3". The rating test relies on that id.
Track track(const QString &folder, int index, qint64 rating = 0)
{
    return test::TrackBuilder(folder + QStringLiteral("/%1.flac").arg(index + 1))
        .id(folder + QStringLiteral("-%1").arg(index))
        .title(QStringLiteral("Song %1").arg(index + 1))
        .artist(QStringLiteral("Artist"))
        .rating(rating);
}

// Builds an album of `tracks` tracks titled "Album " + folder. Two albums count as editions of
// each other in these tests only after one's title is set to the other's, as "Album C" matches
// album("C").
Album album(const QString &folder, int tracks = 3)
{
    QList<Track> songs;
    for (int i = 0; i < tracks; ++i)
        songs << track(folder, i);
    return test::AlbumBuilder(folder)
        .title(QStringLiteral("Album ") + folder)
        .artist(QStringLiteral("Artist"))
        .tracks(songs);
}

// How a page's tag reads went: the files asked for, and a hold that keeps every read waiting while set.
struct TagReads {
    // Paths in the order the page asked for them; a test reads its size to know a read has
    // started.
    QStringList files;
    // Counts reads that returned their tags, which happens only after the pause and any hold.
    int finished = 0;
    // While true, every read that has passed its pause keeps polling and never returns.
    bool hold = false;
};

// What the page asked of the window.
struct Recorder {
    // Each index passed to onScanDR; in these tests it equals the shown album's position in the
    // library, e.g. 1 for {Z, shown}.
    QList<int> drScans;
    // Pairs of track id and stars, in the order the rows asked for them.
    QList<std::pair<QString, int>> ratings;
    // Shared with the tag-reading coroutine so that tests can hold reads and count them.
    std::shared_ptr<TagReads> tagReads = std::make_shared<TagReads>();
};

// Look-ups that find nothing, reading a file's tags after a short pause (and while `reads` holds them);
// the tags name the file read.
ReleaseIdentifier::LookUps slowLookUps(std::shared_ptr<TagReads> reads)
{
    // The coroutine captures `reads` by shared pointer, so a read still running after its page is
    // destroyed keeps a valid TagReads.
    return test::lookUpsFindingNothing([reads](QString path) -> QCoro::Task<QMap<QString, QString>> {
        reads->files.append(path);
        // The 30 ms pause keeps each read pending long enough for a test to replace the album or
        // destroy the page first.
        co_await QCoro::sleepFor(30ms);
        // Polls every 5 ms so that clearing the flag releases the read within a few milliseconds.
        while (reads->hold)
            co_await QCoro::sleepFor(5ms);
        ++reads->finished;
        // The label is the path's last two sections, e.g. "A/1.flac" stays "A/1.flac", which lets
        // a test tell which file's tags reached the page.
        co_return QMap<QString, QString>{{QStringLiteral("LABEL"), path.section(QLatin1Char('/'), -2)}};
    });
}

// Returns the page already shown at 800x600, since several checks need visible widgets and
// laid-out rows.
std::unique_ptr<AlbumDetailView> page(const Album &shown, const QList<Album> &library,
                                      const std::shared_ptr<Recorder> &recorder)
{
    AlbumDetailView::Inputs inputs;
    inputs.album = shown;
    inputs.allAlbums = library;
    inputs.releaseLookUps = slowLookUps(recorder->tagReads);
    AlbumDetailView::Actions &actions = inputs.actions;
    actions.onSetRating = [recorder](const Track &t, int stars) { recorder->ratings.append({t.id, stars}); };
    // Completes at once after recording, so a scan never keeps the page waiting.
    actions.onScanDR = [recorder](int index) -> QCoro::Task<> {
        recorder->drScans.append(index);
        co_return;
    };
    auto view = std::make_unique<AlbumDetailView>(std::move(inputs));
    view->resize(800, 600);
    view->show();
    return view;
}

// A solid square of the given side, used both as an in-memory cover and saved as a file for
// decoding.
QImage picture(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class TestAlbumDetailView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected slots for each mix of embedded cover and folder image files. An embedded cover with
    // no files becomes one slot whose path is empty; files without a cover leave slot 0 empty and
    // ask for it to be decoded first.
    void coverReconciliation_data()
    {
        QTest::addColumn<bool>("hasCover");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("coverInSlot0");
        QTest::addColumn<bool>("decodeFirst");
        const QStringList two{QStringLiteral("/a/front.jpg"), QStringLiteral("/a/back.jpg")};
        QTest::newRow("cover and files") << true << two << two << true << false;
        QTest::newRow("cover, no files") << true << QStringList() << QStringList{QString()} << true << false;
        QTest::newRow("files, no cover") << false << two << two << false << true;
        QTest::newRow("neither") << false << QStringList() << QStringList() << false << false;
    }

    void coverReconciliation()
    {
        QFETCH(bool, hasCover);
        QFETCH(QStringList, files);
        QFETCH(QStringList, paths);
        QFETCH(bool, coverInSlot0);
        QFETCH(bool, decodeFirst);
        // An 8x8 image stands for the embedded cover; only its presence matters here.
        const std::optional<QImage> cover = hasCover ? std::optional<QImage>(picture(8)) : std::nullopt;
        const AlbumDetailView::CoverSlots covers = AlbumDetailView::reconcileCovers(cover, files);
        QCOMPARE(covers.paths, paths);
        // There is one image slot per path, whether filled or not.
        QCOMPARE(covers.images.size(), paths.size());
        QCOMPARE(!covers.images.isEmpty() && covers.images.first().has_value(), coverInSlot0);
        QCOMPARE(covers.decodeFirst, decodeFirst);
    }

    void theFaceFollowsTheSelectionAndTheTasksRunAgainOnTheWayBack()
    {
        const Album shown = album(QStringLiteral("A"));
        auto recorder = std::make_shared<Recorder>();
        auto view = page(shown, {album(QStringLiteral("Z")), shown}, recorder);
        // The scan is requested once with index 1, the shown album's place in the library {Z,
        // shown}.
        QTRY_COMPARE(recorder->drScans, QList<int>{1});
        QCOMPARE(view->face(), AlbumDetailView::Face::Scrolling);

        // Tapping row 1 switches the page to a detail view of that row's track.
        view->trackList()->rows().at(1)->inputs().onTap();
        QCOMPARE(view->face(), AlbumDetailView::Face::TrackDetail);
        auto *detail = qobject_cast<TrackDetailView *>(view->faceWidget());
        QVERIFY(detail);
        QCOMPARE(detail->track().file, shown.tracks.at(1).file);
        detail->findChild<QAbstractButton *>(QStringLiteral("back"))->click();
        QCOMPARE(view->face(), AlbumDetailView::Face::Scrolling);
        // Returning to the scrolling face runs the page's tasks again, so a second scan with the
        // same index is recorded.
        QTRY_COMPARE(recorder->drScans, (QList<int>{1, 1}));
    }

    void anAlbumMissingFromTheLibraryShowsItsOwnTracksAndAsksNoScan()
    {
        auto recorder = std::make_shared<Recorder>();
        const Album shown = album(QStringLiteral("A"), 4);
        auto view = page(shown, {album(QStringLiteral("B"))}, recorder);
        // With the album absent from the library, the live album falls back to the album the page
        // was given.
        QCOMPARE(view->liveAlbum().id, shown.id);
        QCOMPARE(view->trackList()->rows().size(), 4);
        // The label is the tag read's value for the first file; seeing it proves the tasks
        // finished before drScans is checked.
        QTRY_COMPARE(view->state()->fileTags().label, QStringLiteral("A/1.flac")); // the tasks have run
        QVERIFY(recorder->drScans.isEmpty());
    }

    void loadCoverImageIfNeededIgnoresWhatItShould()
    {
        QTemporaryDir folder;
        const QString one = folder.filePath(QStringLiteral("one.png"));
        const QString two = folder.filePath(QStringLiteral("two.png"));
        const QString three = folder.filePath(QStringLiteral("three.png"));
        QVERIFY(picture(1200).save(one));
        QVERIFY(picture(40).save(two));
        QVERIFY(picture(60).save(three));
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), {}, recorder);
        AlbumPageState *state = view->state();
        // The page's own cover load (no cover, no files) ends before the slots are set by hand.
        QSignalSpy ownLoad(state, &AlbumPageState::coverImagesChanged);
        // Waits out the page's own cover load first, so that its signal is neither counted by the
        // spy below nor overwrites the slots set by hand.
        QVERIFY(ownLoad.wait());
        const QImage filled = picture(4);
        // Slot 0 holds a 4x4 image for one.png; slot 1 points at two.png and is empty.
        state->setArtwork({one, two}, {filled, std::nullopt});
        QSignalSpy changes(state, &AlbumPageState::coverImagesChanged);

        // Index -1 and index 2 lie outside the two slots, and slot 0 is already filled, so only
        // the call for slot 1 decodes anything; hence exactly one change signal.
        view->loadCoverImageIfNeeded(-1);
        view->loadCoverImageIfNeeded(2);
        view->loadCoverImageIfNeeded(0); // already filled
        view->loadCoverImageIfNeeded(1);
        QTRY_VERIFY(state->coverImages().at(1).has_value());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(state->coverImages().at(0)->size(), filled.size());
        // two.png was saved at 40x40 and is smaller than the display size, so it keeps its size.
        QCOMPARE(state->coverImages().at(1)->size(), QSize(40, 40));

        // Results for a slot that is gone, or that now holds another file, are dropped.
        state->setArtwork({one, two}, {std::nullopt, std::nullopt});
        // This decode is for two.png in slot 1; the next calls shrink the list to one slot and
        // then put three.png in slot 1, so its result must be dropped.
        view->loadCoverImageIfNeeded(1);
        state->setArtwork({one}, {std::nullopt});
        view->loadCoverImageIfNeeded(1); // out of range now
        state->setArtwork({one, three}, {std::nullopt, std::nullopt});
        // Drains the pool, then processes events so that any queued result would have been
        // delivered before checking.
        workPool()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!state->coverImages().at(1).has_value());

        // Decoded at the size it is shown, never larger.
        view->setCoverDisplaySize(QSize(300, 300));
        view->loadCoverImageIfNeeded(0);
        QTRY_VERIFY(state->coverImages().at(0).has_value());
        QCOMPARE(state->coverImages().at(0)->size(), QSize(300, 300));
    }

    void aFinishedDrScanShowsInTheRows()
    {
        auto recorder = std::make_shared<Recorder>();
        Album shown = album(QStringLiteral("A"));
        auto view = page(shown, {shown}, recorder);
        const QList<TrackRow *> rows = view->trackList()->rows();
        for (Track &t : shown.tracks)
            t.dr = 11;
        view->setAllAlbums({shown});
        // The same row objects survive the library update, so rows are updated in place and not
        // rebuilt.
        QCOMPARE(view->trackList()->rows(), rows); // updated in place
        const QList<DRBadge *> badges = view->trackList()->findChildren<DRBadge *>();
        QVERIFY(!badges.isEmpty());
        for (const DRBadge *badge : badges)
            QCOMPARE(badge->dr(), 11);
    }

    // One album's new values at its place: the page album's show in the rows, another edition's in the
    // other editions; a library that is not the same albums in the same places is taken whole.
    void newValuesOfOneAlbumReachTheRowsAndTheOtherEditions()
    {
        auto recorder = std::make_shared<Recorder>();
        const Album shown = album(QStringLiteral("A"));
        Album edition = album(QStringLiteral("B"));
        // Giving B the shown album's title makes it the one other edition; C keeps its own title
        // and stays out.
        edition.title = shown.title;
        QList<Album> library{edition, album(QStringLiteral("C")), shown};
        auto view = page(shown, library, recorder);
        QTRY_COMPARE(view->otherEditions(), QList<Album>{edition});
        const QList<TrackRow *> rows = view->trackList()->rows();

        library[0].tracks[0].dr = 9;
        // Position 0 is the other edition, so only the section's value changes, and it does so
        // without waiting for a new search.
        view->setAlbumValuesAt(library, 0);
        QCOMPARE(view->otherEditions(), QList<Album>{library[0]});

        for (Track &t : library[2].tracks)
            t.dr = 12;
        // Position 2 is the page's own album, so the live album and its row badges take the new DR
        // values.
        view->setAlbumValuesAt(library, 2);
        QCOMPARE(view->liveAlbum(), library[2]);
        QCOMPARE(view->trackList()->rows(), rows); // updated in place
        for (const DRBadge *badge : view->trackList()->findChildren<DRBadge *>())
            QCOMPARE(badge->dr(), 12);

        // A one-album library differs from the old three in content and places, so it replaces
        // everything; the new search finds no edition.
        view->setAlbumValuesAt({library[2]}, 0);
        QCOMPARE(view->liveAlbum(), library[2]);
        QTRY_VERIFY(view->otherEditions().isEmpty());
    }

    // The library is searched for other editions off the page's thread: the section fills when the search
    // lands, and a search for an album value that was replaced in the meantime lands nothing.
    void theOtherEditionsLandLaterAndOnlyForTheLatestAlbumValue()
    {
        auto recorder = std::make_shared<Recorder>();
        const Album shown = album(QStringLiteral("A"));
        Album sameTitle = album(QStringLiteral("B"));
        sameTitle.title = shown.title;
        Album renamed = shown;
        renamed.title = QStringLiteral("Album C");
        // album("C") is titled "Album C", the same as `renamed`, so it is the edition expected
        // after the rename.
        const Album renamedsEdition = album(QStringLiteral("C"));
        auto view = page(shown, {sameTitle, renamedsEdition, shown}, recorder);
        QSignalSpy landed(view.get(), &AlbumDetailView::otherEditionsChanged);
        // The first search lands here only if the pool finished it before the page awaited it; either way
        // nothing of it may come after the new value.
        const qsizetype landedBefore = landed.size();
        view->setAlbum(renamed);

        const auto *section = view->findChild<OtherEditionsSection *>();
        // If the first search landed before, its row is there until the second search replaces it.
        QTRY_VERIFY(section->rows().size() == 1 && section->rows().first()->edition() == renamedsEdition);
        QVERIFY(view->sectionSlot(AlbumDetailView::Slot::OtherEditions)->isVisibleTo(view.get()));
        workPool()->waitForDone();
        // Both the pool's results and their queued deliveries must be complete before the final
        // counts can be relied on.
        QVERIFY(test::queuedCallsDelivered());
        QCOMPARE(view->otherEditions(), QList<Album>{renamedsEdition});
        // Exactly one more landing after the rename: the search for the old value added nothing.
        QCOMPARE(landed.size(), landedBefore + 1);
    }

    void rowsShowThePageAlbumsRatingsAndAStarClickUpdatesIt()
    {
        auto recorder = std::make_shared<Recorder>();
        Album rated = album(QStringLiteral("A"));
        rated.tracks[1].rating = 4;
        // The library's copy has no ratings, so the row's rating of 4 can only come from the album
        // the page was given.
        auto view = page(rated, {album(QStringLiteral("A"))}, recorder); // the library carries no ratings
        QCOMPARE(view->trackList()->rows().at(1)->inputs().track.rating, 4);
        view->trackList()->rows().at(2)->inputs().onSetRating(3);
        // Row 2's track id is "A-2" by the track helper's scheme.
        QCOMPARE(recorder->ratings, (QList<std::pair<QString, int>>{{QStringLiteral("A-2"), 3}}));
        QCOMPARE(view->album().tracks.at(2).rating, 3);
        // The shown rating of the library's track, weighed against the page's album, reflects the
        // star click.
        QCOMPARE(AlbumTrackList::shownRating(view->liveAlbum().tracks.at(2), view->album()), 3);
    }

    void aSupersededAlbumValueWritesNothing()
    {
        auto recorder = std::make_shared<Recorder>();
        Album first = album(QStringLiteral("A"));
        auto view = page(first, {}, recorder);
        QStringList labels;
        connect(view->state(), &AlbumPageState::fileTagsChanged, view.get(),
                [&] { labels.append(view->state()->fileTags().label); });
        // Set before the first read finishes its 30 ms pause, so the run started for the first
        // album value stalls inside the read.
        recorder->tagReads->hold = true;
        QTRY_COMPARE(recorder->tagReads->files.size(), 1); // the first run waits on the file's tags
        Album second = first;
        // Only the first file changes, so the second run's tag read reports "B/1.flac" and the two
        // runs are told apart by label.
        second.tracks[0].file = QStringLiteral("B/1.flac");
        view->setAlbum(second);
        recorder->tagReads->hold = false;
        // Both runs' reads must finish; the label list then shows that only the second value's
        // result was written.
        QTRY_COMPARE(recorder->tagReads->finished, 2);
        QTRY_COMPARE(labels, QStringList{QStringLiteral("B/1.flac")});
        // The album has no cover and no image files, so the cover load leaves no slots at all.
        QVERIFY(view->state()->coverImages().isEmpty()); // no cover anywhere: the cover load writes none
    }

    void aPageGoneBeforeItsRunsEndIsNotTouched()
    {
        auto recorder = std::make_shared<Recorder>();
        auto view = page(album(QStringLiteral("A")), {}, recorder);
        // Waits until the release run has started its tag read, so the read is still pending when
        // the page is destroyed.
        QTRY_COMPARE(recorder->tagReads->files.size(), 1);
        view.reset();
        bool ended = false;
        // 100 ms is longer than the read's 30 ms pause, so the read returns while the test is
        // still running, after the page is gone.
        QTimer::singleShot(100ms, [&] { ended = true; });
        QTRY_VERIFY(ended); // the release run's late tags find no page
    }
};

QUENLARK_TEST_MAIN(TestAlbumDetailView)
#include "tst_albumdetailview.moc"
