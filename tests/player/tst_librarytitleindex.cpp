#include "core/FreedMemory.h"
#include "core/WorkPool.h"
#include "player/LibraryTitleIndex.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QThreadPool>

namespace {

Album album(const QString &folder, const QStringList &titles)
{
    QList<Track> tracks;
    for (const QString &title : titles)
        tracks << test::TrackBuilder(folder + QLatin1Char('/') + title).title(title);
    return test::AlbumBuilder(folder).tracks(tracks);
}

} // namespace

class TestLibraryTitleIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void indexesTitlesInLibraryOrder()
    {
        const QList<Album> library{album("a", {"Song", "Other"}),
                                   album("b", {"Song (Live)", "song - Remastered"})};
        const TrackVersions::TitleIndex index = TrackVersions::titleIndexOf(library);
        QVERIFY(index.indexes(library));
        QVERIFY(!index.indexes({}));
        using Place = TrackVersions::TrackPlace;
        QCOMPARE(index.placesOf(QStringLiteral("song")), (QList<Place>{{0, 0}, {1, 0}, {1, 1}}));
        QCOMPARE(index.placesOf(QStringLiteral("other")), (QList<Place>{{0, 1}}));
        QCOMPARE(index.placesOf(QStringLiteral("none")), QList<Place>());
    }

    void theNewestBuildIsPublished()
    {
        LibraryTitleIndex titles;
        QVERIFY(titles.index());
        QVERIFY(titles.index()->albums.isEmpty());
        const QList<Album> older{album("a", {"Song"})};
        const QList<Album> newer{album("b", {"Song", "Other"})};
        // What each publication held: the older build may end before the newer one starts (it is then
        // published first, rightly), but nothing may follow the newer one.
        QList<bool> publishedNewer;
        connect(&titles, &LibraryTitleIndex::indexChanged, this,
                [&] { publishedNewer.append(titles.index()->indexes(newer)); });
        titles.rebuild(older);
        titles.rebuild(newer);
        QTRY_VERIFY(titles.index()->indexes(newer));
        // Once every build has ended and its answer has been delivered, the newer index still stands.
        workPool()->waitForDone();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        QVERIFY(titles.index()->indexes(newer));
        QCOMPARE(publishedNewer.count(true), 1);
        QCOMPARE(publishedNewer.last(), true);
        titles.rebuild({});
        QVERIFY(titles.index()->albums.isEmpty()); // at once
    }

    void aPublishedIndexGivesTheScratchOfItsBuildBack()
    {
        LibraryTitleIndex titles;
        const QList<Album> library{album("a", {"Song", "Other"})};
        const quint64 before = FreedMemory::timesGivenBack();
        titles.rebuild(library);
        QTRY_VERIFY(titles.index()->indexes(library));
        QTRY_VERIFY(FreedMemory::timesGivenBack() > before);
    }

    void thePlayerStateIndexesItsAlbums()
    {
        PlayerViewModel model;
        QSignalSpy changed(model.library(), &LibraryStore::titleIndexChanged);
        const QList<Album> library{album("a", {"Song"}), album("b", {"Song"})};
        model.library()->setAlbums(library);
        QTRY_VERIFY(model.library()->titleIndex()->indexes(model.library()->albums()));
        QCOMPARE(model.library()->titleIndex()->placesOf(QStringLiteral("song")).size(), 2);
        QVERIFY(changed.count() >= 1);
    }

    void anAlbumsNewValuesKeepThePlacesAndIndexTheNewAlbums()
    {
        PlayerViewModel model;
        model.library()->setAlbums({album("a", {"Song"}), album("b", {"Song", "Other"})});
        QTRY_VERIFY(model.library()->titleIndex()->indexes(model.library()->albums()));
        const auto places = model.library()->titleIndex()->places;
        QSignalSpy albumsChanged(model.library(), &LibraryStore::albumsChanged);
        QSignalSpy albumChanged(model.library(), &LibraryStore::albumChanged);

        Album measured = model.library()->albums().at(1);
        measured.tracks[1].dr = 12;
        measured.avgDR = 12;
        model.library()->setAlbumAt(1, measured);
        QCOMPARE(model.library()->albums().at(1), measured);
        QCOMPARE(albumChanged.size(), 1);
        QCOMPARE(albumChanged.first().first().value<qsizetype>(), qsizetype(1));
        QCOMPARE(albumsChanged.size(), 0);
        QVERIFY(model.library()->titleIndex()->indexes(
            model.library()->albums())); // at once, with the places it had
        QCOMPARE(model.library()->titleIndex()->places, places);

        model.library()->setAlbumAt(1, measured); // the same value again
        model.library()->setAlbumAt(2, measured); // no such album
        QCOMPARE(albumChanged.size(), 1);

        // While a build runs, the albums it indexes are already old: the new values are indexed anew.
        LibraryTitleIndex titles;
        const QList<Album> before{album("a", {"Song"})};
        QList<Album> after = before;
        after[0].avgDR = 9;
        titles.rebuild(before);
        titles.retarget(after);
        QTRY_VERIFY(titles.index()->indexes(after));
        QCOMPARE(titles.index()->placesOf(QStringLiteral("song")).size(), 1);
    }

    // A scan's results one after another, the library kept elsewhere between them (as the views keep it),
    // written with and without the copy made ahead; a library replaced between two results takes the second.
    // The first result may find the copy of the loaded library ready or not: either way its values hold.
    void resultsOneAfterAnotherKeepEveryValueAndLeaveKeptLibrariesAlone()
    {
        PlayerViewModel model;
        model.library()->setAlbums({album("a", {"One", "Two"}), album("b", {"Three"})});
        const struct {
            qsizetype album;
            int track;
            bool copyReady; // the thread pool has made its copy before the result arrives
        } results[] = {{0, 0, false}, {0, 1, true}, {1, 0, true}, {0, 0, false}, {1, 0, true}};
        int dr = 5;
        for (const auto &result : results) {
            if (result.copyReady)
                LibraryStore::libraryCopyPool()->waitForDone();
            const QList<Album> kept = model.library()->albums();
            const QList<Album> keptValues(kept.cbegin(), kept.cend()); // a deep copy to compare with
            QList<Album> expected = kept;
            Album measured = kept.at(result.album);
            measured.tracks[result.track].dr = ++dr;
            expected[result.album] = measured;
            model.library()->setAlbumAt(result.album, measured);
            QCOMPARE(model.library()->albums(), expected);
            QCOMPARE(kept, keptValues);
        }

        LibraryStore::libraryCopyPool()->waitForDone();
        model.library()->setAlbums({album("c", {"Four"})});
        Album measured = model.library()->albums().at(0);
        measured.tracks[0].dr = 14;
        model.library()->setAlbumAt(0, measured);
        QCOMPARE(model.library()->albums(), QList<Album>{measured});
    }
};

QUENLARK_TEST_MAIN(TestLibraryTitleIndex)
#include "tst_librarytitleindex.moc"
