// ctest-timeout: 180
#include "core/AppSettings.h"
#include "core/LibraryModel.h"
#include "core/LibraryReader.h"
#include "player/PlayerViewModel.h"
#include "support/FakeGenreLookup.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"

#include <QSignalSpy>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Album ids are folder paths under the music root.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
const QString kTransit = QStringLiteral("The Quiet Hours/Night Transit");
const QString kCafe = QString::fromUtf8("Various Artists/Café Sessions");

QStringList idsOf(const QList<Album> &albums)
{
    QStringList ids;
    for (const Album &album : albums)
        ids << album.id;
    return ids;
}

using test::filesOf;

// The pointer points into the list passed in, so the list must outlive it; callers keep a local
// copy of the albums for that reason.
const Album *albumWithId(const QList<Album> &albums, const QString &id)
{
    for (const Album &album : albums) {
        if (album.id == id)
            return &album;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(LibraryReader::Paging)

class LibraryLoadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A copy of the test library, so a test can add a folder for MPD to find.
        QVERIFY(m_music.isValid());
        // The tests run against a copy, so added folders never change the shared test library.
        QVERIFY(test::copyFolder(test::musicLibrary(), m_music.path()));
        test::startMpd(m_mpd, {m_music.path(), QString()});
        // A failing check inside startMpd only leaves the helper, so the test stops here itself.
        if (QTest::currentTestFailed())
            return;

        // The albums a full listing gives, grouped in one go.
        QStringList listing = m_mpd->command(QStringLiteral("listallinfo"));
        // The listing ends with the "OK" line, which is removed before parsing.
        QCOMPARE(listing.takeLast(), QStringLiteral("OK"));
        // Grouping the whole listing at once gives the reference that every way of loading must
        // match.
        m_reference = LibraryModel::groupIntoAlbums(MPDClient::parsePlaylist(listing));
        QCOMPARE(m_reference.size(), 4);
    }
    void init()
    {
        // Each test gets a fresh model, so state from one load cannot carry into the next.
        m_model = std::make_unique<PlayerViewModel>();
        m_model->library()->setUpdateWait({5s, 20ms});
    }
    void cleanup()
    {
        // The model goes before the server restarts, and a test that stopped MPD gets it back for
        // the next one.
        m_model.reset();
        if (!m_mpd->isRunning())
            QVERIFY2(m_mpd->restart(), qPrintable(m_mpd->startError()));
        // Clearing the queue keeps the album added by one test out of later tests.
        m_mpd->command(QStringLiteral("clear"));
    }

    void loadFillsAlbumsQueueVersionsAndPreferredFiles()
    {
        PlayerViewModel &model = *m_model;
        const QString preferred = kRemaster + QStringLiteral("/01 Morning Frost.flac");
        QCOMPARE(m_mpd->command(QStringLiteral("add \"%1\"").arg(kTransit)).last(), QStringLiteral("OK"));
        QCOMPARE(m_mpd->command(QStringLiteral("sticker set song \"%1\" preferred 1").arg(preferred)).last(),
                 QStringLiteral("OK"));
        // A "preferred" sticker of 0 must not make a file preferred; only the one set to 1 shows
        // up in preferredFiles.
        m_mpd->command(
            QStringLiteral("sticker set song \"%1/01 Morning Frost.flac\" preferred 0").arg(kNorthern));
        // This earlier error must be cleared by the poll that ends the load.
        model.connection()->setError(QStringLiteral("an earlier error"));
        // The genre pass runs to its end without the web, which would hold it back while unanswered.
        model.library()->setGenreLookup(std::make_shared<test::FakeGenreLookup>());

        QCoro::waitFor(model.loadLibrary());

        const QList<Album> albums = model.library()->albums();
        QCOMPARE(albums, m_reference);
        // The loaded order differs from the order of the folder paths.
        QCOMPARE(idsOf(albums), (QStringList{kCafe, kTransit, kNorthern, kRemaster}));
        QCOMPARE(filesOf(model.queue()->playlist()), filesOf(albumWithId(albums, kTransit)->tracks));
        // Keys are the lower-cased artist and title joined by "|"; each title appears in both
        // Northern Lights editions, which gives a count of 1, and a third copy raises it to 2 in
        // updateDBReadsTheRescannedFolder.
        const VersionIndex expectedIndex{
            {"aurora fields|morning frost", 1},
            {"aurora fields|harbour lights", 1},
            {"aurora fields|slow thaw", 1},
        };
        QCOMPARE(model.library()->versionIndex(), expectedIndex);
        // The "(Live)" title still counts under "slow thaw".
        QCOMPARE(model.library()->versionCount(albumWithId(albums, kNorthern)->tracks.at(2)),
                 1); // "Slow Thaw (Live)"
        QCOMPARE(model.library()->versionCount(albumWithId(albums, kCafe)->tracks.at(0)), 0);
        Track unknown;
        unknown.title = QStringLiteral("Not In The Library");
        QCOMPARE(model.library()->versionCount(unknown), 0);
        QCOMPARE(model.library()->preferredFiles(), QSet<QString>{preferred});
        // The poll that ends the load cleared the old error.
        QCOMPARE(model.connection()->error(), std::nullopt);
        QVERIFY(model.connection()->connected());
        QTRY_VERIFY(!model.library()->genreEnrichRunning());
        // All four albums are counted as done at the end.
        QCOMPARE(model.library()->genreEnrichProgress(), (GenreEnrichProgress{4, 4}));

        // The sticker is removed so later loads see no preferred file.
        m_mpd->command(QStringLiteral("sticker delete song \"%1\" preferred").arg(preferred));
    }

    void everyPageSizeReadsTheSameLibrary_data()
    {
        QTest::addColumn<LibraryReader::Paging>("paging");
        QTest::newRow("one song a page") << LibraryReader::Paging{1, 1};
        QTest::newRow("pages that split albums") << LibraryReader::Paging{4, 1500};
        // The 11 here equals the song count checked below, so the library exactly fills the first
        // page.
        QTest::newRow("the whole library fills the first page exactly") << LibraryReader::Paging{11, 1 << 20};
        QTest::newRow("one page") << LibraryReader::Paging{};
    }
    void everyPageSizeReadsTheSameLibrary()
    {
        QFETCH(LibraryReader::Paging, paging);
        const MPDClient mpd(m_mpd->host(), m_mpd->port());
        // The reader is called without the model, so only the paging changes between rows.
        const std::optional<LibraryReader::Library> library =
            QCoro::waitFor(LibraryReader::read(mpd, paging));
        QVERIFY(library);
        QCOMPARE(library->songCount, 11);
        QCOMPARE(library->albums, m_reference);
    }

    void unreachableMpdKeepsTheLibrary()
    {
        PlayerViewModel &model = *m_model;
        QCoro::waitFor(model.loadLibrary());
        QCOMPARE(model.library()->albums().size(), 4);
        const VersionIndex index = model.library()->versionIndex();

        // With MPD stopped, a second load fails, and the earlier albums and version index must
        // survive it.
        m_mpd->stop();
        QSignalSpy errors(model.connection(), &PlayerConnection::errorChanged);
        QCoro::waitFor(model.loadLibrary());
        QVERIFY(errors.size() >= 1);
        // The load says it failed; the poll that follows then says why.
        QCOMPARE(model.library()->albums(), m_reference);
        QCOMPARE(model.library()->versionIndex(), index);
        // After the failed load, the following poll sets the no-connection text and marks the
        // connection as down.
        QCOMPARE(model.connection()->error(), PlayerViewModel::noConnectionText());
        QVERIFY(!model.connection()->connected());
    }

    void genrePassAddsGenresFromCacheAndWeb()
    {
        PlayerViewModel &model = *m_model;
        auto genres = std::make_shared<test::FakeGenreLookup>();
        genres->setCached(QStringLiteral("The Quiet Hours"), QStringLiteral("Night Transit"),
                          {QStringLiteral("Downtempo"), QStringLiteral("ambient")});
        // An empty cached list still counts as an answer, so this album is not looked up on the
        // web.
        genres->setCached(QStringLiteral("Various Artists"), QString::fromUtf8("Café Sessions"), {});
        // The web answer repeats "Indie" in another case and has "rock" in lower case; the stored
        // genres come out capitalised, sorted and without the duplicate, beside Pop.
        genres->setWebAnswer(kNorthern,
                             {QStringLiteral("rock"), QStringLiteral("Indie"), QStringLiteral("indie")});
        model.library()->setGenreLookup(genres);
        model.library()->setGenreLookupPause(150ms);
        QList<GenreEnrichProgress> progress;
        connect(model.library(), &LibraryStore::genreEnrichProgressChanged, this,
                [&] { progress << model.library()->genreEnrichProgress(); });
        QSignalSpy running(model.library(), &LibraryStore::genreEnrichRunningChanged);

        QCoro::waitFor(model.loadLibrary());
        QTRY_VERIFY(!model.library()->genreEnrichRunning());

        // The first edition is looked up on the web; the second shares its artist and title and finds
        // the answer in the cache.
        QCOMPARE(genres->lookedUp(), QStringList{kNorthern});
        // The running flag changes twice: once on and once off.
        QCOMPARE(running.size(), 2);
        // Progress counts up from 0 of 4 to 4 of 4.
        QCOMPARE(progress.first(), (GenreEnrichProgress{0, 4}));
        QCOMPARE(progress.last(), (GenreEnrichProgress{4, 4}));
        const QList<Album> albums = model.library()->albums();
        const QStringList northernGenres{QStringLiteral("Indie"), QStringLiteral("Pop"),
                                         QStringLiteral("Rock")};
        QCOMPARE(albumWithId(albums, kNorthern)->genres, northernGenres);
        QCOMPARE(albumWithId(albums, kRemaster)->genres, northernGenres);
        QCOMPARE(albumWithId(albums, kTransit)->genres,
                 (QStringList{QStringLiteral("Ambient"), QStringLiteral("Downtempo"),
                              QStringLiteral("Electronic")}));
        QCOMPARE(albumWithId(albums, kCafe)->genres,
                 (QStringList{QStringLiteral("Jazz"), QStringLiteral("Soul")}));
    }

    // Runs last: it leaves a fifth album in the music folder.
    void updateDBReadsTheRescannedFolder()
    {
        PlayerViewModel &model = *m_model;
        QCoro::waitFor(model.loadLibrary());
        const QList<Track> queue = model.queue()->playlist();
        QVERIFY(test::copyFolder(m_music.path() + QLatin1Char('/') + kNorthern,
                                 m_music.path() + QStringLiteral("/Copies/Northern Lights")));

        // Only the "Copies" folder is rescanned, and the reload must leave the queue as it was.
        QCoro::waitFor(model.updateDB(QStringLiteral("Copies")));

        const QList<Album> albums = model.library()->albums();
        QCOMPARE(albums.size(), 5);
        QVERIFY(albumWithId(albums, QStringLiteral("Copies/Northern Lights")));
        // With a third edition of Northern Lights, its shared title now counts 2.
        QCOMPARE(model.library()->versionIndex().value(QStringLiteral("aurora fields|morning frost")), 2);
        QCOMPARE(model.queue()->playlist(), queue);
    }

    void aLoadShowsWhatItsRescanFound()
    {
        PlayerViewModel &model = *m_model;
        QCoro::waitFor(model.loadLibrary());
        // The count is taken from this test's own load, so it does not depend on the album an
        // earlier test added.
        const qsizetype before = model.library()->albums().size();
        const QString added = QStringLiteral("Found At Start/Northern Lights");
        QVERIFY(test::copyFolder(m_music.path() + QLatin1Char('/') + kNorthern,
                                 m_music.path() + QLatin1Char('/') + added));

        // The listing may be read before the rescan finds the folder; the load ends with it read.
        QCoro::waitFor(model.loadLibrary());

        QCOMPARE(model.library()->albums().size(), before + 1);
        QVERIFY(albumWithId(model.library()->albums(), added));
        // The second load has ended, so the library is no longer marked as loading.
        QVERIFY(!model.library()->libraryLoading());
    }

private:
    // The temporary copy of the music library, which a test may add folders to.
    QTemporaryDir m_music;
    // Filled by startMpd in initTestCase and restarted in cleanup when a test stopped it.
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_model;
    QList<Album> m_reference;
};

QUENLARK_TEST_MAIN(LibraryLoadTest)
#include "tst_libraryload.moc"
