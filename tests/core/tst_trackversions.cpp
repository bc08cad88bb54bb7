/*
 * Tests TrackVersions, which folds a title and an artist into one key and counts, over a list of
 * albums, the tracks sharing each key. The data rows pin the folding rules case by case: case and
 * accents fold, trailing bracketed groups and a dash-remaster suffix drop, while groups inside the
 * title, unclosed groups and trailing spaces stay. The index test then shows that only keys shared
 * by several tracks get an entry.
 */
#include "core/TrackVersions.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

namespace {

// Builds a track with just the fields these tests set; the album artist defaults to empty.
Track track(const QString &title, const QString &artist, const QString &albumArtist = QString())
{
    return test::TrackBuilder().title(title).artist(artist).albumArtist(albumArtist);
}

Album album(const QString &folder, const QList<Track> &tracks)
{
    return test::AlbumBuilder(folder).tracks(tracks);
}

} // namespace

class TrackVersionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("key");
        // The key is the folded artist, a bar, then the folded title; only the final bracket group
        // goes here, so "(live)" stays.
        QTest::newRow("accents and case folded, bracketed group dropped")
            << QString::fromUtf8("Héllo (Live) [Remastered]") << QString::fromUtf8("Björk")
            << "bjork|hello (live)";
        QTest::newRow("spaced dash remaster suffix") << "Song - Remastered 2011"
                                                     << "A"
                                                     << "a|song";
        QTest::newRow("parenthesised remaster note") << "Song (2011 Remaster)"
                                                     << "A"
                                                     << "a|song";
        QTest::newRow("several trailing groups") << "Song (Live) (Mono)"
                                                 << "A"
                                                 << "a|song";
        // Groups are stripped from the end: in "Song [Live] (2011)" both go, but in "Song (Live)
        // [2011]" stripping stops after the brackets.
        QTest::newRow("parentheses after brackets: both go") << "Song [Live] (2011)"
                                                             << "A"
                                                             << "a|song";
        QTest::newRow("brackets after parentheses: only the brackets go") << "Song (Live) [2011]"
                                                                          << "A"
                                                                          << "a|song (live)";
        // A remaster suffix is still found with a group after it, and both are dropped.
        QTest::newRow("remaster suffix after the groups") << "Song - Remaster (Deluxe)"
                                                          << "A"
                                                          << "a|song";
        // Only a dash followed directly by remaster, in any case, is dropped; " - Live" stays.
        QTest::newRow("a dash without remaster stays") << "Song - Live"
                                                       << "A"
                                                       << "a|song - live";
        // A group is dropped only at the end of the title, so a leading group stays.
        QTest::newRow("group inside the title stays") << "(I Can't Get No) Satisfaction"
                                                      << "A"
                                                      << "a|(i can't get no) satisfaction";
        // Trailing spaces are not trimmed, so "Song  " and "Song" give different keys.
        QTest::newRow("trailing spaces kept") << "Song  "
                                              << "A"
                                              << "a|song  ";
        // The artist is folded but not trimmed, and its group is kept: " ZOË (band) " becomes "
        // zoe (band) ".
        QTest::newRow("artist only folded, not trimmed")
            << "Song" << QString::fromUtf8(" ZOË (band) ") << QString::fromUtf8(" zoe (band) |song");
        // With both empty, the key is just the separator.
        QTest::newRow("empty title and artist") << ""
                                                << ""
                                                << "|";
        QTest::newRow("remaster suffix in capitals") << "Song - REMASTER"
                                                     << ""
                                                     << "|song";
        QTest::newRow("remaster not right after the dash stays") << "Song - 2011 Remaster"
                                                                 << ""
                                                                 << "|song - 2011 remaster";
        // A title that is only a group folds to an empty title part.
        QTest::newRow("only a group") << "(Untitled)"
                                      << ""
                                      << "|";
        QTest::newRow("inner group kept") << "A (B) C"
                                          << ""
                                          << "|a (b) c";
        QTest::newRow("unclosed group kept") << "Song (Live"
                                             << ""
                                             << "|song (live";
    }
    void versionKey()
    {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, key);
        QCOMPARE(TrackVersions::key(title, artist), key);
    }

    void indexCountsTheOtherVersions()
    {
        // Three tracks, one in each album, fold to "aurora|morning" even though their album
        // artists differ, and that entry holds 2. The two Noon tracks differ by artist, so they
        // share no key.
        const QList<Album> albums{
            album("A/First", {track("Morning", "Aurora", "Aurora"), track("Evening", "Aurora", "Aurora")}),
            album("A/Second", {track(QString::fromUtf8("MÓRNING - Remastered"), "aurora", "Various"),
                               track("Noon", "Aurora", "Aurora")}),
            album("A/Third", {track("Morning (Live)", "Aurora"), track("Noon", "Someone Else", "Aurora")}),
        };
        // Only keys that several tracks share have an entry.
        const VersionIndex expected{{"aurora|morning", 2}};
        QCOMPARE(TrackVersions::indexOf(albums), expected);
        // No albums give an empty index.
        QCOMPARE(TrackVersions::indexOf({}), VersionIndex());
    }
};

QUENLARK_TEST_MAIN(TrackVersionsTest)
#include "tst_trackversions.moc"
