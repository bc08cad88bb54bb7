/*
 * Tests how quenlark identify links are read, which folders a handled link may write a pressing
 * file into, and how a second launch hands its arguments to a running instance over a local
 * socket. initTestCase builds a temporary tree of album folders, links and a stray file, makes it
 * the music library of the settings and of a real MPD, and serves a Discogs release reply from an
 * HTTP fixture. Tests then check the files written, the roles and exit codes of launches, and the
 * diagnostic lines collected in log. init empties the log and the metadata cache before each test.
 */
#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "platform/SingleInstance.h"
#include "player/UrlIntake.h"
#include "services/Endpoints.h"
#include "services/PressingCertification.h"
#include "support/MetadataCacheFiles.h"
#include "support/RealMpd.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using test::HttpFixture;
using Request = UrlIntake::IdentifyRequest;
// Registers the optional request so it can be a QTest column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(std::optional<UrlIntake::IdentifyRequest>)

namespace {

// Name of the file a certified album folder receives; tests remove it beforehand and look for it
// afterwards.
const QString kFile = QString::fromLatin1(PressingCertification::kFileName);

QString identify(const QString &album, const QString &id = QStringLiteral("1234567"))
{
    return QStringLiteral("quenlark://identify?album=") +
           QString::fromLatin1(QUrl::toPercentEncoding(album)) + QStringLiteral("&discogsId=") + id;
}

// Leaves a socket file behind that nobody listens on, as a process that was killed does.
void makeStaleSocket(const QString &path)
{
    // Bound but never listened on, then closed without unlinking: the path stays in the file
    // system with nobody behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zero-initialised, so the name copied below is followed by zeros rather than by a terminator
    // of its own.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    ::close(fd);
    // A failure here only returns from this helper; the calling test goes on.
    QVERIFY(QFileInfo::exists(path));
}

} // namespace

class UrlIntakeTest : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    // Its path becomes XDG_RUNTIME_DIR, and the named sockets of the instance tests are created in
    // it.
    QTemporaryDir runtime;
    std::unique_ptr<HttpFixture> discogs;
    std::unique_ptr<test::RealMpd> mpd;
    // Every diagnostic line since init, through the sink set in initTestCase; tests count these
    // lines.
    QStringList log;

    // Every folder and file of the tests lies under the temporary root.
    QString path(const QString &relative) const { return root.filePath(relative); }
    QString music() const { return path("music"); }

private Q_SLOTS:
    void initTestCase()
    {
        // The instance socket lives here; a program started by a test inherits it.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // home/.config/autostart is reached only through the music/Everything link below;
        // music-evil starts with the same letters as music without lying in it.
        for (const char *folder : {"music/Artist/Album", "music/Artist/Other Album", "music-evil/Album",
                                   "outside/Album", "drive/Collection/Album", "home/.config/autostart"})
            QVERIFY(QDir().mkpath(path(folder)));
        // The album folders hold a song each; the other folders none.
        const QString song = test::musicLibrary() + '/' + test::libraryTracks().first().file;
        // Only these three album folders get a song; the rows expect the others to be refused.
        QVERIFY(QFile::copy(song, path("music/Artist/Album/01.flac")));
        QVERIFY(QFile::copy(song, path("music/Artist/Other Album/01.flac")));
        QVERIFY(QFile::copy(song, path("drive/Collection/Album/01.flac")));
        // Opening for writing creates an empty file, so a link can name a file where a folder is
        // expected.
        QFile file(path("music/Artist/track.flac"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A link inside the library that points outside it; rows through it must be refused.
        QVERIFY(QFile::link(path("outside"), path("music/Artist/Escape")));
        QVERIFY(QFile::link(path("drive/Collection"), path("music/Drive"))); // a music source
        // A source at a folder that holds the music folder and everything else (the home folder, say).
        QVERIFY(QFile::link(root.path(), path("music/Everything")));
        // The library path and MPD's music directory are the same folder.
        AppSettings::shared()->setMusicLibraryPath(music());
        test::RealMpd::Options options;
        options.musicDirectory = music();
        test::startMpd(mpd, options);
        // A failed MPD start ends set-up here, before the fixture and the log sink.
        if (QTest::currentTestFailed())
            return;

        // The release id 1234567 is the default id of identify(), and the later checks of id and
        // catalogue number read what this reply holds.
        discogs = test::openServiceFixture({Endpoints::Service::Discogs});
        discogs->serveJson("/releases/1234567",
                           HttpFixture::readReplyFile("services/replies/discogs/release.json"));
        Diagnostics::setSink([this](const QString &line) { log << line; });
    }
    // Clears the sink so the lambda capturing this is not called after the test object is gone.
    void cleanupTestCase() { Diagnostics::setSink({}); }
    void init()
    {
        log.clear();
        // Each test starts without metadata cached by an earlier one.
        test::clearMetadataCache();
    }

    // The rows set the parsing rules: the first value of each key wins, '+' stays literal in the
    // album but counts as a sign in the id, an id that fails to parse becomes 0 rather than
    // dropping the request, a missing album is empty, and only the lower-case scheme with the
    // exact host identify yields a request.
    void identifyLinksAreRead_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<Request>>("request");
        const auto request = [](const char *album, qint64 id) {
            return std::optional<Request>(Request{album, id});
        };
        QTest::newRow("album and id")
            << "quenlark://identify?album=%2Fm%2FA%20B&discogsId=42" << request("/m/A B", 42);
        QTest::newRow("first of each wins")
            << "quenlark://identify?discogsId=7&album=/a&album=/b&discogsId=8" << request("/a", 7);
        QTest::newRow("plus sign kept")
            << "quenlark://identify?album=/m/A+B&discogsId=1" << request("/m/A+B", 1);
        QTest::newRow("signed id") << "quenlark://identify?album=/a&discogsId=%2B42" << request("/a", 42);
        QTest::newRow("negative id") << "quenlark://identify?album=/a&discogsId=-5" << request("/a", -5);
        QTest::newRow("id 0") << "quenlark://identify?album=/a&discogsId=0" << request("/a", 0);
        QTest::newRow("id not a number") << "quenlark://identify?album=/a&discogsId=abc" << request("/a", 0);
        QTest::newRow("id with a fraction")
            << "quenlark://identify?album=/a&discogsId=4.2" << request("/a", 0);
        QTest::newRow("id with a space")
            << "quenlark://identify?album=/a&discogsId=%2042" << request("/a", 0);
        QTest::newRow("id too large")
            << "quenlark://identify?album=/a&discogsId=99999999999999999999" << request("/a", 0);
        QTest::newRow("id missing") << "quenlark://identify?album=/a" << request("/a", 0);
        QTest::newRow("id without value") << "quenlark://identify?album=/a&discogsId" << request("/a", 0);
        QTest::newRow("album missing") << "quenlark://identify?discogsId=42" << request("", 42);
        QTest::newRow("album empty") << "quenlark://identify?album=&discogsId=42" << request("", 42);
        // A lone '/' after the host is still accepted.
        QTest::newRow("with a path") << "quenlark://identify/?album=/a&discogsId=1" << request("/a", 1);
        QTest::newRow("no query") << "quenlark://identify" << std::optional<Request>();
        QTest::newRow("empty query") << "quenlark://identify?" << std::optional<Request>();
        QTest::newRow("other host") << "quenlark://scan?album=/a&discogsId=1" << std::optional<Request>();
        QTest::newRow("longer host") << "quenlark://identify.example?album=/a&discogsId=1"
                                     << std::optional<Request>();
        QTest::newRow("host in capitals")
            << "quenlark://IDENTIFY?album=/a&discogsId=1" << std::optional<Request>();
        QTest::newRow("scheme in capitals")
            << "QUENLARK://identify?album=/a&discogsId=1" << std::optional<Request>();
        QTest::newRow("other scheme")
            << "velmora://identify?album=/a&discogsId=1" << std::optional<Request>();
        QTest::newRow("no scheme") << "identify?album=/a&discogsId=1" << std::optional<Request>();
        QTest::newRow("no host") << "quenlark:identify?album=/a&discogsId=1" << std::optional<Request>();
    }
    void identifyLinksAreRead()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<Request>, request);
        QCOMPARE(UrlIntake::parseIdentify(url), request);
    }

    void onlyAlbumFoldersOfTheLibraryAreCertified_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("written"); // the folder that gets the pressing file, relative; empty: none
        QTest::newRow("album folder") << identify(path("music/Artist/Album")) << "music/Artist/Album";
        QTest::newRow("'..' staying inside")
            << identify(path("music/Artist/Other Album/../Album")) << "music/Artist/Album";
        QTest::newRow("through a music source")
            << identify(path("music/Drive/Album")) << "drive/Collection/Album";
        QTest::newRow("a music source's folder itself")
            << identify(path("drive/Collection/Album")) << "drive/Collection/Album";
        QTest::newRow("'..' leading out") << identify(path("music/Artist/../../outside/Album")) << "";
        // Concatenated raw rather than through identify(), so %2E%2E stays encoded in the link.
        QTest::newRow("encoded '..' leading out")
            << "quenlark://identify?discogsId=1234567&album=" + path("music/%2E%2E/outside/Album") << "";
        QTest::newRow("a link inside leading out") << identify(path("music/Artist/Escape/Album")) << "";
        QTest::newRow("folder outside") << identify(path("outside/Album")) << "";
        // The source's own folder holds albums only and no song, so it is refused.
        QTest::newRow("a music source holding albums only") << identify(path("music/Drive")) << "";
        QTest::newRow("a hidden folder under a source at an ancestor")
            << identify(path("home/.config/autostart")) << "";
        QTest::newRow("look-alike prefix") << identify(path("music-evil/Album")) << "";
        QTest::newRow("missing folder") << identify(path("music/Artist/Nowhere")) << "";
        QTest::newRow("a file") << identify(path("music/Artist/track.flac")) << "";
        QTest::newRow("relative path") << identify("Artist/Album") << "";
        // These ids are refused here although parseIdentify still returns a request for them.
        QTest::newRow("id 0") << identify(path("music/Artist/Album"), "0") << "";
        QTest::newRow("negative id") << identify(path("music/Artist/Album"), "-1234567") << "";
        QTest::newRow("id not a number") << identify(path("music/Artist/Album"), "x1234567") << "";
        QTest::newRow("album missing") << "quenlark://identify?discogsId=1234567"
                                       << "";
        QTest::newRow("other scheme")
            << "https://identify?discogsId=1234567&album=" + path("music/Artist/Album") << "";
        QTest::newRow("other host") << "quenlark://certify?discogsId=1234567&album=" +
                                           path("music/Artist/Album")
                                    << "";
    }
    void onlyAlbumFoldersOfTheLibraryAreCertified()
    {
        QFETCH(QString, url);
        QFETCH(QString, written);
        // Every folder that could wrongly receive a pressing file; removing it first keeps a file
        // from an earlier row from counting.
        const QStringList candidates{"music/Artist/Album",
                                     "drive/Collection/Album",
                                     "outside/Album",
                                     "music-evil/Album",
                                     "music",
                                     "music/Artist",
                                     "drive/Collection",
                                     "home/.config/autostart"};
        for (const QString &folder : candidates)
            QFile::remove(path(folder) + '/' + kFile);

        // handle's result is true exactly for the rows that name a folder to write.
        QCOMPARE(QCoro::waitFor(UrlIntake::handle(url)), !written.isEmpty());
        if (written.isEmpty()) {
            // A refused link leaves exactly one diagnostic line, the one saying it was ignored.
            QCOMPARE(log.size(), 1);
            QVERIFY2(log.first().startsWith("[URL] Ignored"), qPrintable(log.first()));
            // Nothing is on its way either: a link handled after it has been written by the time it is looked
            // at.
            const QString marker = path(QStringLiteral("drive/Collection/Album")) + '/' + kFile;
            QVERIFY(QCoro::waitFor(UrlIntake::handle(identify(path("drive/Collection/Album")))));
            QTRY_VERIFY(QFile::exists(marker));
            // Removing the marker keeps the final loop valid, since drive/Collection/Album is
            // itself a candidate.
            QVERIFY(QFile::remove(marker));
        } else {
            // The file may appear after handle has given its result, so this polls.
            QTRY_VERIFY(QFile::exists(path(written) + '/' + kFile));
            QCOMPARE(PressingCertification::read(path(written))->discogsId, 1234567);
        }
        // Apart from the expected folder, no candidate holds a file; for refused rows that covers
        // all of them.
        for (const QString &folder : candidates) {
            if (folder != written)
                QVERIFY2(!QFile::exists(path(folder) + '/' + kFile), qPrintable(folder));
        }
    }

    void aSecondLaunchHandsItsLinkToTheRunningOne()
    {
        // Default-constructed, its socket lies under XDG_RUNTIME_DIR, which the second program
        // inherits.
        UrlIntake running;
        // With only the program name there is no link to handle, and this instance becomes the
        // primary one.
        QCOMPARE(running.start({"quenlark"}), UrlIntake::Launch::Primary);
        QSignalSpy activated(&running, &UrlIntake::activationRequested);
        const QString album = path("music/Artist/Other Album");
        QFile::remove(album + '/' + kFile);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The second program needs no display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(QUENLARK_PROGRAM), {identify(album)});
        // The second process waits for the running one's answer, so this process must keep serving.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, test::kProcessWait);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The forwarded launch asks the running instance to come forward exactly once.
        QCOMPARE(activated.size(), 1);
        QTRY_VERIFY(QFile::exists(album + '/' + kFile));
        // The catalogue number comes from the Discogs reply served in initTestCase.
        QCOMPARE(PressingCertification::read(album)->catalogNumber, QStringLiteral("PLR 042"));
    }

    void theFirstLaunchTakesItsOwnLink()
    {
        const QString album = path("music/Artist/Album");
        QFile::remove(album + '/' + kFile);
        // An own socket path, so this instance is primary regardless of the default socket.
        UrlIntake first(runtime.filePath("first.socket"));
        // The link is picked out from among the other arguments, even after an option.
        QCOMPARE(first.start({"quenlark", "--some-option", identify(album)}), UrlIntake::Launch::Primary);
        QTRY_VERIFY(QFile::exists(album + '/' + kFile));
    }

    void aSocketLeftByAnEndedProcessIsTakenOver()
    {
        const QString socket = runtime.filePath("stale.socket");
        // start must take over a path that already exists with no listener.
        makeStaleSocket(socket);
        SingleInstance first(socket);
        QCOMPARE(first.start({}), SingleInstance::Role::Primary);

        QSignalSpy received(&first, &SingleInstance::messageReceived);
        // The second process blocks while it waits for the answer: run it beside this event loop.
        std::optional<SingleInstance::Role> role;
        // The second instance blocks in start until answered; on a thread it leaves this event
        // loop free to let the first answer.
        QThread *thread = QThread::create([&] {
            // Both arguments arrive unchanged, the one with a space included.
            role = SingleInstance(socket).start({"quenlark://x", "two words"});
        });
        thread->start();
        // Polling spins the event loop, which is where the first instance reads and answers.
        QTRY_VERIFY(thread->isFinished());
        delete thread;
        QCOMPARE(role, SingleInstance::Role::Forwarded);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toStringList(), (QStringList{"quenlark://x", "two words"}));
    }

    // A running instance that is too busy to answer is still running: the launch ends rather than run as a
    // second program beside it (both would poll MPD and count every play).
    void aListenerThatDoesNotAnswerKeepsItsSocketAndTheLaunchEnds()
    {
        const QString socket = runtime.filePath("hung.socket");
        QLocalServer hung; // takes connections but never reads them
        QVERIFY(hung.listen(socket));
        std::optional<SingleInstance::Role> role;
        QThread *thread = QThread::create([&] { role = SingleInstance(socket).start({"quenlark://x"}); });
        thread->start();
        // wait blocks without an event loop, which is fine here since hung never reads; twelve
        // message time limits bound the launch.
        QVERIFY(thread->wait(SingleInstance::kMessageTimeLimitMs * 12));
        delete thread;
        // A listener that takes the connection but never answers leads to Refused rather than
        // Primary.
        QCOMPARE(role, SingleInstance::Role::Refused);
        // The refused launch neither stops the listener nor removes its socket file.
        QVERIFY(hung.isListening());
        QVERIFY(QFileInfo(socket).exists());
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith("[Instance] Quenlark already runs"), qPrintable(log.first()));
    }

    // The program itself, launched beside a running instance with a link just within the bound and one
    // beyond it: the first is handed over, the second refused with its reason; neither launch stays.
    void aSecondLaunchWithALongLinkEnds_data()
    {
        QTest::addColumn<qsizetype>("linkLength");
        QTest::addColumn<bool>("handedOver");
        // The message holds a greeting line, the link and its line feed, and the closing empty line.
        const qsizetype room =
            SingleInstance::kMaxMessage - qsizetype(sizeof("quenlark-forward 1\n") - 1) - 2;
        QTest::newRow("just within the bound") << room << true;
        QTest::newRow("one byte beyond") << room + 1 << false;
    }
    void aSecondLaunchWithALongLinkEnds()
    {
        QFETCH(qsizetype, linkLength);
        QFETCH(bool, handedOver);
        UrlIntake running;
        QCOMPARE(running.start({"quenlark"}), UrlIntake::Launch::Primary);
        QSignalSpy activated(&running, &UrlIntake::activationRequested);
        const QString link = "quenlark://identify?album=" + QString(linkLength - 26, QLatin1Char('a'));
        QCOMPARE(link.size(), linkLength);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(environment);
        // Merged, so the refusal reason is read whichever channel it is written to.
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(QUENLARK_PROGRAM), {link});
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, test::kProcessWait);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        const QString output = QString::fromUtf8(second.readAll());
        if (handedOver) {
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(activated.size(), 1);
        } else {
            // Refused with exit code 1 and the bound named in the output; the running instance
            // never hears of it.
            QCOMPARE(second.exitCode(), 1);
            QVERIFY2(output.contains("longer than the 64 KiB"), qPrintable(output));
            QCOMPARE(activated.size(), 0);
        }
    }
};

QUENLARK_TEST_MAIN(UrlIntakeTest)
#include "tst_urlintake.moc"
