#include "core/RunningJobs.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <optional>

namespace {

using Jobs = RunningJobs<QStringList>;

const QStringList kNone{QStringLiteral("(none)")};

// What an asker that awaits its turn's answer received; set when its coroutine resumed.
struct Received {
    std::optional<QStringList> answer;
};

// Joins the job of `key` and awaits its answer. The caller may drop the task: the wait goes on.
QCoro::Task<> awaitAnswer(Jobs &jobs, QString key, std::shared_ptr<Received> received)
{
    Jobs::Turn turn = jobs.take(key);
    Q_ASSERT(turn.joined());
    received->answer = co_await turn.answer(kNone);
}

// How the leader of a job ends it.
enum class Ending { Result, EmptyResult, LeavesWithoutResult };

struct OutcomeCase {
    Ending ending;
    QStringList received;
};

} // namespace

Q_DECLARE_METATYPE(OutcomeCase)

class RunningJobsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The askers of a key while its job runs all get what the leader ended it with, blocking or awaiting,
    // and the key is free once the job ended.
    void joinersGetWhatTheLeaderEndedWith_data()
    {
        QTest::addColumn<OutcomeCase>("row");
        QTest::newRow("a result") << OutcomeCase{Ending::Result, {QStringLiteral("Shoegaze")}};
        QTest::newRow("an empty result is a result") << OutcomeCase{Ending::EmptyResult, {}};
        QTest::newRow("a leader that leaves without one") << OutcomeCase{Ending::LeavesWithoutResult, kNone};
    }
    void joinersGetWhatTheLeaderEndedWith()
    {
        QFETCH(OutcomeCase, row);
        Jobs jobs;
        std::optional<Jobs::Turn> leader;
        leader.emplace(jobs, QStringLiteral("night"));
        QVERIFY(!leader->joined());
        auto awaited = std::make_shared<Received>();
        QCoro::Task<> waiting = awaitAnswer(jobs, QStringLiteral("night"), awaited);
        Jobs::Turn joiner = jobs.take(QStringLiteral("night"));
        QVERIFY(joiner.joined());
        QCOMPARE(jobs.count(), 1);
        QVERIFY(!awaited->answer);

        if (row.ending == Ending::Result)
            leader->finish(QStringList{QStringLiteral("Shoegaze")});
        else if (row.ending == Ending::EmptyResult)
            leader->finish(QStringList());
        leader.reset();
        QCOMPARE(joiner.wait(kNone), row.received);
        QTRY_VERIFY(awaited->answer);
        QCOMPARE(*awaited->answer, row.received);

        QCOMPARE(jobs.count(), 0);
        Jobs::Turn next = jobs.take(QStringLiteral("night"));
        QVERIFY(!next.joined());
    }

    void keysRunApart()
    {
        Jobs jobs;
        Jobs::Turn night = jobs.take(QStringLiteral("night"));
        Jobs::Turn day = jobs.take(QStringLiteral("day"));
        QVERIFY(!night.joined());
        QVERIFY(!day.joined());
        QCOMPARE(jobs.count(), 2);
        Jobs::Turn dayJoiner = jobs.take(QStringLiteral("day"));
        QVERIFY(dayJoiner.joined());

        night.finish(QStringList{QStringLiteral("Dream Pop")});
        night.finish(QStringList{QStringLiteral("twice")}); // the job has ended: nothing changes
        QCOMPARE(night.wait(kNone), QStringList{QStringLiteral("Dream Pop")});
        QVERIFY(!dayJoiner.future().isFinished());
        QCOMPARE(jobs.count(), 1);
        day.finish(QStringList{QStringLiteral("Rock")});
        QCOMPARE(dayJoiner.wait(kNone), QStringList{QStringLiteral("Rock")});
    }

    // Askers that leave (a closed window's look-up) take nothing from those that stay, and a job whose every
    // asker but the leader has gone still ends: the waits that go on, their callers gone too, are resumed.
    void askersThatLeaveChangeNothingForTheOthers()
    {
        Jobs jobs;
        auto left = std::make_shared<Received>();
        auto stayed = std::make_shared<Received>();
        std::optional<Jobs::Turn> leader;
        leader.emplace(jobs, QStringLiteral("night"));
        {
            Jobs::Turn early = jobs.take(QStringLiteral("night"));
            QVERIFY(early.joined());
            QCoro::Task<> dropped = awaitAnswer(jobs, QStringLiteral("night"), left);
        }
        QCoro::Task<> waiting = awaitAnswer(jobs, QStringLiteral("night"), stayed);

        leader->finish(QStringList{QStringLiteral("Shoegaze")});
        leader.reset();
        QTRY_VERIFY(left->answer && stayed->answer);
        QCOMPARE(*left->answer, QStringList{QStringLiteral("Shoegaze")});
        QCOMPARE(*stayed->answer, QStringList{QStringLiteral("Shoegaze")});
        QCOMPARE(jobs.count(), 0);
    }

    // A copy of the jobs is the same table, as the owner hands it to whoever asks; a job still running when
    // every copy has gone (its owner gone as the program ends, its leader's work not) ends as it would have:
    // its joiners get the result.
    void copiesShareOneTableThatTheirTurnsOutlive()
    {
        std::optional<Jobs> owner;
        owner.emplace();
        std::optional<Jobs> handed = *owner;
        std::optional<Jobs::Turn> leader;
        leader.emplace(*handed, QStringLiteral("night"));
        Jobs::Turn joiner = owner->take(QStringLiteral("night"));
        QVERIFY(joiner.joined());
        QCOMPARE(owner->count(), 1);

        handed.reset();
        owner.reset();
        leader->finish(QStringList{QStringLiteral("Shoegaze")});
        leader.reset();
        QCOMPARE(joiner.wait(kNone), QStringList{QStringLiteral("Shoegaze")});
    }

    // Album scans ask on pool threads: of askers on many threads at once, one leads and every other gets its
    // result, waiting without the event loop.
    void askersOnManyThreadsShareOneJob()
    {
        constexpr int kAskers = 8;
        RunningJobs<int> jobs;
        QThreadPool pool;
        pool.setMaxThreadCount(kAskers);
        std::atomic<int> taken = 0;
        std::atomic<int> leaders = 0;
        QSemaphore go;
        QList<QFuture<int>> asked;
        for (int i = 0; i < kAskers; ++i) {
            asked << QtConcurrent::run(&pool, [&] {
                RunningJobs<int>::Turn turn = jobs.take(QStringLiteral("song.flac"));
                ++taken;
                if (turn.joined())
                    return turn.wait(-1);
                ++leaders;
                go.acquire(); // every asker has its turn before the job ends
                turn.finish(12);
                return 12;
            });
        }
        QTRY_COMPARE(taken.load(), kAskers);
        go.release();
        for (QFuture<int> &answer : asked)
            QCOMPARE(answer.result(), 12);
        QCOMPARE(leaders.load(), 1);
        QCOMPARE(jobs.count(), 0);
    }

    // Jobs of a few keys started, joined and ended over and over on several threads: every joiner gets
    // the result of the job it joined.
    void jobsEndingWhileOthersAreTakenOnOtherThreads()
    {
        RunningJobs<int> jobs;
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        QList<QFuture<bool>> runs;
        for (int thread = 0; thread < 4; ++thread) {
            runs << QtConcurrent::run(&pool, [&jobs] {
                for (int i = 0; i < 500; ++i) {
                    const int key = i % 3;
                    RunningJobs<int>::Turn turn = jobs.take(QString::number(key));
                    if (!turn.joined()) {
                        turn.finish(key);
                        continue;
                    }
                    if (turn.wait(-1) != key)
                        return false;
                }
                return true;
            });
        }
        for (QFuture<bool> &run : runs)
            QVERIFY(run.result());
        QCOMPARE(jobs.count(), 0);
    }
};

QUENLARK_TEST_MAIN(RunningJobsTest)
#include "tst_runningjobs.moc"
