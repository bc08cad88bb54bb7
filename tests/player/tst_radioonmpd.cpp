// ctest-timeout: 180
#include "core/AppSettings.h"
#include "core/LibraryModel.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/PlayerTicks.h"

#include <memory>

using namespace std::chrono_literals;

namespace {

// Every test polls at 100 ms; kFewTicks and kRefillTimeout are timeouts in milliseconds for the
// QTRY_*_WITH_TIMEOUT waits, not counts of ticks.
constexpr auto kTick = 100ms;
// What comes within a few ticks on a quiet machine, with room for one whose cores are all busy.
constexpr int kFewTicks = test::kProcessWait;
// Time to play the last second of a track and refill, with room for a slow machine.
constexpr int kRefillTimeout = test::kProcessWait;

// Folder of the album that init() queues before each test; indexOfNorthern() finds it in m_library
// by this exact string.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");

using test::filesOf;

} // namespace

// When a queue runs out, radio carries on; a queue stopped any other way is left alone.
class RadioOnMpdTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        test::startMpd(m_mpd);
        // If starting MPD already failed the test case, m_mpd is not used any further.
        if (QTest::currentTestFailed())
            return;
        QStringList listing = m_mpd->command(QStringLiteral("listallinfo"));
        // takeLast both checks that the listing ended with MPD's OK line and removes that line, so
        // parsePlaylist gets only song lines.
        QCOMPARE(listing.takeLast(), QStringLiteral("OK"));
        m_library = LibraryModel::groupIntoAlbums(MPDClient::parsePlaylist(listing));
        QCOMPARE(m_library.size(), 4);
    }
    void init()
    {
        // Each test begins with this album queued and MPD stopped; m_queue holds its files, the
        // playlist the tests expect to see.
        m_mpd->command(QStringLiteral("add \"") + kNorthern + QLatin1Char('"'));
        m_queue = filesOf(m_library.at(indexOfNorthern()).tracks);
    }
    void cleanup()
    {
        // The model goes first, so no tick of it can react to MPD being stopped and cleared.
        m_model.reset();
        m_mpd->stopAndClear();
    }

    void queueThatRanOutIsReplacedByRadio()
    {
        startModel();
        // Position 2 is the album's last entry; seekcur 9 puts playback near that track's end, so
        // the queue runs out by itself within kRefillTimeout.
        m_mpd->command(QStringLiteral("play 2"));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->currentPos(), std::optional<qint64>(2), kFewTicks);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->state(), QStringLiteral("play"), kFewTicks);
        m_mpd->command(QStringLiteral("seekcur 9"));

        QTRY_VERIFY_WITH_TIMEOUT(m_model->radio()->radioEnabled(), kRefillTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->state(), QStringLiteral("play"), kFewTicks);
        // Radio replaced the queue, so none of its files may come from the album that ran out.
        const QStringList radio = filesOf(m_model->queue()->playlist());
        QVERIFY(!radio.isEmpty());
        for (const QString &file : radio)
            QVERIFY2(!m_queue.contains(file), qPrintable(file));
        // The radio context is taken from the album that ran out: its artist, and its genres as a
        // set.
        QCOMPARE(m_model->radio()->radioContext()->artist, QStringLiteral("Aurora Fields"));
        QCOMPARE(m_model->radio()->radioContext()->genres, (QSet<QString>{"rock", "pop"}));
    }

    void queueStoppedElsewhereIsLeftAlone_data()
    {
        QTest::addColumn<int>("position");
        // Stopping on the last entry must not be taken for the queue running out, just as stopping
        // mid-queue is not.
        QTest::newRow("mid-queue") << 0;
        QTest::newRow("on the last entry") << 2;
    }
    void queueStoppedElsewhereIsLeftAlone()
    {
        QFETCH(int, position);
        startModel();
        m_mpd->command(QStringLiteral("play ") + QString::number(position));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->currentPos(), std::optional<qint64>(position),
                                  kFewTicks);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->state(), QStringLiteral("play"), kFewTicks);
        m_mpd->command(QStringLiteral("stop"));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->state(), QStringLiteral("stop"), kFewTicks);
        // Three ticks after the stop give radio its chance to act; the queue must still be the
        // album, with radio off.
        QVERIFY(test::passTicks(*m_model, 3));
        QCOMPARE(filesOf(m_model->queue()->playlist()), m_queue);
        QVERIFY(!m_model->radio()->radioEnabled());
    }

    void queueFoundStoppedIsLeftAlone()
    {
        startModel();
        // init() leaves MPD stopped, so the model finds the queue already stopped when it
        // connects, and that is not treated as running out.
        QVERIFY(test::passTicks(*m_model, 3));
        QCOMPARE(filesOf(m_model->queue()->playlist()), m_queue);
        QVERIFY(!m_model->radio()->radioEnabled());
    }

private:
    void startModel()
    {
        m_model = std::make_unique<PlayerViewModel>();
        // The library is given from m_library, so radio has albums to choose from.
        m_model->library()->setAlbums(m_library);
        test::startConnected(*m_model, kTick);
        // Waits until a poll shows the album queue, so each test starts from a model that has read
        // it.
        QTRY_COMPARE_WITH_TIMEOUT(filesOf(m_model->queue()->playlist()), m_queue, kFewTicks);
    }

    int indexOfNorthern() const
    {
        for (int i = 0; i < m_library.size(); ++i) {
            if (m_library.at(i).folder == kNorthern)
                return i;
        }
        // -1 when no album has that folder.
        return -1;
    }

    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_model;
    QList<Album> m_library;
    QStringList m_queue;
};

QUENLARK_TEST_MAIN(RadioOnMpdTest)
#include "tst_radioonmpd.moc"
