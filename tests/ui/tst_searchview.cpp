/*
 * Checks the search view on its own, over a small library built here, without a window: which
 * content it shows for a text, the section headers and row counts, the DR and duration labels, and
 * what its rows and buttons hand back. A Callbacks struct records the view's callbacks (album
 * picked, dismissed, text edited) and turns the queue requests its track buttons send into played
 * and enqueued tracks. Each case builds its own view; results come only after setIndex, and a view
 * given text before an index shows Waiting. A second, larger library makes searches run on the
 * thread pool, where only the newest text's answer is kept.
 */
#include "core/LibrarySearch.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/search/SearchAlbumRow.h"
#include "ui/search/SearchArtistRow.h"
#include "ui/search/SearchTrackRow.h"
#include "ui/search/SearchView.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

namespace {

// The file is the id plus ".flac", so track("l0", ...) lives at "l0.flac", which the callback case
// expects; duration defaults to 0 s and DR stays unset.
Track track(const QString &id, const QString &title, const QString &artist, double duration = 0,
            std::optional<qint64> dr = std::nullopt)
{
    return test::TrackBuilder(id + QStringLiteral(".flac"))
        .id(id)
        .title(title)
        .artist(artist)
        .album(QStringLiteral("Album"))
        .duration(duration)
        .dr(dr);
}

// avgDR stays unset unless given; the "loud" album passes 0 to get a DR of zero shown.
Album album(const QString &id, const QString &title, const QString &artist, const QList<Track> &tracks,
            std::optional<qint64> avgDR = std::nullopt)
{
    return test::AlbumBuilder(id).title(title).artist(artist).tracks(tracks).avgDR(avgDR);
}

// 45 tracks called "Take n" in three albums, an album with DR 0 and one with tracks of DR 0, 0 s and 59.9 s.
QList<Album> library()
{
    // Three albums of 15 tracks titled "Take 0" to "Take 44", all by "Session Band", so "take"
    // finds 45 tracks and "session" one artist and three albums; the "Loudness" album adds a track
    // with DR 0 and 0 s and one with DR 12 and 59.9 s.
    QList<Album> albums;
    for (int a = 0; a < 3; ++a) {
        QList<Track> tracks;
        for (int t = 0; t < 15; ++t)
            tracks.append(track(QStringLiteral("s%1-%2").arg(a).arg(t),
                                QStringLiteral("Take %1").arg(a * 15 + t), QStringLiteral("Session Band")));
        albums.append(album(QStringLiteral("s%1").arg(a), QStringLiteral("Sessions %1").arg(a),
                            QStringLiteral("Session Band"), tracks));
    }
    albums.append(album(
        QStringLiteral("loud"), QStringLiteral("Loudness"), QStringLiteral("Brickwall"),
        {track(QStringLiteral("l0"), QStringLiteral("Quiet Zero"), QStringLiteral("Brickwall"), 0, 0),
         track(QStringLiteral("l1"), QStringLiteral("Quiet Minute"), QStringLiteral("Brickwall"), 59.9, 12)},
        0));
    return albums;
}

// The library above with enough filler albums to be searched on the thread pool.
QList<Album> largeLibrary()
{
    QList<Album> albums = library();
    // The bound counts ten tracks per album, which undercounts the first three albums of 15, so
    // the real track total ends above kBackgroundSearchTracks plus 100; the filler titles don't
    // match "take" or "quiet", which keeps the large-library case's counts equal to the small
    // library's.
    for (int a = 0; albums.size() * 10 < SearchView::kBackgroundSearchTracks + 100; ++a) {
        QList<Track> tracks;
        for (int t = 0; t < 10; ++t)
            tracks.append(track(QStringLiteral("f%1-%2").arg(a).arg(t), QStringLiteral("Filler %1").arg(t),
                                QStringLiteral("Filler Band")));
        albums.append(album(QStringLiteral("f%1").arg(a), QStringLiteral("Filler %1").arg(a),
                            QStringLiteral("Filler Band"), tracks));
    }
    return albums;
}

// Each lambda captures this, so the struct must outlive the view; every case declares it before
// its view, so it is destroyed after it.
struct Callbacks {
    QList<Album> selected;
    QList<Track> played;
    QList<Track> enqueued;
    int dismissed = 0;
    QStringList edits;

    SearchView::Callbacks make()
    {
        // The three handlers are, in order, for a picked album, for a dismissal and for a changed
        // text.
        return {[this](const Album &a) { selected.append(a); }, [this] { ++dismissed; },
                [this](const QString &text) { edits.append(text); }};
    }
    // The window's queue, as the view asks it for songs.
    void queueFor(QWidget *view)
    {
        // Parented to the view so it goes with it; each request is recorded as a track holding
        // only the requested file.
        auto *requests = new QueueRequests(view);
        QObject::connect(requests, &QueueRequests::playFileRequested, view,
                         [this](const QString &file) { played.append(test::TrackBuilder(file)); });
        QObject::connect(requests, &QueueRequests::fileRequested, view,
                         [this](const QString &file) { enqueued.append(test::TrackBuilder(file)); });
    }
};

// noResults is the label text expected when the view has no results, and stays empty for the other
// contents.
struct ContentCase {
    QString text;
    SearchView::Content content;
    QString noResults;
};

} // namespace

Q_DECLARE_METATYPE(ContentCase)

class SearchViewTest : public QObject {
    Q_OBJECT

private:
    // Shared by the cases that search the small library; const, so no view can change the index it
    // was given.
    std::shared_ptr<const LibrarySearch> m_index = std::make_shared<const LibrarySearch>(library());

private Q_SLOTS:
    // Only an empty field shows the prompt: spaces only or a single letter count as a search with
    // no results, and the message quotes the text exactly as typed, spaces included.
    void showsPromptNoResultsOrResults_data()
    {
        QTest::addColumn<ContentCase>("row");
        QTest::newRow("empty field") << ContentCase{QString(), SearchView::Content::Prompt, {}};
        QTest::newRow("spaces only") << ContentCase{QStringLiteral("   "), SearchView::Content::NoResults,
                                                    QStringLiteral("No results for \"   \"")};
        QTest::newRow("one letter") << ContentCase{QStringLiteral(" t"), SearchView::Content::NoResults,
                                                   QStringLiteral("No results for \" t\"")};
        QTest::newRow("nothing matches") << ContentCase{QStringLiteral("zzz"), SearchView::Content::NoResults,
                                                        QStringLiteral("No results for \"zzz\"")};
        QTest::newRow("matches") << ContentCase{QStringLiteral("take"), SearchView::Content::Results, {}};
    }
    void showsPromptNoResultsOrResults()
    {
        QFETCH(ContentCase, row);
        Callbacks calls;
        SearchView view(QString(), calls.make());
        view.setIndex(m_index);
        view.show();
        QTest::keyClicks(view.searchField(), row.text);
        QCOMPARE(view.content(), row.content);
        if (row.content == SearchView::Content::NoResults)
            QCOMPARE(view.findChild<QLabel *>(QStringLiteral("noResults"))->text(), row.noResults);
        // The last edit reported equals the typed text; an empty text reports no edit at all,
        // which compares as an empty string.
        QCOMPARE(calls.edits.isEmpty() ? QString() : calls.edits.last(), row.text);
        if (row.text.isEmpty())
            return;
        auto *clear = view.findChild<SymbolButton *>(QStringLiteral("clear"));
        QVERIFY(clear->isVisible());
        clear->click();
        QCOMPARE(view.content(), SearchView::Content::Prompt);
        QCOMPARE(calls.edits.last(), QString());
        // The clear button shows only while there is text, so clearing hides it.
        QVERIFY(!clear->isVisible());
    }

    // Headers count every match while only the first 30 track rows are made: "take" matches 45
    // tracks and shows 30, starting with "Take 0".
    void sectionsCountAllButShowTheFirstRows()
    {
        Callbacks calls;
        SearchView view(QString(), calls.make());
        view.setIndex(m_index);
        view.show();
        view.searchField()->setText(QStringLiteral("take"));
        QCOMPARE(view.sectionHeaders(), QStringList{QStringLiteral("Tracks (45)")});
        QCOMPARE(view.trackRows().size(), 30);
        QCOMPARE(view.trackRows().first()->track().title, QStringLiteral("Take 0"));

        view.searchField()->setText(QStringLiteral("session"));
        QCOMPARE(view.sectionHeaders(),
                 (QStringList{QStringLiteral("Artists (1)"), QStringLiteral("Albums (3)"),
                              QStringLiteral("Tracks (45)")}));
        // The artist's counts cover its whole library share, three albums and 45 tracks, joined by
        // a middle dot.
        QCOMPARE(view.artistRows().first()->countsText(), QStringLiteral("3 albums \u00b7 45 tracks"));
        QCOMPARE(view.albumRows().size(), 3);
    }

    void drAndDurationTexts()
    {
        Callbacks calls;
        SearchView view(QString(), calls.make());
        view.setIndex(m_index);
        view.show();
        view.searchField()->setText(QStringLiteral("quiet"));
        const QList<SearchTrackRow *> tracks = view.trackRows();
        QCOMPARE(tracks.size(), 2);
        // A track with DR 0 and a duration of 0 s shows neither label, while 59.9 s shows as
        // "0:59", truncated rather than rounded.
        QVERIFY(tracks[0]->drLabel()->isHidden());
        QVERIFY(tracks[0]->durationLabel()->isHidden());
        QVERIFY(!tracks[1]->drLabel()->isHidden());
        QCOMPARE(tracks[1]->drLabel()->text(), QStringLiteral("DR12"));
        QCOMPARE(tracks[1]->durationLabel()->text(), QStringLiteral("0:59"));

        view.searchField()->setText(QStringLiteral("loud"));
        SearchAlbumRow *loud = view.albumRows().first();
        QVERIFY(!loud->drLabel()->isHidden());
        QCOMPARE(loud->drLabel()->text(), QStringLiteral("DR0"));
        // An album DR of 0 is still shown, and in red.
        QCOMPARE(loud->drLabel()->colorRole(), SystemColor::Red);
        QCOMPARE(loud->formatLabel()->text(), QStringLiteral("FLAC"));
    }

    void rowsCallBack()
    {
        Callbacks calls;
        SearchView view(QString(), calls.make());
        calls.queueFor(&view);
        view.setIndex(m_index);
        view.resize(700, 600);
        view.show();
        view.searchField()->setText(QStringLiteral("brickwall"));
        SearchTrackRow *row = view.trackRows().first();
        row->playButton()->click();
        row->enqueueButton()->click();
        QCOMPARE(calls.played.size(), 1);
        QCOMPARE(calls.played.first().file, QStringLiteral("l0.flac"));
        QCOMPARE(calls.enqueued.first().file, QStringLiteral("l0.flac"));
        QTest::mouseClick(view.albumRows().first(), Qt::LeftButton);
        QCOMPARE(calls.selected.size(), 1);
        QCOMPARE(calls.selected.first().id, QStringLiteral("loud"));

        // An artist click searches for the exact name and hands it to the window.
        view.searchField()->setText(QStringLiteral("BAND"));
        QTest::mouseClick(view.artistRows().first(), Qt::LeftButton);
        QCOMPARE(view.searchText(), QStringLiteral("Session Band"));
        QCOMPARE(calls.edits.last(), QStringLiteral("Session Band"));
        QCOMPARE(view.sectionHeaders().first(), QStringLiteral("Artists (1)"));

        // The back button calls the dismiss callback once; Escape is checked next to show it does
        // neither a dismissal nor a clearing of the text.
        QTest::mouseClick(view.findChild<QWidget *>(QStringLiteral("back")), Qt::LeftButton);
        QCOMPARE(calls.dismissed, 1);
        // Nothing in the overlay reacts to Escape.
        QTest::keyClick(view.searchField(), Qt::Key_Escape);
        QCOMPARE(calls.dismissed, 1);
        QCOMPARE(view.searchText(), QStringLiteral("Session Band"));
    }

    // A text given to the constructor or to setSearchText is searched but not reported back
    // through the edit callback, so the window isn't told of text it set itself.
    void theWindowsTextIsSearchedButNotHandedBack()
    {
        Callbacks calls;
        SearchView view(QStringLiteral("take"), calls.make());
        QCOMPARE(view.content(), SearchView::Content::Waiting); // no index yet: no false "No results"
        view.setIndex(m_index);
        QCOMPARE(view.sectionHeaders(), QStringList{QStringLiteral("Tracks (45)")});
        view.setSearchText(QStringLiteral("loud"));
        QCOMPARE(view.albumRows().size(), 1);
        QVERIFY(calls.edits.isEmpty());
    }

    void aLargeLibraryShowsOnlyTheNewestTextsAnswer()
    {
        Callbacks calls;
        SearchView view(QString(), calls.make());
        view.setIndex(std::make_shared<const LibrarySearch>(largeLibrary()));
        view.show();
        // The first text's answer may come before the next keystroke or after it (the pool can be quicker
        // than this thread); either way only the newest text's answer stays.
        view.searchField()->setText(QStringLiteral("take"));
        view.searchField()->setText(QStringLiteral("quiet"));
        // Searching on the pool ends later, so the check waits until the view is no longer
        // searching.
        QTRY_VERIFY(!view.isSearching());
        QCOMPARE(view.content(), SearchView::Content::Results);
        QCOMPARE(view.sectionHeaders(), QStringList{QStringLiteral("Tracks (2)")});
        QCOMPARE(view.trackRows().size(), 2);

        // A text too short to search answers at once.
        view.searchField()->setText(QStringLiteral("q"));
        QVERIFY(!view.isSearching());
        QCOMPARE(view.content(), SearchView::Content::NoResults);
    }

    void appearanceFocusesTheField()
    {
        Callbacks calls;
        SearchView view(QString(), calls.make());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Focus reaches the field only after the window is exposed and events run, hence the
        // waiting check.
        QTRY_VERIFY(view.searchField()->hasFocus());
    }
};

QUENLARK_TEST_MAIN(SearchViewTest)
#include "tst_searchview.moc"
