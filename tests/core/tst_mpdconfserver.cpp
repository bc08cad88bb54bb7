// ctest-timeout: 300
#include "core/MPDConfFile.h"
#include "core/ProgramFinder.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>

namespace {

// Sends one command on a fresh connection and returns the reply's lines without the final "OK";
// empty when the server does not answer it with "OK".
QStringList ask(quint16 port, const QByteArray &command)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // A server that is not listening yet gives an empty list here, which the caller's qWaitFor
    // treats as "try again".
    if (!socket.waitForConnected(1000))
        return {};
    QByteArray reply;
    const QDeadlineTimer deadline(test::kProcessWait);
    bool greeted = false;
    while (!deadline.hasExpired() &&
           socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
        reply += socket.readAll();
        // The first complete line is the server's greeting; it is thrown away and only then is the
        // command sent, so the greeting's "OK" is never taken for the end of the reply.
        if (!greeted && reply.endsWith('\n')) {
            greeted = true;
            reply.clear();
            socket.write(command + '\n');
        } else if (reply.endsWith("OK\n") || reply.contains("\nACK ") || reply.startsWith("ACK ")) {
            break;
        }
    }
    QStringList lines = QString::fromUtf8(reply).split(u'\n', Qt::SkipEmptyParts);
    // For example "volume: 50\nOK\n" gives {"volume: 50"}, while a reply cut off by the deadline
    // or ending in ACK gives an empty list.
    if (lines.isEmpty() || lines.takeLast() != QLatin1String("OK"))
        return {};
    return lines;
}

QStringList valuesOf(const QStringList &lines, const QString &key)
{
    QStringList values;
    for (const QString &line : lines) {
        // Matching the key together with ": " keeps "song" from also matching "songid: 3"; mid
        // then skips the key and its two separator characters.
        if (line.startsWith(key + QStringLiteral(": ")))
            values << line.mid(key.size() + 2);
    }
    return values;
}

} // namespace

// The configuration that Quenlark installs, with an output added for a device whose name is full of
// the characters that MPD's syntax gives a meaning, run by the real mpd.
class MPDConfServerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started by the test function and stopped by cleanup after each test.
    QProcess m_mpd;

private Q_SLOTS:
    // SIGTERM comes first so that mpd can shut itself down; only if it has not ended within
    // kProcessWait is it killed outright.
    void cleanup()
    {
        if (m_mpd.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_mpd.processId()), SIGTERM);
        if (!m_mpd.waitForFinished(test::kProcessWait)) {
            m_mpd.kill();
            m_mpd.waitForFinished();
        }
    }

    void mpdRunsTheInstalledConfiguration()
    {
        const std::optional<QString> mpd = ProgramFinder::mpdPath();
        QVERIFY2(mpd, "mpd must be installed");
        const QString library = test::musicLibrary();
        QVERIFY(!library.isEmpty());

        // A music folder whose name needs escaping, holding a link to the generated library.
        const QString music = m_dir.filePath(QStringLiteral("Odd \"quoted\" \\ music # not a comment"));
        QVERIFY(QDir().mkpath(music));
        // The generated library is reached through a link named "library" inside the oddly named
        // music folder.
        QVERIFY(QFile::link(library, music + QStringLiteral("/library")));

        // Listening on port 0 lets the system pick a free port, which is released again so that
        // mpd can bind it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();

        const auto installed = MPDConfFile::installMPDConf(music, QStringLiteral("127.0.0.1"), port);
        QVERIFY2(installed.ok(), qPrintable(installed.error()));
        // The device name holds a quote, a closing brace, something that looks like a setting and
        // a '#'; reading it back unchanged below shows that the writer escaped all of them.
        const QString device = QStringLiteral("Desk \"DAC\" } mixer_type \"software\" # \\");
        const Result<QString> added =
            MPDConfFile::addAudioOutput(device, QStringLiteral("hw:CARD=None,DEV=0"));
        QVERIFY2(added.ok(), qPrintable(added.error()));
        MPDConfFile::ensureFifoOutput(); // already has one: no change

        // Run it with the FIFO in this test's own folder, so that no other MPD's FIFO is touched.
        QFile installedFile(MPDConfFile::installedMPDConfPath());
        QVERIFY(installedFile.open(QIODevice::ReadOnly));
        QByteArray text = installedFile.readAll();
        // Exactly one FIFO path must be present, so the replace below changes that single setting
        // and nothing else.
        QCOMPARE(text.count("\"/tmp/mpd.fifo\""), 1);
        text.replace("\"/tmp/mpd.fifo\"",
                     '"' + QFile::encodeName(m_dir.filePath(QStringLiteral("fifo"))) + '"');
        const QString runConf = m_dir.filePath(QStringLiteral("run.conf"));
        QFile run(runConf);
        QVERIFY(run.open(QIODevice::WriteOnly));
        run.write(text);
        run.close();

        // mpd's error output goes straight to the test log, so a failed start can be seen there.
        m_mpd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // --no-daemon keeps mpd as this QProcess's own child, so that state() and the signal sent
        // in cleanup reach the real server.
        m_mpd.start(*mpd, {QStringLiteral("--no-daemon"), runConf});
        QVERIFY(m_mpd.waitForStarted(test::kProcessWait));

        QStringList status;
        // Ready means mpd answers status, no updating_db line remains and the database file
        // exists, that is, the first scan is done, so the song count read later is final.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         status = ask(port, "status");
                         return m_mpd.state() == QProcess::Running && !status.isEmpty() &&
                                valuesOf(status, QStringLiteral("updating_db")).isEmpty() &&
                                QFile::exists(QDir::homePath() + QStringLiteral("/.mpd/database"));
                     },
                     test::kProcessWait),
                 "mpd did not start on the installed configuration");

        const QStringList outputs = ask(port, "outputs");
        // The two installed outputs come first and the added one last, its name read back
        // character for character.
        QCOMPARE(valuesOf(outputs, QStringLiteral("outputname")),
                 (QStringList{QStringLiteral("Default Output"), QStringLiteral("Visualizer"), device}));
        QCOMPARE(valuesOf(outputs, QStringLiteral("plugin")),
                 (QStringList{QStringLiteral("alsa"), QStringLiteral("fifo"), QStringLiteral("alsa")}));

        const QStringList stats = ask(port, "stats");
        // The song count matches the generated library only if mpd followed the link out of the
        // oddly named folder.
        QCOMPARE(valuesOf(stats, QStringLiteral("songs")),
                 QStringList{QString::number(test::libraryTracks().size())});
    }
};

QUENLARK_TEST_MAIN(MPDConfServerTest)
#include "tst_mpdconfserver.moc"
