/*
 * Tests the track row widget and the versions popover it opens: how other versions of a track are
 * found across a library and ranked, and what each part of a row shows, hides and sends. Small
 * builders make tracks and albums, and northernLights() rebuilds the test library's two editions
 * of one album with fixed DRs, durations and numbers so ranking results are predictable. Most row
 * tests fill TrackRow::Inputs through rowOf, install counting callbacks, click named child
 * widgets, and check what reached the callbacks or a QueueRequests object parented to the row.
 * cleanup resets the DR comparison maker, so a factory installed by one test never reaches the
 * next.
 */
#include "core/Text.h"
#include "core/TrackVersions.h"
#include "platform/Symbols.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "ui/editions/EditionViews.h"
#include "ui/kit/DRBadge.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/tracks/TrackListColumns.h"
#include "ui/tracks/TrackRow.h"
#include "ui/tracks/VersionsPopover.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A track with only file, title, artist and an optional DR set; the builder converts to Track on
// return.
Track track(const QString &file, const QString &title, const QString &artist, std::optional<qint64> dr = {})
{
    return test::TrackBuilder(file).title(title).artist(artist).dr(dr);
}

// The folder given here comes back as the album's id, as versionsCarryTheirAlbumAndFormat checks
// for "b".
Album album(const QString &folder, const QString &title, QList<Track> tracks, const QString &date = {})
{
    return test::AlbumBuilder(folder).title(title).date(date).tracks(tracks);
}

// Collects each version's id in the order returned; the cases compare these ids against file
// paths.
QStringList files(const QList<TrackRow::TrackVersion> &versions)
{
    QStringList out;
    for (const TrackRow::TrackVersion &version : versions)
        out << version.id;
    return out;
}

// A library of one song on several albums; the row's track is the first album's.
struct VersionsCase {
    // The track whose versions are looked up; it must also appear in the first album of library.
    Track row;
    QList<Album> library;
    // Ids of the expected versions, in the order findOtherVersions must return them.
    QStringList expected;
};

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The test library's "Northern Lights" in both editions, as a load groups them, with DRs and formats.
QList<Album> northernLights()
{
    const char *folders[2] = {"Aurora Fields/Northern Lights",
                              "Aurora Fields/Northern Lights (2021 Remaster)"};
    const QString dates[2] = {QStringLiteral("2015-03-02"), QStringLiteral("2021-05-07")};
    // DRs per edition and track; the first edition is louder-range throughout (13/12/11 against
    // 9/8/7), so its tracks rank best.
    const qint64 drs[2][3] = {{13, 12, 11}, {9, 8, 7}};
    QList<Album> albums;
    for (int a = 0; a < 2; ++a) {
        // Starts from the album exactly as the test library loads it, keeping its folder and
        // files.
        const Album loaded = test::libraryAlbum(QString::fromUtf8(folders[a]));
        QList<Track> tracks = loaded.tracks;
        // Only the first three tracks are rewritten, so each edition must hold at least three;
        // each gets its DR, a 10 s duration and numbers "1" to "3".
        for (int t = 0; t < 3; ++t)
            tracks[t] =
                test::TrackBuilder(tracks[t]).dr(drs[a][t]).duration(10).trackNumber(QString::number(t + 1));
        // Title and artist come from the first track's tags, and each edition gets its own date,
        // as a grouped load would show them.
        albums << test::AlbumBuilder(loaded)
                      .title(loaded.tracks.first().album)
                      .artist(loaded.tracks.first().albumArtist)
                      .date(dates[a])
                      .tracks(tracks);
    }
    return albums;
}

// A row's inputs with the row's track, position and album artist; everything else as a new row has it.
TrackRow::Inputs rowOf(const Track &t, int index = 0, const QString &albumArtist = {})
{
    // index is the row's position, shown as the number when the track has none.
    TrackRow::Inputs inputs;
    inputs.track = t;
    inputs.index = index;
    inputs.albumArtist = albumArtist;
    return inputs;
}

} // namespace

Q_DECLARE_METATYPE(VersionsCase)

class TestTrackRow : public QObject {
    Q_OBJECT

private:
    // Shows a row, waits for it, and returns it.
    std::unique_ptr<TrackRow> shownRow(TrackRow::Inputs inputs)
    {
        // 640 px is the width at which every optional part fits, as
        // aNarrowRowLeavesOutOptionalParts shows; the height follows the row's own hint.
        auto row = std::make_unique<TrackRow>(std::move(inputs));
        row->resize(640, row->sizeHint().height());
        row->show();
        // Returns null when the window never gets exposed, so callers QVERIFY the result before
        // using it.
        if (!QTest::qWaitForWindowExposed(row.get()))
            return nullptr;
        return row;
    }

private Q_SLOTS:
    // Removes any DR comparison maker a test installed, leaving the next test with the plain DR
    // badge.
    void cleanup() { EditionViews::setDRComparisonMaker({}); }

    void everySymbolOfTheTrackViewsIsDrawn()
    {
        // Each symbol name the track views use must be one Symbols can draw; the failing name is
        // reported.
        for (const char *name : {"play.circle", "play.circle.fill", "speaker.wave.2.fill", "doc.on.doc",
                                 "plus.circle", "star", "star.fill", "checkmark.circle", "magnifyingglass",
                                 "xmark.circle.fill", "arrow.up", "arrow.down", "chevron.up", "chevron.down"})
            QVERIFY2(Symbols::isKnown(QLatin1String(name)), name);
    }

    // --- finding versions ---

    void findOtherVersions_data()
    {
        // Each row holds one VersionsCase, so a library and its expected answer travel together.
        QTest::addColumn<VersionsCase>("c");
        const Track elan = track("a/1.flac", utf8("Song"), utf8("\u00c9lan"));
        // "Élan" matches "Elan" after accent folding, and "Élan & Choir" because one artist
        // contains the other; an empty artist counts, "Orchestra" does not.
        QTest::newRow("artist folded, contained either way, or empty") << VersionsCase{
            elan,
            {album("a", "A", {elan}),
             album("b", "B",
                   {track("b/1.flac", "Song", "Elan"), track("b/2.flac", "Song", utf8("\u00c9lan & Choir")),
                    track("b/3.flac", "Song", "Orchestra"), track("b/4.flac", "Song", "")})},
            {"b/1.flac", "b/2.flac", "b/4.flac"}};
        const Track artist = track("a/1.flac", "Song", "Artist");
        // A title with a trailing parenthesised group, here "Song (Live)", is another take of
        // "Song" even on the row's own album.
        QTest::newRow("a take with a trailing group on the same album counts") << VersionsCase{
            artist, {album("a", "A", {artist, track("a/2.flac", "Song (Live)", "Artist")})}, {"a/2.flac"}};
        // "Artist feat. Guest" still contains the artist, and "Song - Remastered 2011" counts as
        // "Song"; "Song 2" is a different title.
        QTest::newRow("a guest credit counts, another title does not") << VersionsCase{
            artist,
            {album("a", "A", {artist}),
             album("b", "B",
                   {track("b/1.flac", "Song", "Artist feat. Guest"), track("b/2.flac", "Song 2", "Artist"),
                    track("b/3.mp3", "Song - Remastered 2011", "Artist")})},
            {"b/1.flac", "b/3.mp3"}};
        // A track with the row's own file is left out even when it sits on another album, so
        // nothing is found here.
        QTest::newRow("the row's own file is left out, another copy of it is not") << VersionsCase{
            artist, {album("a", "A", {artist}), album("c", "C", {track("a/1.flac", "Song", "Artist")})}, {}};
        // DSF sorts before FLAC regardless of album, then FLACs by album title in code points:
        // "Alpha" before "Zeta", giving d, e, f.
        QTest::newRow("by format, then album title, in code-point order") << VersionsCase{
            artist,
            {album("a", "A", {artist}), album("f", "Zeta", {track("f/1.flac", "Song", "Artist")}),
             album("d", "Zeta", {track("d/1.dsf", "Song", "Artist")}),
             album("e", "Alpha", {track("e/1.flac", "Song", "Artist")})},
            {"d/1.dsf", "e/1.flac", "f/1.flac"}};
    }
    void findOtherVersions()
    {
        QFETCH(VersionsCase, c);
        // The same answer must come without an index, with one built from the library, and with
        // one built from no albums at all, so the lookup cannot rest on the index alone.
        QCOMPARE(files(TrackRow::findOtherVersions(c.row, c.library)), c.expected);
        // Looked up in the title index, the answer is the same; an index of other albums is not trusted.
        const TrackVersions::TitleIndex index = TrackVersions::titleIndexOf(c.library);
        QCOMPARE(files(TrackRow::findOtherVersions(c.row, c.library, &index)), c.expected);
        const TrackVersions::TitleIndex stale = TrackVersions::titleIndexOf({});
        QCOMPARE(files(TrackRow::findOtherVersions(c.row, c.library, &stale)), c.expected);
    }

    void versionsCarryTheirAlbumAndFormat()
    {
        // Album "b" carries the only other version, a DSF file.
        const Track own = track("a/1.flac", "Song", "Artist");
        const QList<Album> library{album("a", "A", {own}),
                                   album("b", "B", {track("b/1.dsf", "Song", "Artist")})};
        const QList<TrackRow::TrackVersion> versions = TrackRow::findOtherVersions(own, library);
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions[0].album.id, QStringLiteral("b"));
        // The format is the file's extension in upper case.
        QCOMPARE(versions[0].format, QStringLiteral("DSF"));
        QCOMPARE(versions[0].track.file, QStringLiteral("b/1.dsf"));
    }

    // --- the ranked entries of the popover ---

    void rankedEntries_data()
    {
        QTest::addColumn<QList<Album>>("library");
        QTest::addColumn<QStringList>("preferred");
        // Per entry in shown order: "file|markers|tint|dr|points" (tint: green, red or none).
        QTest::addColumn<QStringList>("entries");
        // The row's own track in every case: FLAC at DR 10.
        const Track own = track("a/1.flac", "Song", "Artist", 10);
        // Alone in the library, the own track is best and current and scores 80 points.
        QTest::newRow("own track only: best and current, green")
            << QList<Album>{album("a", "A", {own})} << QStringList{}
            << QStringList{"a/1.flac|BEST CURRENT|green|DR10|80pts"};
        // At the same DR 10, the MP3 scores 30 points less than the FLAC; marked as preferred, the
        // own file carries all three markers in the order BEST, PREFERRED, CURRENT.
        QTest::newRow("best, preferred, current in that order")
            << QList<Album>{album("a", "A", {own}), album("b", "B", {track("b/1.mp3", "Song", "Artist", 10)})}
            << QStringList{"a/1.flac"}
            << QStringList{"a/1.flac|BEST PREFERRED CURRENT|green|DR10|80pts", "b/1.mp3||red|DR10|50pts"};
        // Dropping from DR 10 to DR 6 costs 16 points on FLAC; an unknown DR and a DR of 0 both
        // score 40 and show "DR?" with no tint.
        QTest::newRow("a non-best DR 6 is tinted red; unknown and sub-1 DRs read DR?")
            << QList<Album>{album("a", "A", {own}), album("b", "B", {track("b/1.flac", "Song", "Artist", 6)}),
                            album("c", "C", {track("c/1.flac", "Song", "Artist")}),
                            album("d", "D", {track("d/1.flac", "Song", "Artist", 0)})}
            << QStringList{}
            << QStringList{"a/1.flac|BEST CURRENT|green|DR10|80pts", "b/1.flac||red|DR6|64pts",
                           "c/1.flac||none|DR?|40pts", "d/1.flac||none|DR?|40pts"};
        // Tint follows rank: the best entry is green even as an MP3 at DR 6 with 34 points.
        QTest::newRow("a best entry is green even when lossy with a low DR")
            << QList<Album>{album("a", "A", {track("a/1.mp3", "Song", "Artist", 6)})} << QStringList{}
            << QStringList{"a/1.mp3|BEST CURRENT|green|DR6|34pts"};
    }
    void rankedEntries()
    {
        QFETCH(QList<Album>, library);
        QFETCH(QStringList, preferred);
        QFETCH(QStringList, entries);
        // Each case lists the own track as the first track of its first album.
        const Track own = library.first().tracks.first();
        const auto ranked = TrackRow::rankedVersions(own, TrackRow::findOtherVersions(own, library), library);
        const QSet<QString> preferredFiles(preferred.cbegin(), preferred.cend());
        VersionsPopover popover(ranked, own.file, preferredFiles, {});
        QStringList shown;
        for (const VersionEntry *entry : popover.entries()) {
            const QColor tint = entry->tint();
            // Classifies the tint coarsely: invalid means none, more green than red means green,
            // anything else red.
            const QString tintName = !tint.isValid()             ? QStringLiteral("none")
                                     : tint.green() > tint.red() ? QStringLiteral("green")
                                                                 : QStringLiteral("red");
            shown << QStringList{entry->file(), entry->markers().join(QLatin1Char(' ')), tintName,
                                 entry->drText(), entry->pointsText()}
                         .join(QLatin1Char('|'));
        }
        QCOMPARE(shown, entries);
    }

    void aTrackInNoAlbumRanksUnderAPlaceholder()
    {
        // Its file lies in no album of the library, and its album tag names no album there.
        Track loose = track("x/1.flac", "Song", "Artist", 12);
        loose.album = QStringLiteral("Loose Album");
        // With no versions and no album holding the file, the ranking falls back to a placeholder
        // album built from the track's own tags, with an empty id, and still marks it best.
        const auto ranked =
            TrackRow::rankedVersions(loose, {}, {album("a", "A", {track("a/1.flac", "Other", "Artist")})});
        QCOMPARE(ranked.size(), 1);
        QCOMPARE(ranked[0].album.title, QStringLiteral("Loose Album"));
        QCOMPARE(ranked[0].album.artist, QStringLiteral("Artist"));
        QVERIFY(ranked[0].album.id.isEmpty());
        QVERIFY(ranked[0].isBest);
        VersionsPopover popover(ranked, loose.file, {}, {});
        // A placeholder entry shows neither a format nor a date.
        QVERIFY(!popover.entries()[0]->findChild<QWidget *>(QStringLiteral("format")));
        QVERIFY(!popover.entries()[0]->findChild<QWidget *>(QStringLiteral("date")));
    }

    // --- the row ---

    void numberText_data()
    {
        QTest::addColumn<QString>("trackNumber");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        // With no tagged number the row shows index + 1, so position 3 reads "4".
        QTest::newRow("empty number: the position counted from 1") << QString() << 3 << "4";
        QTest::newRow("a tagged number as it is") << "07" << 0 << "07";
        // A number with its total, such as "3/12", is shown unchanged and the index is ignored.
        QTest::newRow("with its total") << "3/12" << 5 << "3/12";
    }
    void numberText()
    {
        QFETCH(QString, trackNumber);
        QFETCH(int, index);
        QFETCH(QString, shown);
        Track t;
        t.trackNumber = trackNumber;
        TrackRow row(rowOf(t, index));
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("number"))->text(), shown);
    }

    void artistLine_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("albumArtist");
        QTest::addColumn<bool>("shown");
        // The artist line appears only when the track artist is non-empty and differs from the
        // album artist; the comparison is case-sensitive.
        QTest::newRow("equal to the album artist: hidden") << "Artist"
                                                           << "Artist" << false;
        QTest::newRow("empty: hidden") << ""
                                       << "Artist" << false;
        QTest::newRow("a guest credit: shown") << "Artist feat. Guest"
                                               << "Artist" << true;
        QTest::newRow("differs only in case: shown") << "artist"
                                                     << "Artist" << true;
    }
    void artistLine()
    {
        QFETCH(QString, artist);
        QFETCH(QString, albumArtist);
        QFETCH(bool, shown);
        TrackRow row(rowOf(track("a.flac", "Song", artist), 0, albumArtist));
        const auto *line = row.findChild<QLabel *>(QStringLiteral("artist"));
        // When hidden, the label is not created at all rather than just hidden.
        QCOMPARE(line != nullptr, shown);
        if (shown)
            QCOMPARE(line->text(), artist);
    }

    void starsSendTheNewRating_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("star");
        QTest::addColumn<int>("sent");
        // Clicking the filled star equal to the current rating clears it to 0; any other star
        // sends its own number.
        QTest::newRow("the filled third star of a 3 clears it") << 3 << 3 << 0;
        QTest::newRow("the fourth star of a 3 sends 4") << 3 << 4 << 4;
        QTest::newRow("the first star of an unrated track sends 1") << 0 << 1 << 1;
        QTest::newRow("a lower star of a 5 sends that star") << 5 << 2 << 2;
    }
    void starsSendTheNewRating()
    {
        QFETCH(int, rating);
        QFETCH(int, star);
        QFETCH(int, sent);
        Track t = track("a.flac", "Song", "Artist");
        t.rating = rating;
        QList<int> ratings;
        int taps = 0;
        TrackRow::Inputs inputs = rowOf(t);
        // Both callbacks are counted, so a star click can be told apart from a tap on the row.
        inputs.onSetRating = [&](int value) { ratings << value; };
        inputs.onTap = [&] { ++taps; };
        auto row = shownRow(inputs);
        QVERIFY(row);
        // Stars are named star1 to star5.
        auto *button = row->findChild<SymbolButton *>(QStringLiteral("star%1").arg(star));
        // Stars up to the rating are filled, the rest are outlines.
        QCOMPARE(button->symbol(), star <= rating ? QStringLiteral("star.fill") : QStringLiteral("star"));
        QTest::mouseClick(button, Qt::LeftButton);
        // One click sends exactly one rating and never counts as a tap on the row.
        QCOMPARE(ratings, QList<int>{sent});
        QCOMPARE(taps, 0);
        // setRating redraws the stars of the existing row to the new value.
        row->setRating(sent);
        QCOMPARE(button->symbol(), star <= sent ? QStringLiteral("star.fill") : QStringLiteral("star"));
    }

    void versionsBadgeShowsTheCallersCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("0: no badge") << 0;
        QTest::newRow("3: shows 3") << 3;
    }
    void versionsBadgeShowsTheCallersCount()
    {
        QFETCH(int, count);
        // The library holds one other version either way: the badge shows the caller's number.
        const QList<Album> library = northernLights();
        TrackRow::Inputs inputs = rowOf(library[0].tracks[0], 0, QStringLiteral("Aurora Fields"));
        inputs.versionCount = count;
        inputs.allAlbums = library;
        TrackRow row(inputs);
        auto *badge = row.findChild<PlainButton *>(QStringLiteral("versionsBadge"));
        // A count of 0 creates no badge at all.
        QCOMPARE(badge != nullptr, count > 0);
        if (badge) {
            QCOMPARE(badge->findChild<QLabel *>(QStringLiteral("versionCount"))->text(),
                     QString::number(count));
            QCOMPARE(badge->toolTip(), QStringLiteral("Other versions of this track"));
        }
    }

    void enqueueButtonOnlyWhenAskedFor()
    {
        TrackRow without(rowOf(track("a.flac", "Song", "Artist")));
        QVERIFY(!without.findChild<SymbolButton *>(QStringLiteral("enqueue")));
        int enqueued = 0;
        TrackRow::Inputs inputs = rowOf(track("a.flac", "Song", "Artist"));
        inputs.canEnqueue = true;
        TrackRow with(inputs);
        // A QueueRequests parented to the row receives the row's enqueue request for its file.
        QObject::connect(new QueueRequests(&with), &QueueRequests::fileRequested, &with,
                         [&](const QString &) { ++enqueued; });
        auto *button = with.findChild<SymbolButton *>(QStringLiteral("enqueue"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Add to queue"));
        // A programmatic click is enough; the row need not be shown for the request to go out.
        button->click();
        QCOMPARE(enqueued, 1);
    }

    // A row narrower than all its parts leaves out the stars, then the enqueue button, keeping the title
    // readable; widened again, it shows them. Its least width is that without them.
    void aNarrowRowLeavesOutOptionalParts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stars");
        QTest::addColumn<bool>("enqueue");
        QTest::newRow("wide") << 640 << true << true;
        // At 360 px the stars go first; at 200 px the enqueue button goes too.
        QTest::newRow("no room for the stars") << 360 << false << true;
        QTest::newRow("no room for either") << 200 << false << false;
    }
    void aNarrowRowLeavesOutOptionalParts()
    {
        QFETCH(int, width);
        QFETCH(bool, stars);
        QFETCH(bool, enqueue);
        TrackRow::Inputs inputs =
            rowOf(test::TrackBuilder(track("a.flac", "A Long Title", "Artist")).duration(10));
        // The versions badge and the duration are present in every case and must stay visible at
        // every width.
        inputs.versionCount = 1;
        inputs.canEnqueue = true;
        std::unique_ptr<TrackRow> row = shownRow(inputs);
        QVERIFY(row);
        // The least width ignores the optional parts, so the row can shrink to the narrowest case.
        QVERIFY(row->minimumSizeHint().width() <= 200);
        // Each width is followed by 640, checking that the dropped parts come back when the row
        // widens again.
        for (int w : {width, 640}) {
            row->resize(w, row->height());
            // Lets the layout react to the resize before visibility is read.
            QCoreApplication::processEvents();
            const bool wide = w == 640;
            QCOMPARE(row->findChild<QWidget *>(QStringLiteral("stars"))->isVisible(), wide || stars);
            QCOMPARE(row->findChild<QWidget *>(QStringLiteral("enqueue"))->isVisible(), wide || enqueue);
            QVERIFY(row->findChild<QWidget *>(QStringLiteral("versionsBadge"))->isVisible());
            QVERIFY(row->findChild<QWidget *>(QStringLiteral("duration"))->isVisible());
            const QWidget *title = row->findChild<QWidget *>(QStringLiteral("title"));
            // The title's right edge must stay inside the row, so it is never pushed out of view.
            QVERIFY(QRect(title->mapTo(row.get(), QPoint(0, 0)), title->size()).right() < row->width());
            // Optional parts stay only while the title keeps the track list's least title width.
            if (wide || enqueue)
                QVERIFY(title->width() >= TrackListColumns::minTitleWidth);
        }
    }

    void buttonsTakeTheirOwnClicks()
    {
        const QList<Album> library = northernLights();
        int taps = 0;
        int plays = 0;
        int enqueues = 0;
        // Every clickable part is present: play, enqueue, stars and the versions badge.
        TrackRow::Inputs inputs = rowOf(library[0].tracks[0], 0, QStringLiteral("Aurora Fields"));
        inputs.versionCount = 1;
        inputs.allAlbums = library;
        inputs.onTap = [&] { ++taps; };
        inputs.canEnqueue = true;
        inputs.onSetRating = [](int) {};
        auto row = shownRow(inputs);
        QVERIFY(row);
        auto *queue = new QueueRequests(row.get());
        QObject::connect(queue, &QueueRequests::playFileRequested, row.get(),
                         [&](const QString &) { ++plays; });
        QObject::connect(queue, &QueueRequests::fileRequested, row.get(),
                         [&](const QString &) { ++enqueues; });
        // Play goes to playFileRequested and enqueue to fileRequested; neither, nor the star or
        // the badge, counts as a tap.
        QTest::mouseClick(row->findChild<SymbolButton *>(QStringLiteral("play")), Qt::LeftButton);
        QTest::mouseClick(row->findChild<SymbolButton *>(QStringLiteral("enqueue")), Qt::LeftButton);
        QTest::mouseClick(row->findChild<SymbolButton *>(QStringLiteral("star2")), Qt::LeftButton);
        auto *badge = row->findChild<PlainButton *>(QStringLiteral("versionsBadge"));
        QTest::mouseClick(badge, Qt::LeftButton);
        // The popover appears after the click is handled, so the wait polls for it.
        QTRY_VERIFY(row->versionsPopover());
        QCOMPARE(plays, 1);
        QCOMPARE(enqueues, 1);
        QCOMPARE(taps, 0);
        // Closing the popover's window clears versionsPopover(), which the next wait confirms.
        row->versionsPopover()->window()->close();
        QTRY_VERIFY(!row->versionsPopover());
        // Anywhere else, the title included, the row is one button.
        QTest::mouseClick(row->findChild<QLabel *>(QStringLiteral("title")), Qt::LeftButton);
        // A point near the row's top centre, away from every button, counts as a tap just as the
        // title does, giving two taps.
        QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(row->width() / 2, 2));
        QCOMPARE(taps, 2);
    }

    void playingRowShowsTheSpeaker()
    {
        TrackRow row(rowOf(track("a.flac", "Song", "Artist")));
        auto *play = row.findChild<SymbolButton *>(QStringLiteral("play"));
        QCOMPARE(play->symbol(), QStringLiteral("play.circle"));
        QVERIFY(!row.findChild<QLabel *>(QStringLiteral("title"))->font().bold());
        // As the current track, the play button turns into the speaker drawn in the highlight
        // colour and the title turns bold.
        row.setCurrentTrack(true);
        QCOMPARE(play->symbol(), QStringLiteral("speaker.wave.2.fill"));
        QCOMPARE(play->color(), row.palette().color(QPalette::Highlight));
        QVERIFY(row.findChild<QLabel *>(QStringLiteral("title"))->font().bold());
    }

    void durationShownOnlyAboveZero_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        // 61.9 s reads "1:01": the fraction is dropped, not rounded up.
        QTest::newRow("61.9 s") << 61.9 << "1:01";
        // Zero, NaN and infinite durations leave no label text; a missing label also reads as
        // empty here.
        QTest::newRow("0 s: none") << 0.0 << "";
        QTest::newRow("not a number: none") << std::nan("") << "";
        QTest::newRow("infinite: none") << std::numeric_limits<double>::infinity() << "";
    }
    void durationShownOnlyAboveZero()
    {
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        Track t = track("a.flac", "Song", "Artist");
        t.duration = seconds;
        TrackRow row(rowOf(t));
        const auto *duration = row.findChild<QLabel *>(QStringLiteral("duration"));
        QCOMPARE(duration ? duration->text() : QString(), shown);
    }

    void drBadgeIsPlainUntilAComparisonIsInstalled()
    {
        // The track artist is empty, so only the album artist can reach the comparison below.
        Track t = track("a.flac", "Song", "");
        t.albumArtist = QStringLiteral("Album Artist");
        t.album = QStringLiteral("The Album");
        t.dr = 12;
        // With no comparison maker installed, the DR is a plain badge and no button is made.
        TrackRow plain(rowOf(t));
        QVERIFY(plain.findChild<DRBadge *>(QStringLiteral("drBadge")));
        QVERIFY(!plain.findChild<PlainButton *>(QStringLiteral("drButton")));

        QStringList asked;
        // The maker records what the row passes and returns a stand-alone label as the comparison.
        EditionViews::setDRComparisonMaker([&](const QString &artist, const QString &album, int myDR) {
            asked << artist << album << QString::number(myDR);
            return new QLabel(QStringLiteral("comparison"));
        });
        // A new row is needed: the maker is consulted when a row is built, as plain still shows.
        auto row = shownRow(rowOf(t));
        QVERIFY(row);
        auto *button = row->findChild<PlainButton *>(QStringLiteral("drButton"));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QStringLiteral("Compare DR with other editions on Loudness War DB"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(row->isDRComparisonShown());
        // The row passes the album artist, the album and its DR as text "12".
        QCOMPARE(asked, (QStringList{"Album Artist", "The Album", "12"}));

        // Setting the DR to 0 closes an open comparison and removes the badge.
        row->setDr(0);
        QTRY_VERIFY(!row->isDRComparisonShown());
        QVERIFY(!row->findChild<DRBadge *>(QStringLiteral("drBadge")));
    }

    // The popover on "Morning Frost" of the test library's two editions: preferring a version keeps it open
    // and moves the marker; an album title closes it, then opens the album.
    void versionsPopoverActions()
    {
        const QList<Album> library = northernLights();
        QStringList played;
        QStringList preferredAsked;
        QList<Album> opened;
        TrackRow::Inputs inputs = rowOf(library[0].tracks[0], 0, QStringLiteral("Aurora Fields"));
        inputs.versionCount = 1;
        inputs.allAlbums = library;
        // The title index is shared by pointer, as a list of rows could share one.
        inputs.titleIndex =
            std::make_shared<const TrackVersions::TitleIndex>(TrackVersions::titleIndexOf(library));
        inputs.onSetPreferred = [&](const QString &file) { preferredAsked << file; };
        inputs.onSelectAlbum = [&](const Album &album) { opened << album; };
        auto row = shownRow(inputs);
        QVERIFY(row);
        QObject::connect(new QueueRequests(row.get()), &QueueRequests::playFileRequested, row.get(),
                         [&](const QString &file) { played << file; });
        QTest::mouseClick(row->findChild<PlainButton *>(QStringLiteral("versionsBadge")), Qt::LeftButton);
        QTRY_VERIFY(row->versionsPopover());
        VersionsPopover *popover = row->versionsPopover();
        // The popover's width stays between its declared minimum and maximum.
        QVERIFY(popover->width() >= VersionsPopover::minimumWidth &&
                popover->width() <= VersionsPopover::maximumWidth);
        const QList<VersionEntry *> entries = popover->entries();
        QCOMPARE(entries.size(), 2);
        // The own track ranks first, since DR13 beats DR9.
        QCOMPARE(entries[0]->file(), library[0].tracks[0].file); // DR13 beats DR9
        QCOMPARE(entries[0]->markers(), (QStringList{"BEST", "CURRENT"}));
        // The current entry has no play button, since it is already the row's track.
        QVERIFY(!entries[0]->findChild<SymbolButton *>(QStringLiteral("playVersion")));

        const QString other = library[1].tracks[0].file;
        // Play and prefer act on the other edition's entry; the popover stays open after both.
        QTest::mouseClick(entries[1]->findChild<SymbolButton *>(QStringLiteral("playVersion")),
                          Qt::LeftButton);
        QTest::mouseClick(entries[1]->findChild<SymbolButton *>(QStringLiteral("setPreferred")),
                          Qt::LeftButton);
        QCOMPARE(played, QStringList{other});
        QCOMPARE(preferredAsked, QStringList{other});
        // The row learns the new preference only through setPreferredFiles; the same entry widgets
        // update in place, so the saved pointers stay valid.
        row->setPreferredFiles({other});
        QVERIFY(row->versionsPopover());
        // PREFERRED moves to the other edition while the own entry keeps BEST and CURRENT.
        QCOMPARE(entries[1]->markers(), QStringList{"PREFERRED"});
        QCOMPARE(entries[0]->markers(), (QStringList{"BEST", "CURRENT"}));

        // Clicking an album title closes the popover and then hands that edition's album to
        // onSelectAlbum.
        QTest::mouseClick(entries[1]->findChild<PlainButton *>(QStringLiteral("albumButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!row->versionsPopover());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].id, library[1].id);
    }

    void albumTitlesArePlainWithoutSelectAlbum()
    {
        const QList<Album> library = northernLights();
        const Track own = library[0].tracks[0];
        // A popover built without an album callback or a prefer callback.
        VersionsPopover popover(
            TrackRow::rankedVersions(own, TrackRow::findOtherVersions(own, library), library), own.file, {},
            {});
        QVERIFY(!popover.findChild<PlainButton *>(QStringLiteral("albumButton")));
        QVERIFY(!popover.findChild<SymbolButton *>(QStringLiteral("setPreferred")));
        // Album titles become plain labels, one per entry, and no prefer button appears.
        QCOMPARE(popover.findChildren<QLabel *>(QStringLiteral("albumTitle")).size(), 2);
    }

    // A few rows of "Northern Lights" with the versions popover of "Morning Frost" open; written to
    // $QUENLARK_SCREENSHOT_DIR/track-rows.png when set.
    void screenshotOfRowsAndPopover()
    {
        const QList<Album> library = northernLights();
        QWidget list;
        list.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QList<TrackRow *> rows;
        // One row per track of the first edition, rated 4, 3, 2 downwards; only the first is
        // current, and the other edition's first track is preferred.
        for (int i = 0; i < library[0].tracks.size(); ++i) {
            Track t = library[0].tracks[i];
            t.rating = 4 - i;
            TrackRow::Inputs inputs = rowOf(t, i, QStringLiteral("Aurora Fields"));
            inputs.isCurrentTrack = i == 0;
            inputs.versionCount = 1;
            inputs.allAlbums = library;
            inputs.preferredFiles = {library[1].tracks[0].file};
            inputs.canEnqueue = true;
            inputs.onSetPreferred = [](const QString &) {};
            inputs.onSelectAlbum = [](const Album &) {};
            // Rows are owned by list and freed with it.
            rows << new TrackRow(inputs, &list);
            column->addWidget(rows.last());
        }
        list.resize(620, list.sizeHint().height());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(rows[0]->findChild<PlainButton *>(QStringLiteral("versionsBadge")), Qt::LeftButton);
        QTRY_VERIFY(rows[0]->versionsPopover());
        QWidget *popover = rows[0]->versionsPopover()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        // The preferred marker from the inputs shows on the other edition's entry.
        QCOMPARE(rows[0]->versionsPopover()->entries()[1]->markers(), QStringList{"PREFERRED"});

        // The rows, and the popover where it hangs from the badge.
        const QImage rowsImage = list.grab().toImage();
        const QImage popoverImage = popover->grab().toImage();
        // The popover's top-left in list coordinates; it may lie outside the list, even at
        // negative coordinates.
        const QPoint at = list.mapFromGlobal(popover->geometry().topLeft());
        // The union of both rects covers the rows and the popover wherever it hangs.
        const QRect whole = QRect(QPoint(0, 0), rowsImage.size()).united(QRect(at, popoverImage.size()));
        QImage image(whole.size(), QImage::Format_ARGB32);
        // Filled with the window colour, so areas neither grab covers are not left transparent.
        image.fill(list.palette().color(QPalette::Window));
        QPainter painter(&image);
        // Both images are drawn shifted by the union's top-left, so negative coordinates land
        // inside the image.
        painter.drawImage(-whole.topLeft(), rowsImage);
        painter.drawImage(at - whole.topLeft(), popoverImage);
        painter.end();
        QVERIFY(test::saveScreenshot(image, QStringLiteral("track-rows.png")));
    }
};

QUENLARK_TEST_MAIN(TestTrackRow)
#include "tst_trackrow.moc"
