/*
 * Checks GenreEnricher in two layers. The first is its pure helpers for title cleaning, cache
 * keys, cache files, artist name variants and genre names. The second is enrichGenres run against
 * a scripted fixture serving the MusicBrainz and Last.fm endpoints. init empties the metadata
 * cache and the genre cache directory, sets the Last.fm key "k" that every expected query carries,
 * clears the Discogs key, and scripts a not-found reply for any unscripted Last.fm request. Each
 * look-up test then scripts replies, runs enrichGenres to completion, and checks the genres
 * returned, the request targets in order, and the stored .genres file.
 */
#include "core/AppSettings.h"
#include "core/GenreLookup.h"
#include "services/Endpoints.h"
#include "services/GenreEnricher.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "services/WebClient.h"
#include "support/AlbumBuilder.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;
// Lets HttpFixture::Reply be used as a QTest data column.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

const QString kReleaseId = QStringLiteral("98629010-55e7-4233-9dcb-5a3e8b03a20c");
// Must be the path of kReleaseId, since serve and requestCount match on it.
const QByteArray kReleasePath = "/ws/2/release/98629010-55e7-4233-9dcb-5a3e8b03a20c";

// Builds a Last.fm query string as sent. The caller must percent-encode the parameters beforehand,
// and api_key=k matches the key set in init.
QByteArray lastfm(const QByteArray &method, const QByteArray &parameters)
{
    return "method=" + method + "&" + parameters + "&api_key=k&format=json";
}

QByteArray albumQuery(const QByteArray &artist, const QByteArray &album)
{
    return lastfm("album.getinfo", "artist=" + artist + "&album=" + album);
}

QByteArray artistQuery(const QByteArray &artist)
{
    return lastfm("artist.getinfo", "artist=" + artist);
}

// Names are pasted into the JSON without escaping, so they must not contain quotes or backslashes.
QByteArray tagList(const QStringList &names)
{
    QStringList items;
    for (const QString &name : names)
        items.append(QStringLiteral("{\"name\":\"%1\"}").arg(name));
    return items.join(QLatin1Char(',')).toUtf8();
}

// MusicBrainz genres sit under release-group, the only part of the release body these tests script
// besides the title.
QByteArray releaseBody(const QStringList &genres)
{
    return "{\"title\":\"Night Songs\",\"release-group\":{\"genres\":[" + tagList(genres) + "]}}";
}

QByteArray albumTagsBody(const QStringList &tags)
{
    return "{\"album\":{\"name\":\"Night Songs\",\"tags\":{\"tag\":[" + tagList(tags) + "]}}}";
}

QByteArray artistTagsBody(const QStringList &tags)
{
    return "{\"artist\":{\"name\":\"Band\",\"tags\":{\"tag\":[" + tagList(tags) + "]}}}";
}

// The builder id is "artist/title". An empty mbid gives an album without a release id, and the
// expected targets show that no MusicBrainz request is then made.
Album album(const QString &artist, const QString &title, const QString &mbid = {},
            const QStringList &genres = {})
{
    return test::AlbumBuilder(artist + QLatin1Char('/') + title)
        .artist(artist)
        .title(title)
        .musicbrainzAlbumId(mbid)
        .genres(genres);
}

QString genreFilePath(const QString &key)
{
    return GenreEnricher::cacheDir() + QLatin1Char('/') + key + QStringLiteral(".genres");
}

// The genre file of an album as stored, or none.
std::optional<QByteArray> genreFile(const Album &album)
{
    // The file is found under the key of the cleaned title, the same file
    // cachedGenresReadTheFileOfTheCleanedTitle shows the enricher reading. A file that cannot be
    // opened gives nullopt, as one never written does.
    QFile file(
        genreFilePath(GenreEnricher::cacheKey(album.artist, GenreEnricher::cleanAlbumTitle(album.title))));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Uses a fresh LookUps on each call, so nothing is shared with a look-up still running elsewhere.
QStringList enrich(const Album &album)
{
    return QCoro::waitFor(GenreEnricher::enrichGenres(GenreEnricher::LookUps(), album)).genres;
}

} // namespace

class GenreEnricherTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    // Every request target the fixture received, with its query, in arrival order.
    QList<QByteArray> targets() const { return server->targets(); }

private Q_SLOTS:
    void initTestCase() { MusicBrainzService::requestSpacing().setInterval(0ms); }

    // The genre cache directory is removed so that no file from an earlier test answers without a
    // request. The Discogs key is cleared so that only what a test sets decides whether answers
    // are stored.
    void init()
    {
        test::clearMetadataCache();
        QDir(GenreEnricher::cacheDir()).removeRecursively();
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("k"));
        AppSettings::shared()->setDiscogsKey(QString());
        server = test::openServiceFixture({Endpoints::Service::MusicBrainz, Endpoints::Service::LastFm});
        // Anything not scripted: Last.fm knows no such album or artist.
        server->serve("/2.0", HttpFixture::Reply(404, "{\"error\":6,\"message\":\"Not found\"}"));
    }

    void cleanup() { test::closeServiceFixture(server); }

    // Traced: "1999 Night Songs - Remastered 2011" loses the leading year and the dash-remaster
    // tail. A trailing bracket group goes, and so does a parenthesis group before it, but a
    // parenthesis group followed by a bracket group stays. The year goes only once and only when
    // white space follows it. "(Untitled)" cleans to empty, and since only spaces and tabs are
    // trimmed, a line break stays.
    void cleanAlbumTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("year and remaster suffix") << "1999 Night Songs - Remastered 2011"
                                                  << "Night Songs";
        QTest::newRow("bracket before parenthesis: both go") << "Night Songs [Live] (Deluxe Edition)"
                                                             << "Night Songs";
        QTest::newRow("parenthesis before bracket stays") << "Night Songs (Deluxe Edition) [Live]"
                                                          << "Night Songs (Deluxe Edition)";
        QTest::newRow("quotes of every kind")
            << QString::fromUtf8("\u00AB\u201C\"Night Songs\"\u201D\u00BB") << "Night Songs";
        QTest::newRow("year removed once") << "1999 2046 Live"
                                           << "2046 Live";
        QTest::newRow("year needs white space after it") << "1999"
                                                         << "1999";
        QTest::newRow("remaster in any case, dash without spaces") << "Night Songs-REMASTER"
                                                                   << "Night Songs";
        QTest::newRow("remaster without dash stays") << "Night Songs Remastered"
                                                     << "Night Songs Remastered";
        QTest::newRow("only a group") << "(Untitled)"
                                      << "";
        QTest::newRow("tabs and spaces trimmed") << "\t Night Songs \t"
                                                 << "Night Songs";
        QTest::newRow("line break kept") << "Night Songs\n"
                                         << "Night Songs\n";
    }

    void cleanAlbumTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(GenreEnricher::cleanAlbumTitle(title), cleaned);
    }

    // Keys ignore case across artist and album together, so "PINK FLOYD"/"the wall" gives the same
    // key as "Pink Floyd"/"The Wall".
    void cacheKey_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("key");
        QTest::newRow("Pink Floyd") << "Pink Floyd"
                                    << "The Wall"
                                    << "ea4b8c0372fff942";
        QTest::newRow("lower-cased together") << "PINK FLOYD"
                                              << "the wall"
                                              << "ea4b8c0372fff942";
        QTest::newRow("empty texts hash the bar") << ""
                                                  << ""
                                                  << "2b621";
    }

    void cacheKey()
    {
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, key);
        QCOMPARE(GenreEnricher::cacheKey(artist, album), key);
    }

    // "1979 The Wall - Remastered 2011" cleans to "The Wall", so its key is the one written here.
    // The empty middle line is dropped, and an album with no file gives nullopt, not an empty
    // list.
    void cachedGenresReadTheFileOfTheCleanedTitle()
    {
        writeFile(GenreEnricher::cacheDir() + QStringLiteral("/ea4b8c0372fff942.genres"),
                  "Progressive Rock\n\nArt Rock");
        const Album wall =
            album(QStringLiteral("Pink Floyd"), QStringLiteral("1979 The Wall - Remastered 2011"));
        QCOMPARE(GenreEnricher::cachedGenres(wall), QStringList({"Progressive Rock", "Art Rock"}));
        QCOMPARE(GenreEnricher::cachedGenres(album(QStringLiteral("Pink Floyd"), QStringLiteral("Animals"))),
                 std::nullopt);
    }

    // "(empty)" marks an album that was looked up with nothing found, and it loads as an empty
    // list, distinct from nullopt for a missing file. Content that is not valid UTF-8 also loads
    // as nullopt.
    void loadCacheForms_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<std::optional<QStringList>>("loaded");
        QTest::newRow("nothing found") << QByteArray("(empty)") << std::optional(QStringList());
        QTest::newRow("one a line") << QByteArray("Rock\nPost-punk")
                                    << std::optional(QStringList({"Rock", "Post-punk"}));
        QTest::newRow("empty lines dropped")
            << QByteArray("\nRock\n\n") << std::optional(QStringList{"Rock"});
        QTest::newRow("not UTF-8") << QByteArray("Rock\n\xff\xfe") << std::optional<QStringList>();
    }

    void loadCacheForms()
    {
        QFETCH(QByteArray, contents);
        QFETCH(std::optional<QStringList>, loaded);
        writeFile(genreFilePath(QStringLiteral("abc")), contents);
        QCOMPARE(GenreEnricher::loadCache(QStringLiteral("abc")), loaded);
        QCOMPARE(GenreEnricher::loadCache(QStringLiteral("missing")), std::nullopt);
    }

    // The name as given comes first, then one variant per separator found, with hyphens turned to
    // slashes before slashes to hyphens. A name with neither separator gives only itself.
    void artistSearchNames_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "Band" << QStringList{"Band"};
        QTest::newRow("hyphen") << "Up-Down" << QStringList({"Up-Down", "Up/Down"});
        QTest::newRow("slash") << "AC/DC" << QStringList({"AC/DC", "AC-DC"});
        QTest::newRow("both") << "Up-Down/Left"
                              << QStringList({"Up-Down/Left", "Up/Down/Left", "Up-Down-Left"});
    }

    void artistSearchNames()
    {
        QFETCH(QString, artist);
        QFETCH(QStringList, names);
        QCOMPARE(GenreEnricher::artistSearchNames(artist), names);
    }

    // Together, the two calls do four things. They capitalise each space-separated word, but not
    // after a hyphen or slash, and keep "80s" and short all-capital words like "UK" and "DJ". They
    // collapse white space and drop blanks. They leave out genres the album already has, in any
    // case. They keep only the first spelling of a repeat, so "dj" after "DJ" goes.
    void genreNames_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("albumGenres");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("words capitalised")
            << QStringList({"indie rock", "uk garage", "hip-hop", "rock/pop"}) << QStringList()
            << QStringList({"Indie Rock", "Uk Garage", "Hip-hop", "Rock/pop"});
        QTest::newRow("short capitals kept") << QStringList({"UK drill", "80s", "DJ", "dj"}) << QStringList()
                                             << QStringList({"UK Drill", "80s", "DJ"});
        QTest::newRow("spaces tidied, blank dropped")
            << QStringList({"  dream   pop\t", " ", ""}) << QStringList() << QStringList{"Dream Pop"};
        QTest::newRow("album's own genres left out") << QStringList({"rock", "ROCK", "Indie Rock"})
                                                     << QStringList{"Rock"} << QStringList{"Indie Rock"};
        QTest::newRow("first spelling of a repeat stays")
            << QStringList({"indie rock", "Indie Rock", "INDIE ROCK"}) << QStringList()
            << QStringList{"Indie Rock"};
    }

    void genreNames()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, albumGenres);
        QFETCH(QStringList, added);
        QCOMPARE(GenreEnricher::newGenres(GenreEnricher::normalizedGenres(tags), albumGenres), added);
    }

    // Traced: the release gives shoegaze and rock, and Rock is dropped because the album already
    // has it. Last.fm is asked by the cleaned title "Night Songs" and adds Dream Pop, while its
    // Shoegaze is a repeat. No artist request follows, and the file holds the list one genre per
    // line with no trailing line break.
    void releaseGenresThenAlbumTagsAreStoredOneALine()
    {
        server->serveJson(kReleasePath, releaseBody({"shoegaze", "rock"}));
        server->serveJson("/2.0", albumQuery("Band", "Night%20Songs"),
                          albumTagsBody({"dream pop", "Shoegaze"}));
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs (Deluxe)"), kReleaseId,
                                  {QStringLiteral("Rock")});

        QCOMPARE(enrich(night), QStringList({"Shoegaze", "Dream Pop"}));

        QCOMPARE(targets().size(), 2);
        QVERIFY(targets()[0].startsWith(kReleasePath + "?"));
        QCOMPARE(targets()[1], "/2.0?" + albumQuery("Band", "Night%20Songs"));
        QCOMPARE(genreFile(night), QByteArray("Shoegaze\nDream Pop"));
        QCOMPARE(GenreEnricher::cachedGenres(night), QStringList({"Shoegaze", "Dream Pop"}));
    }

    // The cleaned title "Night Songs" is asked first and gets the fixture's not-found reply. Only
    // then is the raw title asked, with its parentheses encoded as %28 and %29.
    void rawTitleAskedWhenCleanedOneHasNoTags()
    {
        server->serveJson("/2.0", albumQuery("Band", "Night%20Songs%20%28Live%29"), albumTagsBody({"live"}));
        QCOMPARE(enrich(album(QStringLiteral("Band"), QStringLiteral("Night Songs (Live)"))),
                 QStringList{"Live"});
        QCOMPARE(targets(), QList<QByteArray>({"/2.0?" + albumQuery("Band", "Night%20Songs"),
                                               "/2.0?" + albumQuery("Band", "Night%20Songs%20%28Live%29")}));
    }

    // Without a release id, only Last.fm is asked. Every name variant's album query goes out in
    // order, then every variant's artist query, and only the last of these is scripted. A slash
    // travels as %2F.
    void everyNameVariantThenTheArtistTags()
    {
        server->serveJson("/2.0", artistQuery("Up-Down-Left"), artistTagsBody({"noise rock"}));
        const Album upDown = album(QStringLiteral("Up-Down/Left"), QStringLiteral("Night Songs"));

        QCOMPARE(enrich(upDown), QStringList{"Noise Rock"});

        // The title needs no cleaning, so each variant costs one album request.
        QCOMPARE(targets(), QList<QByteArray>({"/2.0?" + albumQuery("Up-Down%2FLeft", "Night%20Songs"),
                                               "/2.0?" + albumQuery("Up%2FDown%2FLeft", "Night%20Songs"),
                                               "/2.0?" + albumQuery("Up-Down-Left", "Night%20Songs"),
                                               "/2.0?" + artistQuery("Up-Down%2FLeft"),
                                               "/2.0?" + artistQuery("Up%2FDown%2FLeft"),
                                               "/2.0?" + artistQuery("Up-Down-Left")}));
        QCOMPARE(genreFile(upDown), QByteArray("Noise Rock"));
    }

    // A single Last.fm request means only the album query went out; the scripted artist tags are
    // never fetched.
    void artistTagsNotAskedWhenTheReleaseHadGenres()
    {
        server->serveJson(kReleasePath, releaseBody({"shoegaze"}));
        server->serveJson("/2.0", artistQuery("Band"), artistTagsBody({"noise rock"}));
        QCOMPARE(enrich(album(QStringLiteral("Band"), QStringLiteral("Night Songs"), kReleaseId)),
                 QStringList{"Shoegaze"});
        QCOMPARE(server->requestCount("/2.0"), 1);
    }

    // An empty artist still lets the album be looked up, but no request may be an artist.getinfo.
    void albumWithoutArtistAsksNoArtistInformation()
    {
        const Album untagged = album(QString(), QStringLiteral("Night Songs"));
        QCOMPARE(enrich(untagged), QStringList());
        QVERIFY(!targets().isEmpty());
        for (const QByteArray &target : targets())
            QVERIFY2(!target.contains("artist.getinfo"), target.constData());
    }

    // A stored file answers with no request at all, even when there is a release id, and "(empty)"
    // gives an empty list. A stored list is not filtered against the album's genres, unlike the
    // fresh answer in releaseGenresThenAlbumTagsAreStoredOneALine.
    void storedAnswersNeedNoRequest()
    {
        const Album night =
            album(QStringLiteral("Band"), QStringLiteral("Night Songs"), kReleaseId, {"Shoegaze"});
        const QString key = GenreEnricher::cacheKey(QStringLiteral("Band"), QStringLiteral("Night Songs"));
        writeFile(genreFilePath(key), "(empty)");
        QCOMPARE(enrich(night), QStringList());

        // A stored list comes back as stored, even when the album has some of its genres by now.
        writeFile(genreFilePath(key), "Shoegaze\nDream Pop");
        QCOMPARE(enrich(night), QStringList({"Shoegaze", "Dream Pop"}));
        QVERIFY(targets().isEmpty());
    }

    // An empty answer is written as "(empty)" only when a Last.fm key or a Discogs key is set;
    // with neither key, the look-up leaves no file.
    void emptyAnswerRememberedOnlyWithAServiceKey_data()
    {
        QTest::addColumn<QString>("lastfmKey");
        QTest::addColumn<QString>("discogsKey");
        QTest::addColumn<std::optional<QByteArray>>("stored");
        QTest::newRow("no keys") << ""
                                 << "" << std::optional<QByteArray>();
        QTest::newRow("Last.fm key") << "k"
                                     << "" << std::optional(QByteArray("(empty)"));
        QTest::newRow("Discogs key") << ""
                                     << "d" << std::optional(QByteArray("(empty)"));
    }

    void emptyAnswerRememberedOnlyWithAServiceKey()
    {
        QFETCH(QString, lastfmKey);
        QFETCH(QString, discogsKey);
        QFETCH(std::optional<QByteArray>, stored);
        AppSettings::shared()->setLastfmApiKey(lastfmKey);
        AppSettings::shared()->setDiscogsKey(discogsKey);
        server->serveJson(kReleasePath, releaseBody({}));
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs"), kReleaseId);

        QCOMPARE(enrich(night), QStringList());
        QCOMPARE(genreFile(night), stored);
    }

    // Whether a look-up can ask anything matches whether it sends a request.
    void canAskTheWebWhenALookUpSendsARequest_data()
    {
        // A release id alone, or a Last.fm key alone, is enough. A Discogs key alone is not, even
        // though emptyAnswerRememberedOnlyWithAServiceKey shows that it lets an empty answer be
        // stored.
        QTest::addColumn<QString>("mbid");
        QTest::addColumn<QString>("lastfmKey");
        QTest::addColumn<QString>("discogsKey");
        QTest::addColumn<bool>("canAsk");
        QTest::newRow("release id, no keys") << kReleaseId << ""
                                             << "" << true;
        QTest::newRow("Last.fm key, no release id") << ""
                                                    << "k"
                                                    << "" << true;
        QTest::newRow("Discogs key only") << ""
                                          << ""
                                          << "d" << false;
        QTest::newRow("neither") << ""
                                 << ""
                                 << "" << false;
    }

    void canAskTheWebWhenALookUpSendsARequest()
    {
        QFETCH(QString, mbid);
        QFETCH(QString, lastfmKey);
        QFETCH(QString, discogsKey);
        QFETCH(bool, canAsk);
        AppSettings::shared()->setLastfmApiKey(lastfmKey);
        AppSettings::shared()->setDiscogsKey(discogsKey);
        server->serveJson(kReleasePath, releaseBody({}));
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs"), mbid);

        QCOMPARE(GenreEnricher::canAskTheWeb(night), canAsk);
        QCOMPARE(enrich(night), QStringList());
        QCOMPARE(!targets().isEmpty(), canAsk);
    }

    // A 503 reply and a dropped connection both count as no answer from MusicBrainz.
    void unansweredRequestLeavesNoEntry_data()
    {
        QTest::addColumn<HttpFixture::Reply>("releaseReply");
        QTest::newRow("server error") << HttpFixture::Reply(503);
        QTest::newRow("dropped connection") << HttpFixture::Reply(200, releaseBody({"shoegaze"})).dropped();
    }

    // Last.fm's tags still come back, but with no file written, the next call asks MusicBrainz
    // again. Traced, the second call returns Shoegaze from the release before Dream Pop from
    // Last.fm.
    void unansweredRequestLeavesNoEntry()
    {
        QFETCH(HttpFixture::Reply, releaseReply);
        server->serve(kReleasePath, releaseReply);
        server->serveJson("/2.0", albumQuery("Band", "Night%20Songs"), albumTagsBody({"dream pop"}));
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs"), kReleaseId);

        QCOMPARE(enrich(night), QStringList{"Dream Pop"});
        QCOMPARE(genreFile(night), std::nullopt);

        // Once the service answers, the album is looked up again and its answer kept.
        server->serveJson(kReleasePath, releaseBody({"shoegaze"}));
        QCOMPARE(enrich(night), QStringList({"Shoegaze", "Dream Pop"}));
        QCOMPARE(genreFile(night), QByteArray("Shoegaze\nDream Pop"));
    }

    // Other work of the program (a tile's cover, say) may fail a request while the look-up runs: the
    // look-up's answer stands and is kept. Only a failure of its own requests makes it unanswered.
    void onlyTheLookUpsOwnRequestsLeaveItUnanswered_data()
    {
        QTest::addColumn<HttpFixture::Reply>("releaseReply");
        QTest::addColumn<bool>("unanswered");
        QTest::newRow("its requests answered") << HttpFixture::Reply(200, releaseBody({"shoegaze"})) << false;
        QTest::newRow("its own request fails") << HttpFixture::Reply(503) << true;
    }
    // The release reply is delayed by a second, and QTRY_COMPARE waits until that request has
    // arrived. So the failing /cover request is made and ends while the look-up is still waiting.
    // Only a 503 on the release request sets unanswered, drops Shoegaze and leaves no file.
    void onlyTheLookUpsOwnRequestsLeaveItUnanswered()
    {
        QFETCH(HttpFixture::Reply, releaseReply);
        QFETCH(bool, unanswered);
        server->serve(kReleasePath, releaseReply.delayed(1000));
        server->serve("/cover", HttpFixture::Reply(503));
        server->serveJson("/2.0", albumQuery("Band", "Night%20Songs"), albumTagsBody({"dream pop"}));
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs"), kReleaseId);

        QCoro::Task<GenreLookup::Found> lookUp = GenreEnricher::enrichGenres(GenreEnricher::LookUps(), night);
        QTRY_COMPARE(server->requestCount(kReleasePath), 1);
        WebRequest cover;
        cover.url = server->url(QStringLiteral("/cover"));
        QVERIFY(QCoro::waitFor(WebClient::get(cover)).isPassingFailure());
        const GenreLookup::Found found = QCoro::waitFor(std::move(lookUp));

        QCOMPARE(found.unanswered, unanswered);
        QCOMPARE(found.genres.contains(QStringLiteral("Shoegaze")), !unanswered);
        QCOMPARE(genreFile(night).has_value(), !unanswered);
    }

    // Who asks about an album while a look-up of it runs (another window's library, say) gets that
    // look-up's answer, unanswered when its request was, without a request or a file of its own; the new
    // genres are those new to the asker's album.
    void askersOfARunningLookUpShareItsAnswer_data()
    {
        QTest::addColumn<HttpFixture::Reply>("releaseReply");
        QTest::addColumn<bool>("unanswered");
        QTest::newRow("answered") << HttpFixture::Reply(200, releaseBody({"shoegaze", "rock"})) << false;
        QTest::newRow("unanswered") << HttpFixture::Reply(503) << true;
    }
    // Both calls share one LookUps, and "Night Songs (Deluxe)" cleans to the same key as "Night
    // Songs", so the second call joins the first instead of sending a request. Traced in the
    // answered case: night gets Shoegaze and Rock, deluxe already has Rock and so gets only
    // Shoegaze, and the file holds the full list.
    void askersOfARunningLookUpShareItsAnswer()
    {
        QFETCH(HttpFixture::Reply, releaseReply);
        QFETCH(bool, unanswered);
        server->serve(kReleasePath, releaseReply.delayed(1000));
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs"), kReleaseId);
        // Another edition under the same entry, which already has one of the genres.
        const Album deluxe = album(QStringLiteral("Band"), QStringLiteral("Night Songs (Deluxe)"), kReleaseId,
                                   {QStringLiteral("Rock")});

        const GenreEnricher::LookUps lookUps;
        QCoro::Task<GenreLookup::Found> first = GenreEnricher::enrichGenres(lookUps, night);
        QTRY_COMPARE(server->requestCount(kReleasePath), 1);
        QCoro::Task<GenreLookup::Found> second = GenreEnricher::enrichGenres(lookUps, deluxe);
        const GenreLookup::Found joined = QCoro::waitFor(std::move(second));
        const GenreLookup::Found asked = QCoro::waitFor(std::move(first));

        QCOMPARE(server->requestCount(kReleasePath), 1);
        QCOMPARE(asked.unanswered, unanswered);
        QCOMPARE(joined.unanswered, unanswered);
        QCOMPARE(asked.genres, unanswered ? QStringList() : QStringList({"Shoegaze", "Rock"}));
        QCOMPARE(joined.genres, unanswered ? QStringList() : QStringList{"Shoegaze"});
        QCOMPARE(genreFile(night), unanswered ? std::nullopt : std::optional(QByteArray("Shoegaze\nRock")));

        // A look-up that ended is not joined: the next asker reads the file, or asks again.
        server->serveJson(kReleasePath, releaseBody({"shoegaze", "rock"}));
        // This call uses a fresh LookUps. When the first look-up was answered, the file is read
        // and returned whole, Rock included. When it was unanswered, a second release request is
        // made and Rock is filtered out.
        QCOMPARE(enrich(deluxe), unanswered ? QStringList{"Shoegaze"} : QStringList({"Shoegaze", "Rock"}));
        QCOMPARE(server->requestCount(kReleasePath), unanswered ? 2 : 1);
    }

    // A Last.fm error body counts as a refusal even under status 200, and so does a bare 401.
    void refusedKeyOrBusyServiceLeavesNoEntry_data()
    {
        QTest::addColumn<HttpFixture::Reply>("lastfmReply");
        QTest::newRow("invalid key, 403")
            << HttpFixture::Reply(403, "{\"error\":10,\"message\":\"Invalid API key\"}");
        QTest::newRow("try again later, 200")
            << HttpFixture::Reply(200, "{\"error\":16,\"message\":\"Try again\"}");
        QTest::newRow("rate limit, 200")
            << HttpFixture::Reply(200, "{\"error\":29,\"message\":\"Rate limit\"}");
        QTest::newRow("unauthorized") << HttpFixture::Reply(401);
    }

    // With no release id, only the album query and then the artist query go out; when both are
    // refused, the look-up leaves no file. Once Last.fm answers not-found, the same album is asked
    // again and "(empty)" is stored.
    void refusedKeyOrBusyServiceLeavesNoEntry()
    {
        QFETCH(HttpFixture::Reply, lastfmReply);
        server->serve("/2.0", lastfmReply);
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs"));

        QCOMPARE(enrich(night), QStringList());
        QCOMPARE(targets(), QList<QByteArray>({"/2.0?" + albumQuery("Band", "Night%20Songs"),
                                               "/2.0?" + artistQuery("Band")}));
        QCOMPARE(genreFile(night), std::nullopt);

        // With the key accepted, the same album is asked again and its answer kept.
        server->serve("/2.0", HttpFixture::Reply(404, "{\"error\":6,\"message\":\"Not found\"}"));
        QCOMPARE(enrich(night), QStringList());
        QCOMPARE(genreFile(night), QByteArray("(empty)"));
    }

    void libraryGenrePassUsesTheEnricher()
    {
        const Album night = album(QStringLiteral("Band"), QStringLiteral("Night Songs (Live)"));
        // lookup gives a GenreLookup over the same cache. A file saved under the cleaned-title key
        // after the lookup was made is seen by both cachedGenres and enrichGenres, and
        // enrichGenres then sends no request.
        const std::shared_ptr<GenreLookup> lookup = GenreEnricher::lookup(GenreEnricher::LookUps());
        QCOMPARE(lookup->cachedGenres(night), std::nullopt);
        GenreEnricher::saveCache(
            GenreEnricher::cacheKey(QStringLiteral("Band"), QStringLiteral("Night Songs")),
            {QStringLiteral("Shoegaze")});
        QCOMPARE(lookup->cachedGenres(night), QStringList{"Shoegaze"});
        QCOMPARE(QCoro::waitFor(lookup->enrichGenres(night)).genres, QStringList{"Shoegaze"});
        QVERIFY(targets().isEmpty());
    }

    // Every file in the cache directory is counted, including a stray one not ending in .genres
    // and one saved from an empty list. Once the directory is gone, the count is zero.
    void cachedCountCountsEveryEntry()
    {
        QCOMPARE(GenreEnricher::cachedCount(), 0);
        GenreEnricher::saveCache(QStringLiteral("a1"), {});
        GenreEnricher::saveCache(QStringLiteral("b2"), {QStringLiteral("Rock")});
        writeFile(GenreEnricher::cacheDir() + QStringLiteral("/stray.txt"), "x");
        QCOMPARE(GenreEnricher::cachedCount(), 3);
        QVERIFY(QDir(GenreEnricher::cacheDir()).removeRecursively());
        QCOMPARE(GenreEnricher::cachedCount(), 0);
    }
};

QUENLARK_TEST_MAIN(GenreEnricherTest)
#include "tst_genreenricher.moc"
