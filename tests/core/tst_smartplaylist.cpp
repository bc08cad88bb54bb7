/*
 * Tests a rule-based playlist that filters a library of albums into a list of tracks, and the way
 * such playlists are stored as JSON in the preferences. Most rule checks build one album holding
 * one track from the fixed helpers below, wrap a single rule in a playlist and count what evaluate
 * returns. The stored-form tests build JSON by hand and read it back. They check that a playlist
 * that can't be read is kept under a separate preferences key rather than dropped. Every test
 * starts from cleared settings, because saveAll and loadAll share the same keys.
 */
#include "core/SmartPlaylist.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"

#include <QJsonDocument>
#include <QSettings>

namespace {

// The track most rules are tried on: a guest on a band's album, genre tag "Rock / Pop" in an album filed
// under Jazz.
Track songOf(const QString &file)
{
    // The rows below depend on these exact tags: the genre tag holds two pieces joined by " / ",
    // the artist and album artist differ, and the country differs from the album's, so each field
    // shows which of track or album it is read from.
    return test::TrackBuilder(file)
        .genre(QStringLiteral("Rock / Pop"))
        .artist(QStringLiteral("Guest"))
        .albumArtist(QStringLiteral("Band"))
        .composer(QStringLiteral("Ada Fields"))
        .country(QStringLiteral("GB"))
        .date(QStringLiteral("1979-12-31"))
        .rating(4);
}

// Its file ends in lower-case ".flac", so Format rows use it as the plain non-DSD case.
const Track kSong = songOf(QStringLiteral("Band/LP/01 Song.flac"));

Album albumOf(const QList<Track> &tracks)
{
    // Genre Jazz, label Polar and country US live only on the album; rows match "JAZZ" and "polar"
    // against these while "us" fails for Country.
    return test::AlbumBuilder(QStringLiteral("Band/LP"))
        .artist(QStringLiteral("Band"))
        .genres(QStringList{"Jazz"})
        .label(QStringLiteral("Polar"))
        .country(QStringLiteral("US"))
        .tracks(tracks);
}

SmartRule rule(SmartField field, SmartOperator op, const QString &value = {}, const QString &value2 = {})
{
    // Each call makes a new random id, so rules built here never compare equal to one another; the
    // decode tests build their expected rule with the fixed kRuleId instead.
    return SmartRule{QUuid::createUuid(), field, op, value, value2};
}

// One row of ruleHoldsForTrack: the rule, the track it is tried on and whether the track should be
// kept.
struct RuleCase {
    SmartRule rule;
    Track track;
    bool holds;
};

// Gets its result by evaluating a playlist with only this rule over one album holding only this
// track: a non-empty result means the track matched. Tracks missing from playCounts are read as
// played zero times.
bool holds(const SmartRule &r, const Track &track, const QHash<QString, qint64> &playCounts = {})
{
    SmartPlaylist playlist;
    // The playlist's match mode is left as constructed; with a single rule, All and Any give the
    // same answer.
    playlist.rules = {r};
    return !playlist.evaluate({albumOf({track})}, playCounts).isEmpty();
}

// Fixed ids make the encoded and decoded JSON predictable, unlike the random ones from rule().
const QString kPlaylistId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const QString kRuleId = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

// Builds one playlist object with match "any" and a single rule whose members are given without
// braces. playlistMembers is pasted after the rules array, so it must start with a comma. The
// result is not wrapped in an array; callers add the brackets when they need a stored list.
QByteArray storedPlaylist(const QString &ruleMembers, const QString &playlistMembers = {})
{
    return QString::fromUtf8("{\"id\":\"%1\",\"name\":\"Mine\",\"match\":\"any\",\"rules\":[{%2}]%3}")
        .arg(kPlaylistId, ruleMembers, playlistMembers)
        .toUtf8();
}

// A rule that decodes: every member present, id without braces, field and op spelled exactly as
// the vocabulary spells them. The decode rows change one piece of it at a time.
const QString kGoodRule =
    QString::fromUtf8("\"id\":\"%1\",\"field\":\"Genre\",\"op\":\"is\",\"value\":\"jazz\",\"value2\":\"\"")
        .arg(kRuleId);

using test::filesOf;

} // namespace

// Needed so QTest::addColumn<RuleCase> and QFETCH can carry the struct through the data table.
Q_DECLARE_METATYPE(RuleCase)

class SmartPlaylistTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test, so playlists saved or set aside by one test can't be loaded by the
    // next.
    void init() { QSettings().clear(); }

    void vocabularyInEditorOrder()
    {
        QStringList fields;
        // allCases must list fields in editor order, and rawValue gives the stored spelling that
        // the JSON uses.
        for (SmartField field : SmartFields::allCases())
            fields << SmartFields::rawValue(field);
        QCOMPARE(fields, (QStringList{"Genre", "Artist", "Label", "Format", "Year", "DR", "Play Count",
                                      "Rating", "Composer", "Country"}));
        QStringList ops;
        for (SmartOperator op : SmartOperators::allCases())
            ops << SmartOperators::rawValue(op);
        QCOMPARE(ops, (QStringList{"is", "is not", "contains", "doesn't contain", ">", "<", "between", "yes",
                                   "no"}));
        // Raw values are matched case-sensitively: a different case gives no field or operator,
        // which is why stored JSON with "IS" fails to decode below.
        QCOMPARE(SmartFields::fromRawValue("play count"), std::nullopt);
        QCOMPARE(SmartOperators::fromRawValue("IS"), std::nullopt);
    }

    void changingTheFieldKeepsAnOfferedOperator()
    {
        SmartRule r = rule(SmartField::Genre, SmartOperator::Equals);
        // Year offers Equals, so the operator survives the change of field.
        QCOMPARE(r.withField(SmartField::Year).op, SmartOperator::Equals);
        r.op = SmartOperator::NotContains;
        // NotContains is not offered for Rating, so withField falls back, here to Equals.
        QCOMPARE(r.withField(SmartField::Rating).op, SmartOperator::Equals);
        r = rule(SmartField::Year, SmartOperator::Between);
        // Between is not offered for Artist; the fallback for a text field is Contains, and the
        // field itself is still changed.
        QCOMPARE(r.withField(SmartField::Artist).op, SmartOperator::Contains);
        QCOMPARE(r.withField(SmartField::Artist).field, SmartField::Artist);
    }

    void newPlaylistMatchesNothingUntilFilledIn()
    {
        const SmartPlaylist playlist = SmartPlaylist::make();
        QCOMPARE(playlist.name, QStringLiteral("New Playlist"));
        QCOMPARE(playlist.match, SmartMatch::All);
        QCOMPARE(playlist.limit, std::nullopt);
        QCOMPARE(playlist.rules.size(), 1);
        QCOMPARE(playlist.rules.first().field, SmartField::Genre);
        // The starting rule is Contains with an empty value, and "contains nothing" never holds,
        // so a fresh playlist keeps no tracks until a value is typed.
        QCOMPARE(playlist.rules.first().op, SmartOperator::Contains);
        QVERIFY(!playlist.id.isNull());
        QVERIFY(playlist.evaluate({albumOf({kSong})}, {}).isEmpty());
    }

    void ruleHoldsForTrack_data()
    {
        QTest::addColumn<RuleCase>("row");
        using F = SmartField;
        using O = SmartOperator;
        const Track dsf = songOf(QStringLiteral("Band/LP/01 Song.dsf"));
        const Track dff = songOf(QStringLiteral("Band/LP/02 Song.DFF"));
        const Track upperFlac = songOf(QStringLiteral("Band/LP/03 Song.FLAC"));
        // The dot here sits in a folder name, not in the file name, so this track has no extension
        // at all.
        const Track noExtension = songOf(QStringLiteral("Band/LP.d/Song"));

        // An empty value never matches with Contains, while its negation therefore always holds.
        QTest::newRow("contains nothing") << RuleCase{rule(F::Genre, O::Contains, ""), kSong, false};
        QTest::newRow("doesn't contain nothing") << RuleCase{rule(F::Genre, O::NotContains, ""), kSong, true};
        // Equals is tried against each " / " piece of the genre tag and against the album's
        // genres, not against the whole tag.
        QTest::newRow("genre is a piece of the tag")
            << RuleCase{rule(F::Genre, O::Equals, "pop"), kSong, true};
        QTest::newRow("genre is the album's") << RuleCase{rule(F::Genre, O::Equals, "JAZZ"), kSong, true};
        QTest::newRow("genre contains part of a piece")
            << RuleCase{rule(F::Genre, O::Contains, "roc"), kSong, true};
        QTest::newRow("genre is not the whole tag")
            << RuleCase{rule(F::Genre, O::Equals, "rock / pop"), kSong, false};
        // NotEquals fails as soon as any piece equals the value.
        QTest::newRow("genre is not a piece") << RuleCase{rule(F::Genre, O::NotEquals, "rock"), kSong, false};
        // Artist matches when either the album artist or the track's own artist equals the value.
        QTest::newRow("artist is the album artist")
            << RuleCase{rule(F::Artist, O::Equals, "band"), kSong, true};
        QTest::newRow("artist is the track's own")
            << RuleCase{rule(F::Artist, O::Equals, "Guest"), kSong, true};
        // The two spellings differ in code units (e plus combining diaeresis against the composed
        // letter) but must match, so comparison works on a normalised form.
        QTest::newRow("canonically equal texts")
            << RuleCase{rule(F::Artist, O::Equals, QString::fromUtf16(u"Zoe\u0308")),
                        test::TrackBuilder(kSong).artist(QString::fromUtf16(u"Zo\u00EB")), true};
        QTest::newRow("upper case beyond ASCII")
            << RuleCase{rule(F::Composer, O::Equals, QString::fromUtf16(u"\u00C9T\u00C9")),
                        test::TrackBuilder(kSong).composer(QString::fromUtf16(u"\u00E9t\u00E9")), true};
        QTest::newRow("label of the album") << RuleCase{rule(F::Label, O::Equals, "polar"), kSong, true};
        QTest::newRow("country is the track's, not the album's")
            << RuleCase{rule(F::Country, O::Equals, "us"), kSong, false};
        QTest::newRow("composer contains") << RuleCase{rule(F::Composer, O::Contains, "ada"), kSong, true};
        // A number operator on a text field never holds, whatever the text.
        QTest::newRow("text field with a number operator")
            << RuleCase{rule(F::Artist, O::GreaterThan, "a"), kSong, false};

        // Format "DSD" covers both .dsf and .dff, with the extension read case-insensitively.
        QTest::newRow("DSD is a .dsf") << RuleCase{rule(F::Format, O::Equals, "DSD"), dsf, true};
        QTest::newRow("DSD is a .DFF") << RuleCase{rule(F::Format, O::Equals, "dsd"), dff, true};
        QTest::newRow("DSD is not a FLAC") << RuleCase{rule(F::Format, O::Equals, "DSD"), kSong, false};
        QTest::newRow("contains DSD is a .dsf") << RuleCase{rule(F::Format, O::Contains, "dsd"), dsf, true};
        QTest::newRow("contains DSD is not a FLAC")
            << RuleCase{rule(F::Format, O::Contains, "dsd"), kSong, false};
        QTest::newRow("is not DSD is a FLAC") << RuleCase{rule(F::Format, O::NotEquals, "DSD"), kSong, true};
        QTest::newRow("is not DSD is not a .dsf")
            << RuleCase{rule(F::Format, O::NotEquals, "DSD"), dsf, false};
        QTest::newRow("doesn't contain DSD is a FLAC")
            << RuleCase{rule(F::Format, O::NotContains, "DSD"), kSong, true};
        // As with text fields, a number operator on Format never holds.
        QTest::newRow("DSD with a number operator")
            << RuleCase{rule(F::Format, O::GreaterThan, "DSD"), dsf, false};
        QTest::newRow("flac is .FLAC") << RuleCase{rule(F::Format, O::Equals, "flac"), upperFlac, true};
        QTest::newRow("flac is .flac") << RuleCase{rule(F::Format, O::Equals, "flac"), kSong, true};
        QTest::newRow("a dot in a folder is no extension")
            << RuleCase{rule(F::Format, O::Contains, "d"), noExtension, false};

        // Between includes both bounds; a full date on the last day of 1979 still counts as year
        // 1979.
        QTest::newRow("year between, last day included")
            << RuleCase{rule(F::Year, O::Between, "1970", "1979"), kSong, true};
        QTest::newRow("year between, first year included") << RuleCase{
            rule(F::Year, O::Between, "1970", "1979"), test::TrackBuilder(kSong).date("1970"), true};
        // Bounds are not swapped: with the larger first, no year lies between them.
        QTest::newRow("year between reversed bounds")
            << RuleCase{rule(F::Year, O::Between, "1979", "1970"), kSong, false};
        // A value that can't be read as a number does not stop the match: 1979 still counts as
        // above it.
        QTest::newRow("year above a value that is no number")
            << RuleCase{rule(F::Year, O::GreaterThan, "abc"), kSong, true};
        // A date from which no year can be read counts as year 0.
        QTest::newRow("a date without a year is year 0")
            << RuleCase{rule(F::Year, O::Equals, "0"), test::TrackBuilder(kSong).date("unknown"), true};
        QTest::newRow("rating above 3") << RuleCase{rule(F::Rating, O::GreaterThan, "3"), kSong, true};
        // GreaterThan is strict: a rating of 3 is not above 3.
        QTest::newRow("rating 3 is not above 3")
            << RuleCase{rule(F::Rating, O::GreaterThan, "3"), test::TrackBuilder(kSong).rating(3), false};
        // kSong has no DR, which counts as 0, so it is below 8.
        QTest::newRow("no DR counts as 0") << RuleCase{rule(F::DR, O::LessThan, "8"), kSong, true};
        QTest::newRow("DR 12 is not below 8")
            << RuleCase{rule(F::DR, O::LessThan, "8"), test::TrackBuilder(kSong).dr(12), false};
        // The remaining operators never hold on these fields: NotEquals on a number field, and
        // IsTrue or IsFalse on any field shown.
        QTest::newRow("number is not: never") << RuleCase{rule(F::DR, O::NotEquals, "10"), kSong, false};
        QTest::newRow("yes: never") << RuleCase{rule(F::Genre, O::IsTrue, "rock"), kSong, false};
        QTest::newRow("no: never") << RuleCase{rule(F::Rating, O::IsFalse, "4"), kSong, false};
    }
    void ruleHoldsForTrack()
    {
        QFETCH(RuleCase, row);
        QCOMPARE(holds(row.rule, row.track), row.holds);
    }

    void trackWithoutGenreInAlbumWithout()
    {
        // With the genre empty on both track and album there is nothing to match, so positive
        // operators fail and their negations hold.
        Track bare = kSong;
        bare.genre = {};
        Album album = albumOf({bare});
        album.genres.clear();
        const auto result = [&](SmartOperator op) {
            SmartPlaylist playlist;
            playlist.rules = {rule(SmartField::Genre, op, "rock")};
            return !playlist.evaluate({album}, {}).isEmpty();
        };
        QCOMPARE(result(SmartOperator::Equals), false);
        QCOMPARE(result(SmartOperator::Contains), false);
        QCOMPARE(result(SmartOperator::NotEquals), true);
        QCOMPARE(result(SmartOperator::NotContains), true);
    }

    void playCountsComeFromTheMap()
    {
        // Play counts are looked up by the track's file path, and a missing entry reads as 0.
        const QHash<QString, qint64> counts{{kSong.file, 3}};
        QVERIFY(holds(rule(SmartField::PlayCount, SmartOperator::Equals, "0"), kSong));
        QVERIFY(holds(rule(SmartField::PlayCount, SmartOperator::GreaterThan, "2"), kSong, counts));
        QVERIFY(!holds(rule(SmartField::PlayCount, SmartOperator::Equals, "0"), kSong, counts));
    }

    void allAnyAndNoRules()
    {
        const Track jazzOld = test::TrackBuilder(kSong).file("old").date("1955");
        const Track rockNew = test::TrackBuilder(kSong).file("new").date("2001");
        const Album rockAlbum = test::AlbumBuilder(albumOf({rockNew})).genres({"Rock"});
        const Album jazzAlbum = albumOf({jazzOld, test::TrackBuilder(kSong).file("jazz").date("1990")});
        const QList<Album> library{jazzAlbum, rockAlbum};

        // A default playlist has no rules; with All it keeps every track, in album order and then
        // track order within each album.
        SmartPlaylist playlist;
        QCOMPARE(filesOf(playlist.evaluate(library, {})), (QStringList{"old", "jazz", "new"}));
        playlist.match = SmartMatch::Any;
        // With Any and no rules nothing can match, so nothing is kept.
        QVERIFY(playlist.evaluate(library, {}).isEmpty());

        const Album oldRock =
            test::AlbumBuilder(albumOf({test::TrackBuilder(kSong).file("oldrock").date("1959")}))
                .genres({"Rock"});
        // Any keeps a track matched by either rule: "old" and "jazz" through the album's Jazz
        // genre, "oldrock" through its 1959 date; "new" (Rock, 2001) fails both.
        playlist.rules = {rule(SmartField::Genre, SmartOperator::Equals, "jazz"),
                          rule(SmartField::Year, SmartOperator::LessThan, "1960")};
        const QList<Album> withOldRock = library + QList<Album>{oldRock};
        QCOMPARE(filesOf(playlist.evaluate(withOldRock, {})), (QStringList{"old", "jazz", "oldrock"}));
        playlist.match = SmartMatch::All;
        // All keeps only the track that is both Jazz and before 1960.
        QCOMPARE(filesOf(playlist.evaluate(withOldRock, {})), (QStringList{"old"}));
        // The same album twice gives its tracks twice.
        QCOMPARE(filesOf(playlist.evaluate({jazzAlbum, jazzAlbum}, {})), (QStringList{"old", "old"}));
    }

    void limitKeepsTheFirstTracks_data()
    {
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<int>("kept");
        QTest::newRow("no limit") << std::optional<qint64>() << 120;
        QTest::newRow("50 of 120") << std::optional<qint64>(50) << 50;
        QTest::newRow("200 keeps all 120") << std::optional<qint64>(200) << 120;
        QTest::newRow("0 keeps none") << std::optional<qint64>(0) << 0;
        // Negative limits are treated like 0 rather than as no limit.
        QTest::newRow("a negative limit keeps none") << std::optional<qint64>(-5) << 0;
    }
    void limitKeepsTheFirstTracks()
    {
        QFETCH(std::optional<qint64>, limit);
        QFETCH(int, kept);
        // Builds 12 albums of 10 matching rating-4 tracks plus one rating-1 track, so 120 tracks
        // match. A limit of 50 keeps albums 0 to 4 whole (5 × 10), ending at "4/9.flac"; without a
        // cut the last kept is "11/9.flac".
        QList<Album> library;
        for (int a = 0; a < 12; ++a) {
            QList<Track> tracks;
            for (int t = 0; t < 10; ++t)
                tracks << songOf(QStringLiteral("%1/%2.flac").arg(a).arg(t));
            tracks << test::TrackBuilder(kSong).file(QStringLiteral("%1/skip.flac").arg(a)).rating(1);
            library << albumOf(tracks);
        }
        SmartPlaylist playlist;
        playlist.rules = {rule(SmartField::Rating, SmartOperator::Equals, "4")};
        playlist.limit = limit;
        const QList<Track> result = playlist.evaluate(library, {});
        QCOMPARE(result.size(), kept);
        if (kept > 0) {
            QCOMPARE(result.first().file, QStringLiteral("0/0.flac"));
            QCOMPARE(result.last().file,
                     kept == 50 ? QStringLiteral("4/9.flac") : QStringLiteral("11/9.flac"));
        }
    }

    // --- stored form ---

    void storedTextIsCompactWithOptionalLimit()
    {
        SmartPlaylist playlist;
        playlist.id = QUuid(kPlaylistId);
        playlist.name = QStringLiteral("Vinyl \"rips\"");
        playlist.rules = {
            SmartRule{QUuid(kRuleId), SmartField::PlayCount, SmartOperator::NotContains, "x", ""}};
        const QString rules =
            QString::fromUtf8("\"rules\":[{\"field\":\"Play Count\",\"id\":\"%1\",\"op\":\"doesn't "
                              "contain\",\"value\":\"x\",\"value2\":\"\"}]")
                .arg(kRuleId);
        // Encoded output is compact JSON with object keys in sorted order, which QJsonObject
        // keeps, and quotes in the name escaped; limit is left out entirely when unset.
        QCOMPARE(QString::fromUtf8(SmartPlaylist::encode({playlist})),
                 QString::fromUtf8("[{\"id\":\"%1\",\"match\":\"all\",\"name\":\"Vinyl \\\"rips\\\"\",%2}]")
                     .arg(kPlaylistId, rules));
        // Once set, limit appears as a bare JSON integer between id and match.
        playlist.limit = 50;
        playlist.match = SmartMatch::Any;
        QCOMPARE(QString::fromUtf8(SmartPlaylist::encode({playlist})),
                 QString::fromUtf8(
                     "[{\"id\":\"%1\",\"limit\":50,\"match\":\"any\",\"name\":\"Vinyl \\\"rips\\\"\",%2}]")
                     .arg(kPlaylistId, rules));
    }

    void playlistsRoundTripThroughThePreferences()
    {
        SmartPlaylist first = SmartPlaylist::make();
        first.name = QStringLiteral("Late night Ω");
        first.match = SmartMatch::Any;
        // 2^53 + 1 can't be held exactly by a double, so the round trip only passes if the limit
        // is stored and read back as an exact integer.
        first.limit = 9'007'199'254'740'993; // beyond a double's exact integers
        first.rules.append(
            SmartRule{QUuid::createUuid(), SmartField::Year, SmartOperator::Between, "1970", "1979"});
        SmartPlaylist second = SmartPlaylist::make();
        // A playlist with no rules must also survive saving and loading.
        second.rules.clear();
        SmartPlaylist::saveAll({first, second});
        QCOMPARE(SmartPlaylist::loadAll(), (QList<SmartPlaylist>{first, second}));
        // When everything loads, nothing is written under the set-aside key.
        QVERIFY(!QSettings().contains("smartPlaylistsUnreadable"));
    }

    void storedValuesThatDecode_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<std::optional<qint64>>("limit");
        // Wraps one stored playlist in an array, the shape the preferences hold.
        const auto one = [](const QString &rule, const QString &members = {}) {
            return "[" + storedPlaylist(rule, members) + "]";
        };
        const QString ruleWith = kGoodRule;
        QTest::newRow("complete") << one(ruleWith) << true << std::optional<qint64>();
        QTest::newRow("limit null") << one(ruleWith, ",\"limit\":null") << true << std::optional<qint64>();
        QTest::newRow("limit") << one(ruleWith, ",\"limit\":7") << true << std::optional<qint64>(7);
        // A limit must be a JSON integer or null: a fraction or a quoted number makes the whole
        // playlist unreadable rather than dropping the limit.
        QTest::newRow("limit with a fraction")
            << one(ruleWith, ",\"limit\":2.5") << false << std::optional<qint64>();
        QTest::newRow("limit as text")
            << one(ruleWith, ",\"limit\":\"5\"") << false << std::optional<qint64>();
        // Ids are read case-insensitively but only without braces.
        QTest::newRow("lower-case id")
            << one(QString(ruleWith).replace(kRuleId, kRuleId.toLower())) << true << std::optional<qint64>();
        QTest::newRow("operator in capitals")
            << one(QString(ruleWith).replace("\"op\":\"is\"", "\"op\":\"IS\"")) << false
            << std::optional<qint64>();
        QTest::newRow("unknown field")
            << one(QString(ruleWith).replace("Genre", "Mood")) << false << std::optional<qint64>();
        // Every rule member is required, value2 included, even when empty.
        QTest::newRow("missing value2")
            << one(QString(ruleWith).replace(",\"value2\":\"\"", "")) << false << std::optional<qint64>();
        QTest::newRow("id in braces") << one(QString(ruleWith).replace(kRuleId, "{" + kRuleId + "}")) << false
                                      << std::optional<qint64>();
        // A bare object rather than an array is one unreadable entry, not a playlist.
        QTest::newRow("not an array") << storedPlaylist(ruleWith) << false << std::optional<qint64>();
        QTest::newRow("not JSON") << QByteArray("\x00\xff garbage", 10) << false << std::optional<qint64>();
    }
    void storedValuesThatDecode()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, decodes);
        QFETCH(std::optional<qint64>, limit);
        QList<QByteArray> unreadable;
        // Each input here yields exactly one item: either a decoded playlist or one entry in
        // unreadable, never both.
        const QList<SmartPlaylist> playlists = SmartPlaylist::decode(stored, &unreadable);
        QCOMPARE(playlists.size(), decodes ? 1 : 0);
        QCOMPARE(unreadable.size(), decodes ? 0 : 1);
        if (!decodes)
            return;
        QCOMPARE(playlists.first().id, QUuid(kPlaylistId));
        QCOMPARE(playlists.first().match, SmartMatch::Any);
        QCOMPARE(playlists.first().limit, limit);
        QCOMPARE(playlists.first().rules.first(),
                 (SmartRule{QUuid(kRuleId), SmartField::Genre, SmartOperator::Equals, "jazz", ""}));
    }

    void anUnreadablePlaylistIsSetAsideNotLost()
    {
        const QByteArray broken =
            storedPlaylist(QString(kGoodRule).replace("\"op\":\"is\"", "\"op\":\"IS\""));
        const QByteArray good = storedPlaylist(kGoodRule);
        // The broken playlist sits between two good ones, so reading must carry on past it.
        QSettings().setValue("smartPlaylists", "[" + good + "," + broken + "," + good + "]");

        QList<SmartPlaylist> loaded = SmartPlaylist::loadAll();
        QCOMPARE(loaded.size(), 2);
        loaded.append(SmartPlaylist::make());
        SmartPlaylist::saveAll(loaded);
        // Saving again must not set the broken playlist aside a second time, so the list below
        // holds it once.
        SmartPlaylist::saveAll(loaded); // a second save has nothing more to set aside

        QCOMPARE(SmartPlaylist::loadAll(), loaded);
        const QVariantList setAside = QSettings().value("smartPlaylistsUnreadable").toList();
        QCOMPARE(setAside.size(), 1);
        // Compared as parsed JSON, because the set-aside bytes need not match the hand-built
        // spacing or key order.
        QCOMPARE(QJsonDocument::fromJson(setAside.first().toByteArray()), QJsonDocument::fromJson(broken));
    }

    void storedGarbageIsSetAsideWhole()
    {
        // When the stored value isn't JSON at all, the whole value is set aside as it was.
        QSettings().setValue("smartPlaylists", QByteArray("not json at all"));
        QVERIFY(SmartPlaylist::loadAll().isEmpty());
        SmartPlaylist::saveAll({});
        QCOMPARE(QSettings().value("smartPlaylistsUnreadable").toList(),
                 QVariantList{QByteArray("not json at all")});
        // After saving an empty list, the main key holds an empty JSON array.
        QCOMPARE(QSettings().value("smartPlaylists").toByteArray(), QByteArray("[]"));
    }
};

QUENLARK_TEST_MAIN(SmartPlaylistTest)
#include "tst_smartplaylist.moc"
