/*
 * Tests the background-task indicator and its popover against a player view model fed by a fake
 * MPD server. init builds a fresh fake server and view model before each test, so every test
 * starts connected, stopped and with the two outputs already read. Each test then changes library,
 * radio or connection state on that view model, or writes files into cache folders. It checks the
 * gear colour and dot, and each row's status text, active flag, spinner and progress. Rows are
 * found by object name, so renaming a row breaks the lookups here.
 */
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "platform/SystemColors.h"
#include "player/PlayerViewModel.h"
#include "services/GenreEnricher.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/window/BackgroundTaskRow.h"
#include "ui/window/BackgroundTasksIndicator.h"
#include "ui/window/BackgroundTasksPopover.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFrame>

#include <memory>

namespace {

// Looks a row up by object name among the popover's descendants. When no row has that name it
// returns null, and the callers dereference it at once, so a wrong name crashes the test instead
// of failing it.
BackgroundTaskRow *row(const QWidget &popover, const char *name)
{
    return popover.findChild<BackgroundTaskRow *>(QLatin1String(name));
}

// Asks whether the spinner would show once the row is shown, so it works on popovers that were
// never put on screen. It assumes the row has a spinner child.
bool spins(const BackgroundTaskRow &row)
{
    return row.findChild<ActivitySpinner *>()->isVisibleTo(&row);
}

// Counts only the divider frames that would be visible inside the popover, so a row hidden
// together with its divider drops out of the count.
int visibleDividers(const QWidget &popover)
{
    int count = 0;
    for (const QFrame *line : popover.findChildren<QFrame *>(QStringLiteral("divider")))
        count += line->isVisibleTo(&popover) ? 1 : 0;
    return count;
}

} // namespace

class TestBackgroundTasks : public QObject {
    Q_OBJECT

private:
    // Held by pointer so a test can destroy the server while the view model stays alive.
    std::unique_ptr<test::FakeMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;

private Q_SLOTS:
    // A player state that has read a stopped server with two outputs (null and FIFO) once.
    void init()
    {
        m_mpd = std::make_unique<test::FakeMpd>();
        // Replies are set and useMpd is called before the view model is built, so its first
        // refresh already talks to this fake.
        m_mpd->setReply(QStringLiteral("status"), "state: stop\nOK\n");
        m_mpd->setReply(QStringLiteral("outputs"),
                        "outputid: 0\noutputname: Null\nplugin: null\noutputenabled: 1\n"
                        "outputid: 1\noutputname: FIFO\nplugin: fifo\noutputenabled: 1\nOK\n");
        test::useMpd(*m_mpd);
        m_vm = std::make_unique<PlayerViewModel>();
        // waitFor blocks until each coroutine finishes, so status and outputs are parsed before
        // any test runs. The outputs row relies on this for its count of 2.
        QCoro::waitFor(m_vm->refresh());
        QCoro::waitFor(m_vm->refreshOutputs());
        QVERIFY(m_vm->connection()->connected());
    }

    void gearTurnsOrangeWithADotWhileGenresAreEnriched()
    {
        BackgroundTasksIndicator indicator(m_vm.get());
        QCOMPARE(indicator.toolTip(), QStringLiteral("Background tasks"));
        QCOMPARE(indicator.gearColor(), SystemColors::color(SystemColor::Primary, indicator.palette()));
        QVERIFY(!indicator.showsDot());
        // No event loop turn happens between the flag change and the checks, so the indicator must
        // update at once.
        m_vm->library()->setGenreEnrichRunning(true);
        QCOMPARE(indicator.gearColor(), SystemColors::color(SystemColor::Orange, indicator.palette()));
        QVERIFY(indicator.showsDot());
    }

    void clickOpensAndClosesThePopover()
    {
        BackgroundTasksIndicator indicator(m_vm.get());
        indicator.show();
        QVERIFY(!indicator.isPopoverShown());
        // The second click on the same indicator closes the popover, so click toggles it rather
        // than only opening it.
        indicator.click();
        QVERIFY(indicator.isPopoverShown());
        QCOMPARE(indicator.popoverContent()->width(), 340);
        indicator.click();
        QVERIFY(!indicator.isPopoverShown());
    }

    void idleGenreRowCountsTheGenreCache()
    {
        QDir genres(GenreEnricher::cacheDir());
        // Three entries, one of them a dot file. The expected count of 3 shows that hidden entries
        // are counted too.
        for (const char *name : {"a.json", "b.json", ".hidden"}) {
            QFile file(genres.filePath(QLatin1String(name)));
            // Opening for writing creates an empty file, and QFile closes it at the end of each
            // iteration.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        BackgroundTasksPopover popover(m_vm.get());
        const BackgroundTaskRow &genre = *row(popover, "genres");
        QCOMPARE(genre.status(), QString::fromUtf8("Completed · 3 albums cached"));
        QVERIFY(!genre.isActive());
        QVERIFY(!spins(genre));
        QCOMPARE(genre.progress(), std::nullopt);
        // The folder is removed so later tests don't count these entries.
        QVERIFY(genres.removeRecursively());
    }

    void runningGenreRowFollowsTheProgress_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("progress"); // below 0: none
        // A 0/0 run still reads as processing but has no fraction, since there is no total to
        // divide by.
        QTest::newRow("nothing to do yet") << qint64(0) << qint64(0) << "Processing 0/0 albums..." << -1.0;
        // 12 of 340 is about 0.035, computed with the same division the row is expected to use.
        QTest::newRow("part way") << qint64(12) << qint64(340) << "Processing 12/340 albums..."
                                  << 12.0 / 340.0;
        QTest::newRow("last album") << qint64(340) << qint64(340) << "Processing 340/340 albums..." << 1.0;
    }
    void runningGenreRowFollowsTheProgress()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, status);
        QFETCH(double, progress);
        BackgroundTasksPopover popover(m_vm.get());
        // The popover exists before the flag and progress change, so the row must follow updates
        // and not only read state when it is built.
        m_vm->library()->setGenreEnrichRunning(true);
        m_vm->library()->setGenreEnrichProgress({done, total});
        const BackgroundTaskRow &genre = *row(popover, "genres");
        QCOMPARE(genre.status(), status);
        QVERIFY(genre.isActive());
        QVERIFY(spins(genre));
        // Maps the negative value in the data table to an empty optional.
        QCOMPARE(genre.progress(), progress < 0 ? std::nullopt : std::optional<double>(progress));
    }

    void cacheAndOutputRowsShowTheirCounts()
    {
        BackgroundTasksPopover popover(m_vm.get());
        // The counts are read from the caches themselves: one DR entry and 25 waveforms.
        for (const auto &[folder, entries] :
             {std::pair{QStringLiteral("/dr14"), 1}, {QStringLiteral("/waveforms"), 25}}) {
            // Each folder is wiped and recreated under the data directory, so leftovers from
            // earlier runs can't change the count.
            const QString path = AppPaths::dataDir() + folder;
            QDir(path).removeRecursively();
            QVERIFY(QDir().mkpath(path));
            for (int i = 0; i < entries; ++i) {
                // Entries are named 0 to entries-1; only the number of files matters.
                QFile entry(path + QStringLiteral("/%1").arg(i));
                QVERIFY(entry.open(QIODevice::WriteOnly));
            }
        }
        // The popover was built before the files existed, so the rows must pick up the recount.
        QCoro::waitFor(m_vm->library()->recountCaches());
        // The word stays "tracks" even for a single entry.
        QCOMPARE(row(popover, "dr14")->status(), QString::fromUtf8("On demand · 1 tracks cached"));
        QCOMPARE(row(popover, "waveforms")->status(), QString::fromUtf8("On demand · 25 tracks cached"));
        QVERIFY(!row(popover, "dr14")->isActive());

        const BackgroundTaskRow &outputs = *row(popover, "outputs");
        // The 2 comes from the two outputs in init's reply.
        QCOMPARE(outputs.status(), QString::fromUtf8("2 outputs · polling every 10s"));
        QVERIFY(outputs.isActive());

        // MPD gone: the row goes quiet and keeps the last count.
        m_mpd.reset();
        QCoro::waitFor(m_vm->refresh());
        QVERIFY(!m_vm->connection()->connected());
        QVERIFY(!outputs.isActive());
        QVERIFY(!spins(outputs));
        // The text still shows the last known count after the disconnect.
        QCOMPARE(outputs.status(), QString::fromUtf8("2 outputs · polling every 10s"));
    }

    void radioRowOnlyWhileRadioIsOn()
    {
        BackgroundTasksPopover popover(m_vm.get());
        const BackgroundTaskRow &radio = *row(popover, "radio");
        QVERIFY(!radio.isVisibleTo(&popover));
        // With radio off, its row and divider are hidden. Turning radio on adds exactly one
        // visible divider.
        QCOMPARE(visibleDividers(popover), 4);
        m_vm->radio()->setRadioEnabled(true);
        QVERIFY(radio.isVisibleTo(&popover));
        QCOMPARE(visibleDividers(popover), 5);
        QCOMPARE(radio.status(), QString::fromUtf8("Active · auto-continue when queue ends"));
        QVERIFY(radio.isActive());
    }
};

QUENLARK_TEST_MAIN(TestBackgroundTasks)
#include "tst_backgroundtasks.moc"
