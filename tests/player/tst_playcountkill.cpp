// ctest-timeout: 400
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "core/PlayHistory.h"
#include "core/SettingsFile.h"
#include "player/NowPlaying.h"
#include "player/PlayerViewModel.h"
#include "support/AudioFixture.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
// A song long enough for a program to be stopped and started again within its second half.
const QString kLongSong = QStringLiteral("Long Song.flac");
constexpr double kLongSongSeconds = 30;

// The song's elapsed seconds as MPD's status gives them; 0 without a playing song.
double elapsedOn(const test::RealMpd &mpd)
{
    for (const QString &line : mpd.command(QStringLiteral("status"))) {
        if (line.startsWith(QStringLiteral("elapsed: ")))
            return line.sliced(9).toDouble();
    }
    return 0;
}

// The readings of the playing song past the given second that a program started with --follow-plays has
// told so far, since it told that it has read its pending plays; its output read into `told`.
qsizetype readingsPlayingPast(QProcess &program, QByteArray &told, double second)
{
    told += program.readAllStandardOutput();
    const qsizetype pendingRead = told.indexOf("pending read\n");
    if (pendingRead < 0)
        return 0;
    qsizetype readings = 0;
    for (const QByteArray &line : told.sliced(pendingRead).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields.at(0) == "play" && fields.at(1).toDouble() > second)
            ++readings;
    }
    return readings;
}

// Tells "pending read" on the standard output once the program has read its file of pending plays.
void tellPendingRead(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("pending play(s) read from"))) {
        std::printf("pending read\n");
        std::fflush(stdout);
    } else if (type != QtDebugMsg) {
        std::fprintf(stderr, "%s: %s\n", context.category, qPrintable(message));
    }
}

// The program that is killed: "--follow-plays <port>" polls the MPD at 127.0.0.1:<port> every 100 ms,
// counting plays as the program does, until it is killed. It keeps the home folder of the test that
// started it, so both see one play history.
int followPlays(int argc, char *argv[])
{
    QLoggingCategory::setFilterRules(QStringLiteral("quenlark.history.debug=true"));
    qInstallMessageHandler(tellPendingRead);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    SettingsFile::install();
    AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
    AppSettings::shared()->setMpdPort(QString::fromLatin1(argv[2]).toLongLong());
    PlayerViewModel model;
    // Each reading of a playing song is told on the standard output ("<state> <elapsed seconds>").
    QObject::connect(model.nowPlaying(), &NowPlaying::elapsedChanged, &model, [&model] {
        std::printf("%s %f\n", qPrintable(model.nowPlaying()->state()), model.nowPlaying()->elapsed());
        std::fflush(stdout);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &model, [&model] { model.refresh(); });
    poll.start(100ms);
    return app.exec();
}

// Stands between the program and the real MPD: every command line is passed on to MPD and its answer
// handed back, except that, until release(), the answer to `heldLine` never comes (the command itself
// reaches MPD). The program counts its plays on the server it reaches, this one.
class HoldingProxy {
public:
    HoldingProxy(const test::RealMpd &mpd, const QString &heldLine) : m_held(heldLine)
    {
        m_fake.setResponder([&mpd, this](const QString &line) -> std::optional<test::FakeMpd::Reply> {
            const QStringList answer = mpd.command(line);
            if (line == m_held)
                return test::FakeMpd::Reply::silence();
            return test::FakeMpd::Reply::text(answer.join(QLatin1Char('\n')).toUtf8() + '\n');
        });
    }
    quint16 port() const { return m_fake.port(); }
    bool received(const QString &line) const { return m_fake.allLines().contains(line); }
    void release() { m_held.clear(); }

private:
    QString m_held; // made before the fake server, which reads it, and gone after it
    test::FakeMpd m_fake;
};

} // namespace

class PlayCountKillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_music.isValid());
        QVERIFY(test::copyFolder(test::musicLibrary(), m_music.path()));
        QVERIFY(test::makeAudio(
            m_music.filePath(kLongSong),
            QStringLiteral("sine=frequency=440:sample_rate=8000:duration=%1").arg(kLongSongSeconds)));
        test::RealMpd::Options options;
        options.musicDirectory = m_music.path();
        test::startMpd(m_mpd, options);
    }

    // The program is killed while the count of a play is on its way to MPD: after its history line was
    // written, either once the count's write has reached MPD and before MPD's answer, or while the stored
    // count is read. At the next start the history and the count agree: the count is sent when MPD does
    // not hold it, and not again when it does.
    void historyAndCountAgreeAfterAKill_data()
    {
        QTest::addColumn<QString>("held"); // the exchange whose answer never comes; its command reaches MPD
        const QString file = MPDClient::quoteArgument(test::libraryAlbum(kNorthern).tracks.at(0).file);
        QTest::newRow("the count written, its answer not come")
            << QStringLiteral("sticker set song ") + file + QStringLiteral(" \"play_count\" \"1\"");
        QTest::newRow("the count being read")
            << QStringLiteral("sticker get song ") + file + QStringLiteral(" \"play_count\"");
    }
    void historyAndCountAgreeAfterAKill()
    {
        QFETCH(QString, held);
        const Track frost = test::libraryAlbum(kNorthern).tracks.at(0);
        HoldingProxy proxy(*m_mpd, held);

        // The song plays again and again, so it is past half whenever the program has started.
        m_mpd->command(QStringLiteral("add ") + MPDClient::quoteArgument(frost.file));
        m_mpd->command(QStringLiteral("repeat 1"));
        m_mpd->command(QStringLiteral("single 1"));
        m_mpd->command(QStringLiteral("play 0"));
        m_mpd->command(QStringLiteral("seek 0 6"));

        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--follow-plays"), QString::number(proxy.port())});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(proxy.received(held), test::kProcessWait);
        program.kill();
        QVERIFY(program.waitForFinished());
        QList<PlayHistory::Entry> history = PlayHistory::loadAll();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().file, frost.file);
        QCOMPARE(history.first().title, frost.title);

        // Started again, with the song paused, so that no other play is counted, and every answer coming.
        m_mpd->command(QStringLiteral("pause 1"));
        proxy.release();
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--follow-plays"), QString::number(proxy.port())});
        QVERIFY(program.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->sticker(frost.file, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), test::kProcessWait);
        // Nothing is pending once MPD has the count.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QFile::exists(AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv")),
            test::kProcessWait);
        program.kill();
        QVERIFY(program.waitForFinished());
        QCOMPARE(m_mpd->sticker(frost.file, QStringLiteral("play_count")),
                 std::optional(QStringLiteral("1")));
        history = PlayHistory::loadAll();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().file, frost.file);
    }

    // A program started again during a play that a former run counted does not count it again; a play of
    // the same song that began after that count is counted when the program starts past its half.
    void aPlayIsCountedOnceWhenTheProgramStartsAgain_data()
    {
        QTest::addColumn<bool>("startedAgain"); // the song starts again between the two runs
        QTest::addColumn<bool>("atOnce");       // the program starts again as soon as it is killed
        QTest::addColumn<int>("plays");
        QTest::newRow("the same play") << false << false << 1;
        QTest::newRow("the same play, started again at once, often within the second of its count")
            << false << true << 1;
        QTest::newRow("the song started again") << true << false << 2;
    }
    void aPlayIsCountedOnceWhenTheProgramStartsAgain()
    {
        QFETCH(bool, startedAgain);
        QFETCH(bool, atOnce);
        QFETCH(int, plays);
        const double half = kLongSongSeconds / 2;
        m_mpd->command(QStringLiteral("add ") + MPDClient::quoteArgument(kLongSong));
        m_mpd->command(QStringLiteral("play 0"));
        m_mpd->command(QStringLiteral("seek 0 %1").arg(half + 1));

        const QStringList arguments{QStringLiteral("--follow-plays"), QString::number(m_mpd->port())};
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(first.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->sticker(kLongSong, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), test::kProcessWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            !QFile::exists(AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv")),
            test::kProcessWait);
        first.kill();
        QVERIFY(first.waitForFinished());
        QCOMPARE(PlayHistory::loadAll().size(), 1);

        const qint64 counted = PlayHistory::loadAll().first().timestamp.toSecsSinceEpoch();
        if (!atOnce)
            QTRY_VERIFY(QDateTime::currentSecsSinceEpoch() > counted);
        if (startedAgain) {
            // A new start that began more than half the song after the count, found past its half: its
            // start, now − elapsed, lies after the count's line. The clock, not MPD's playing, tells when.
            QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > counted + half + 1,
                                     test::kProcessWait);
            m_mpd->command(QStringLiteral("play 0"));
            m_mpd->command(QStringLiteral("seek 0 %1").arg(half + 1));
            QTRY_VERIFY_WITH_TIMEOUT(elapsedOn(*m_mpd) > half, test::kProcessWait);
        }
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(second.waitForStarted());
        // Two readings past half once the pending plays are read: the first one's count, when it makes
        // one, is under way by the second.
        QByteArray told;
        QTRY_VERIFY_WITH_TIMEOUT(readingsPlayingPast(second, told, half) >= 2, test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(PlayHistory::loadAll().size(), plays, test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->sticker(kLongSong, QStringLiteral("play_count")),
                                  std::optional(QString::number(plays)), test::kProcessWait);
        second.kill();
        QVERIFY(second.waitForFinished());
        QCOMPARE(PlayHistory::loadAll().size(), plays);
        QCOMPARE(m_mpd->sticker(kLongSong, QStringLiteral("play_count")),
                 std::optional(QString::number(plays)));
    }

    void cleanup()
    {
        m_mpd->stopAndClear();
        m_mpd->command(QStringLiteral("sticker delete song ") +
                       MPDClient::quoteArgument(test::libraryAlbum(kNorthern).tracks.at(0).file));
        m_mpd->command(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(kLongSong));
        QFile::remove(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
        QFile::remove(AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv"));
    }

    void cleanupTestCase()
    {
        m_mpd->command(QStringLiteral("repeat 0"));
        m_mpd->command(QStringLiteral("single 0"));
        m_mpd->stopAndClear();
    }

private:
    QTemporaryDir m_music; // a copy of the test library with the long song
    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN_WITH_CHILD(PlayCountKillTest, "--follow-plays", followPlays)

#include "tst_playcountkill.moc"
