/*
 * Tests how smart-playlist results read. A table of cases feeds single tracks through
 * SmartResultsModel to check the duration and DR cell texts and colours. The header titles and
 * column widths are compared with fixed lists. A whole SmartPlaylistView on a fake MPD server is
 * then driven through a new playlist and a rule edit, to check that the match count, the
 * no-matches widget, the play-all button and the table agree.
 */
#include "core/AppSettings.h"
#include "core/SmartPlaylistStore.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/smart/SmartPlaylistEditor.h"
#include "ui/smart/SmartPlaylistView.h"
#include "ui/smart/SmartResultsModel.h"
#include "ui/smart/SmartResultsPane.h"
#include "ui/smart/SmartRuleEditor.h"

#include <QSettings>
#include <QTableView>

#include <optional>

namespace {

// One case: the track's duration and DR in, then the expected texts and the colour, or nullopt
// where no colour is expected.
struct CellCase {
    double duration;
    std::optional<qint64> dr;
    QString durationText;
    QString drText;
    std::optional<SystemColor> drColor;
};

// Builds album "A/B" of `tracks` Rock tracks lasting 200, 201, … seconds; the count test uses 80
// so the enabled limit has more than 50 to cut.
Album albumOf(int tracks)
{
    QList<Track> songs;
    for (int i = 0; i < tracks; ++i) {
        songs << test::TrackBuilder(QStringLiteral("A/B/%1.flac").arg(i))
                     .title(QStringLiteral("Song %1").arg(i))
                     .genre(QStringLiteral("Rock"))
                     .duration(200 + i);
    }
    return test::AlbumBuilder(QStringLiteral("A/B")).tracks(songs);
}

} // namespace

// Registers CellCase with Qt's metatype system so addColumn and QFETCH can carry it by value.
Q_DECLARE_METATYPE(CellCase)

// How the results of a smart playlist read: the cells' texts and colours, the count and the play-all button.
class SmartResultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsReadAsTheDisplayRulesSay_data()
    {
        QTest::addColumn<CellCase>("row");
        // 3725 s is 62 min 5 s, which reads "62:05" rather than as hours.
        QTest::newRow("over an hour stays in minutes")
            << CellCase{3725, 14, "62:05", "DR14", SystemColor::Green};
        // 59.9 s shows "0:59", not "1:00", and DR 6 is red.
        QTest::newRow("seconds are cut, not rounded") << CellCase{59.9, 6, "0:59", "DR6", SystemColor::Red};
        QTest::newRow("DR 10 is yellow") << CellCase{61, 10, "1:01", "DR10", SystemColor::Yellow};
        QTest::newRow("DR 7 is orange") << CellCase{1, 7, "0:01", "DR7", SystemColor::Orange};
        QTest::newRow("no duration, no DR") << CellCase{0, std::nullopt, "", "", std::nullopt};
        // A negative duration reads as empty, as zero does, and DR 0 has neither text nor colour.
        QTest::newRow("DR 0 is not shown") << CellCase{-5, 0, "", "", std::nullopt};
    }
    void cellsReadAsTheDisplayRulesSay()
    {
        QFETCH(CellCase, row);
        Track t;
        t.title = QStringLiteral("Title");
        t.duration = row.duration;
        t.dr = row.dr;
        SmartResultsModel model;
        model.setTracks({t});
        QCOMPARE(model.data(model.index(0, SmartResultsModel::Duration)).toString(), row.durationText);
        QCOMPARE(model.data(model.index(0, SmartResultsModel::DR)).toString(), row.drText);
        // The colour is checked twice: as the static mapping, and through ColorRole on the cell
        // when one is expected.
        QCOMPARE(SmartResultsModel::drColor(row.dr), row.drColor);
        if (row.drColor)
            QCOMPARE(model.data(model.index(0, SmartResultsModel::DR), SmartResultsModel::ColorRole).toInt(),
                     int(*row.drColor));
    }

    void columnsHaveTheirTitlesAndWidths()
    {
        SmartResultsModel model;
        QStringList titles;
        for (int column = 0; column < model.columnCount(); ++column)
            titles << model.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"", "Title", "Artist", "Album", "Label", "DR", "Dur."}));
        // Title has no fixed width; the other six columns do.
        const QList<std::optional<int>> widths{28, std::nullopt, 150, 150, 100, 40, 50};
        for (int column = 0; column < model.columnCount(); ++column)
            QCOMPARE(SmartResultsModel::columnWidth(SmartResultsModel::Column(column)), widths.at(column));
    }

    void theCountAndTheButtonShowTheSameNumber()
    {
        test::FakeMpd fake;
        AppSettings::shared()->setMpdHost(fake.host());
        AppSettings::shared()->setMpdPort(fake.port());
        // Removing the key and reloading the shared store starts the test with no smart playlists
        // saved by earlier runs.
        QSettings().remove(QStringLiteral("smartPlaylists"));
        SmartPlaylistStore::shared()->reload();
        PlayerViewModel vm;
        vm.library()->setAlbums({albumOf(80)});
        SmartPlaylistView view(&vm);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *count = view.findChild<TextLabel *>(QStringLiteral("matchCount"));
        ProminentButton *playAll = view.ruleEditor()->playAllButton();

        view.editor()->newPlaylist();
        // Waits for evaluation to end before the count is read.
        QTRY_VERIFY(!view.editor()->evaluating());
        // A new playlist matches nothing: zero count, the noMatches widget shown and play-all
        // hidden.
        QCOMPARE(count->text(), QStringLiteral("0 tracks matched"));
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("noMatches"))->isVisible());
        QVERIFY(playAll->isHidden());

        view.editor()->setValue(0, QStringLiteral("rock"));
        view.editor()->setLimitEnabled(true);
        // All 80 tracks match "rock"; the enabled limit cuts them to 50. QTRY waits for the
        // re-evaluation.
        QTRY_COMPARE(count->text(), QStringLiteral("50 tracks matched"));
        QCOMPARE(playAll->text(), QStringLiteral("Play All (50)"));
        QVERIFY(playAll->isVisible());
        QTableView *table = view.resultsPane()->table();
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 50);
        // Rows are laid out only as they scroll in: the table shows a few of the fifty.
        QVERIFY(table->rowAt(table->viewport()->height() - 1) < 49);
    }
};

QUENLARK_TEST_MAIN(SmartResultsTest)
#include "tst_smartresults.moc"
