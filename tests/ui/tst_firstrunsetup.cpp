#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/MusicSources.h"
#include "core/PortNumber.h"
#include "core/ProgramFinder.h"
#include "platform/MpdService.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/setup/FolderChooser.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>

#include <memory>
#include <tuple>

using test::click;
using test::part;
using test::shown;
using test::textOf;
using test::typeInto;

namespace {

// All three default to present, so `installTools(m_dir, {})` in `init` installs every program.
struct Tools {
    bool mpd = true;
    bool ffmpeg = true;
    bool ffprobe = true;
};

// Makes the programs of `tools` the only ones the look-up finds. The stand-in mpd fails at once, so a
// generation's start of MPD ends quickly.
void installTools(const QTemporaryDir &dir, const Tools &tools)
{
    const QString folder = dir.filePath(QStringLiteral("bin"));
    // The folder is wiped on each call, so a program left out is absent even if an earlier test
    // installed it.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // QVERIFY inside this lambda returns only from the lambda. The failure is still recorded for
    // the running test.
    const auto add = [&](const char *name, bool present) {
        if (!present)
            return;
        QFile file(folder + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script prints an error line to stderr and exits with status 1. The start-MPD test
        // later looks for that text on the page.
        file.write("#!/bin/sh\necho \"exception: Failed to resolve 'stand-in'\" >&2\nexit 1\n");
        file.close();
        // The owner gets read, write and execute rights, so the file can be run as a program.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    add("mpd", tools.mpd);
    add("ffmpeg", tools.ffmpeg);
    add("ffprobe", tools.ffprobe);
    // The only search folder given is `folder`. refreshToolPaths makes the finder look again, so
    // tests see the programs just installed.
    ProgramFinder::setToolSearch({dir.filePath(QStringLiteral("no-which")), {folder}});
    ProgramFinder::refreshToolPaths();
}

// The names of the source rows, top to bottom.
QStringList sourceRows(const QWidget *view)
{
    // The row names come from the widgets whose names start with "source-".
    return test::rowNames(view, QStringLiteral("source-"));
}

void link(const QString &target, const QString &path)
{
    // On failure, the path is given as the message.
    QVERIFY2(QFile::link(target, path), qPrintable(path));
}

} // namespace

class FirstRunSetupTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts calls of the page's completion callback. `init` resets it to 0.
    int m_completions = 0;

    std::unique_ptr<FirstRunSetupView> makeView()
    {
        auto view = std::make_unique<FirstRunSetupView>([this] { ++m_completions; });
        // The page is shown at once, so checks of whether a part is shown see it on screen.
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase() { MpdService::pinDirectWay(true); }

    void init()
    {
        // Every test starts from the same settings: localhost:6600, no password, a music path
        // inside the temporary directory, and setup not yet completed.
        m_completions = 0;
        installTools(m_dir, {});
        AppSettings *settings = AppSettings::shared();
        settings->setMpdHost(QStringLiteral("localhost"));
        settings->setMpdPort(6600);
        settings->setMpdPassword({});
        settings->setMusicLibraryPath(m_dir.filePath(QStringLiteral("music")));
        settings->setHasCompletedSetup(false);
        // An empty replacement clears any folder chooser a test set earlier.
        FolderChooser::setReplacement({});
    }

    void cleanup()
    {
        // Tests that generate or install a file leave it and its ".bak" behind, so both are
        // removed.
        QFile::remove(MPDConfFile::installedMPDConfPath());
        QFile::remove(MPDConfFile::installedMPDConfPath() + QStringLiteral(".bak"));
        QDir(m_dir.filePath(QStringLiteral("music"))).removeRecursively();
        // The home Music folder is removed too.
        QDir(QDir::homePath() + QStringLiteral("/Music")).removeRecursively();
    }

    void pageHasItsSizeAndTitle()
    {
        const auto view = makeView();
        QCOMPARE(view->size(), QSize(560, 560));
        QCOMPARE(textOf(view.get(), QStringLiteral("setupTitle")), QStringLiteral("Configure Quenlark"));
    }

    void installHintNamesDebianPackages_data()
    {
        QTest::addColumn<bool>("mpd");
        QTest::addColumn<bool>("ffmpeg");
        QTest::addColumn<bool>("ffprobe");
        QTest::addColumn<QString>("command"); // empty: no hint
        // ffprobe is named by the ffmpeg package, so with all three missing the command lists mpd
        // and ffmpeg once each.
        QTest::newRow("all missing") << false << false << false << "sudo apt install mpd ffmpeg";
        QTest::newRow("only ffprobe missing") << true << true << false << "sudo apt install ffmpeg";
        QTest::newRow("only mpd missing") << false << true << true << "sudo apt install mpd";
        // An empty command means the hint must stay hidden.
        QTest::newRow("nothing missing") << true << true << true << "";
    }
    // The hint is shown exactly when the command is non-empty. Its text is checked only then.
    void installHintNamesDebianPackages()
    {
        QFETCH(bool, mpd);
        QFETCH(bool, ffmpeg);
        QFETCH(bool, ffprobe);
        QFETCH(QString, command);
        installTools(m_dir, {mpd, ffmpeg, ffprobe});
        const auto view = makeView();
        QCOMPARE(shown(view.get(), QStringLiteral("installHint")), !command.isEmpty());
        if (!command.isEmpty())
            QCOMPARE(textOf(view.get(), QStringLiteral("installCommand")), command);
    }

    void missingProgramsBlockOnlyWhatNeedsThem_data()
    {
        QTest::addColumn<bool>("mpd");
        QTest::addColumn<bool>("ffprobe");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("confSection");
        // This one column covers three parts: the sources section, the test button and the start
        // button.
        QTest::addColumn<bool>("actions"); // sources, "Test connection" and "Start"
        QTest::addColumn<bool>("analysisWarning");
        QTest::newRow("all found") << true << true << "localhost" << true << true << false;
        // Without ffprobe everything stays usable, and only the analysis warning appears.
        QTest::newRow("ffprobe missing") << true << false << "localhost" << true << true << true;
        // With mpd missing and MPD set to this machine, the MPD file section and all actions are
        // hidden.
        QTest::newRow("mpd missing, MPD here") << false << true << "127.0.0.1" << false << false << false;
        QTest::newRow("mpd missing, MPD elsewhere")
            << false << true << "music.example" << false << true << false;
    }
    void missingProgramsBlockOnlyWhatNeedsThem()
    {
        QFETCH(bool, mpd);
        QFETCH(bool, ffprobe);
        QFETCH(QString, host);
        QFETCH(bool, confSection);
        QFETCH(bool, actions);
        QFETCH(bool, analysisWarning);
        installTools(m_dir, {mpd, true, ffprobe});
        const auto view = makeView();
        typeInto(view.get(), QStringLiteral("hostField"), host);
        QVERIFY(shown(view.get(), QStringLiteral("connectionSection")));
        QCOMPARE(shown(view.get(), QStringLiteral("mpdConfSection")), confSection);
        QCOMPARE(shown(view.get(), QStringLiteral("sourcesSection")), actions);
        QCOMPARE(shown(view.get(), QStringLiteral("testConnectionButton")), actions);
        QCOMPARE(shown(view.get(), QStringLiteral("startButton")), actions);
        QCOMPARE(shown(view.get(), QStringLiteral("analysisWarning")), analysisWarning);
        // The note about mpd shows exactly when mpd is missing.
        QCOMPARE(shown(view.get(), QStringLiteral("mpdMissingNote")), !mpd);
    }

    void verifyAgainSeesANewlyInstalledProgram()
    {
        installTools(m_dir, {true, true, false});
        const auto view = makeView();
        QVERIFY(shown(view.get(), QStringLiteral("installHint")));
        const QString ffprobe = m_dir.filePath(QStringLiteral("bin/ffprobe"));
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("bin/mpd")), ffprobe));

        // The check after the click ends with `dependenciesChecked`, so the test waits for that
        // signal.
        QSignalSpy checked(view.get(), &FirstRunSetupView::dependenciesChecked);
        click(view.get(), QStringLiteral("verifyAgainButton"));
        QVERIFY(checked.wait(test::kProcessWait));
        QVERIFY(!shown(view.get(), QStringLiteral("installHint")));
        // The finder now reports the new file as ffprobe.
        QCOMPARE(ProgramFinder::ffprobePath(), std::optional<QString>(ffprobe));
    }

    void sourcesListEveryLinkAndFolder()
    {
        const QString music = m_dir.filePath(QStringLiteral("music"));
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(music + QStringLiteral("/beta"));
        QDir().mkpath(elsewhere);
        QFile plain(music + QStringLiteral("/notes.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A relative link to a folder, a broken link, and a link to a plain file are all listed.
        // The plain file itself is not.
        link(QStringLiteral("../elsewhere"), music + QStringLiteral("/Alpha"));
        link(QStringLiteral("/nonexistent/gone"), music + QStringLiteral("/Gone"));
        link(music + QStringLiteral("/notes.txt"), music + QStringLiteral("/alpha2"));

        // Each entry holds two names and the link's target as written, a relative target included.
        // A real folder carries its own path.
        const QList<MusicSource> expected{
            {QStringLiteral("Alpha"), QStringLiteral("Alpha"), QStringLiteral("../elsewhere")},
            {QStringLiteral("Gone"), QStringLiteral("Gone"), QStringLiteral("/nonexistent/gone")},
            {QStringLiteral("alpha2"), QStringLiteral("alpha2"), music + QStringLiteral("/notes.txt")},
            {QStringLiteral("beta"), QStringLiteral("beta"), music + QStringLiteral("/beta")}};
        // The order is by byte value, capitals first: "Gone" comes before "alpha2".
        QCOMPARE(MusicSources::listMusicFolder(music), expected);

        const auto view = makeView();
        // The page shows the same sources, in the same order, for the typed path.
        typeInto(view.get(), QStringLiteral("musicPathField"), music);
        QCOMPARE(sourceRows(view.get()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gone"),
                                                      QStringLiteral("alpha2"), QStringLiteral("beta")}));
        QVERIFY(!shown(view.get(), QStringLiteral("noSourcesLabel")));

        // Typed one character at a time, the listing follows; a folder that does not exist lists nothing.
        typeInto(view.get(), QStringLiteral("musicPathField"), music + QStringLiteral("/none"));
        QVERIFY(sourceRows(view.get()).isEmpty());
        QVERIFY(shown(view.get(), QStringLiteral("noSourcesLabel")));
    }

    void musicPathMustBeAbsolute_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("usable");
        QTest::newRow("absolute") << m_dir.filePath(QStringLiteral("music")) << true;
        // A path starting with "~" counts as usable.
        QTest::newRow("home relative") << "~/Music" << true;
        QTest::newRow("relative") << "Music" << false;
        // Empty and relative paths show the error and disable the three buttons.
        QTest::newRow("empty") << "" << false;
    }
    void musicPathMustBeAbsolute()
    {
        QFETCH(QString, path);
        QFETCH(bool, usable);
        const auto view = makeView();
        typeInto(view.get(), QStringLiteral("musicPathField"), path);
        QCOMPARE(shown(view.get(), QStringLiteral("pathErrorLabel")), !usable);
        QCOMPARE(part<QAbstractButton>(view.get(), QStringLiteral("generateButton"))->isEnabled(), usable);
        QCOMPARE(part<QAbstractButton>(view.get(), QStringLiteral("addSourceButton"))->isEnabled(), usable);
        QCOMPARE(part<QAbstractButton>(view.get(), QStringLiteral("startButton"))->isEnabled(), usable);
    }

    void portRuleHoldsForGenerateTestAndStart_data()
    {
        QTest::addColumn<QString>("portText");
        // 0 stands for "refused" here; no valid port is 0.
        QTest::addColumn<int>("port"); // 0: refused
        QTest::newRow("empty") << "" << 0;
        // 70000 is above 65535, the largest port.
        QTest::newRow("too large") << "70000" << 0;
        QTest::newRow("zero") << "0" << 0;
        // A leading plus sign is accepted and dropped.
        QTest::newRow("signed") << "+6601" << 6601;
        QTest::newRow("not a number") << "abc" << 0;
    }
    void portRuleHoldsForGenerateTestAndStart()
    {
        QFETCH(QString, portText);
        QFETCH(int, port);
        const auto view = makeView();
        typeInto(view.get(), QStringLiteral("portField"), portText);
        // The port error label shows only for a refused port.
        QCOMPARE(shown(view.get(), QStringLiteral("portErrorLabel")), port == 0);

        // Generate
        QSignalSpy startFinished(view.get(), &FirstRunSetupView::mpdStartFinished);
        click(view.get(), QStringLiteral("generateButton"));
        // A refused port writes no file, and the page shows the port rule message.
        const std::optional<MPDConf> written = MPDConfFile::parseMPDConf(MPDConfFile::installedMPDConfPath());
        if (port == 0) {
            QVERIFY(!written);
            QCOMPARE(textOf(view.get(), QStringLiteral("confErrorLabel")), PortNumber::rangeMessage());
        } else {
            QVERIFY(written);
            QCOMPARE(written->port, std::optional<qint64>(port));
            QVERIFY(startFinished.wait(test::kProcessWait));
        }

        // Test
        if (port == 0) {
            // A refused port makes the test connection show the port rule message.
            click(view.get(), QStringLiteral("testConnectionButton"));
            QCOMPARE(textOf(view.get(), QStringLiteral("testOutcomeLabel")), PortNumber::rangeMessage());
        }

        // Start
        QAbstractButton *start = part<QAbstractButton>(view.get(), QStringLiteral("startButton"));
        // Start is enabled only for a valid port. With one, it stores the port and completes setup
        // once.
        QCOMPARE(start->isEnabled(), port != 0);
        if (port != 0) {
            start->click();
            QCOMPARE(AppSettings::shared()->mpdPort(), qint64(port));
            QCOMPARE(m_completions, 1);
        }
    }

    void footerShowsTheWholePortRule()
    {
        // A file of the user's and no sources: the footer also holds "No music sources added".
        QVERIFY(MPDConfFile::installMPDConf(m_dir.filePath(QStringLiteral("music")),
                                            QStringLiteral("localhost"), 6600));
        const auto view = makeView();
        QVERIFY(shown(view.get(), QStringLiteral("noSourcesNote")));
        typeInto(view.get(), QStringLiteral("portField"), QStringLiteral("abc"));
        click(view.get(), QStringLiteral("testConnectionButton"));
        const QLabel *outcome = part<QLabel>(view.get(), QStringLiteral("testOutcomeLabel"));
        QCOMPARE(outcome->text(), PortNumber::rangeMessage());
        // Laid out, the label has room for all of its text.
        QTRY_VERIFY(outcome->isVisible());
        // The label must be at least as tall as its height for its width, and at least as wide as
        // its minimum hint, so no text is cut off.
        QTRY_VERIFY2(outcome->height() >= outcome->heightForWidth(outcome->width()) &&
                         outcome->width() >= outcome->minimumSizeHint().width(),
                     qPrintable(QStringLiteral("%1 x %2").arg(outcome->width()).arg(outcome->height())));
        const QFontMetrics metrics(outcome->font());
        // The text either wraps or fits on one line at the label's width.
        QVERIFY(outcome->wordWrap() || outcome->width() >= metrics.horizontalAdvance(outcome->text()));
        // The screenshot is saved, and its saving must succeed.
        QVERIFY(test::saveScreenshot(view->grab().toImage(), QStringLiteral("setup-footer-port-rule.png")));
    }

    void hostAndPortFieldsHaveVisibleLabels()
    {
        const auto view = makeView();
        // The host and port labels are each checked for visibility, text, and buddy field.
        for (const auto &[label, field, text] :
             {std::tuple{"hostLabel", "hostField", "Host"}, std::tuple{"portLabel", "portField", "Port"}}) {
            QVERIFY(shown(view.get(), QLatin1String(label)));
            QCOMPARE(textOf(view.get(), QLatin1String(label)), QLatin1String(text));
            // Each label's buddy must be its field, so the label's shortcut gives focus to that
            // field.
            QCOMPARE(part<QLabel>(view.get(), QLatin1String(label))->buddy(),
                     part(view.get(), QLatin1String(field)));
        }
    }

    void detectedFileMovesTheMusicFolderToTheConnection()
    {
        const QString music = m_dir.filePath(QStringLiteral("music"));
        // An installed file of the user's own makes the page treat MPD as set up already.
        QVERIFY(MPDConfFile::installMPDConf(music, QStringLiteral("localhost"), 6600).ok());
        const auto view = makeView();
        QVERIFY(shown(view.get(), QStringLiteral("confDetectedRow")));
        QWidget *connection = part(view.get(), QStringLiteral("connectionSection"));
        // With a detected file, the music path field moves into the connection section.
        QVERIFY(connection->isAncestorOf(part(view.get(), QStringLiteral("musicPathField"))));
        // No sources yet: the footer says so.
        QVERIFY(shown(view.get(), QStringLiteral("noSourcesNote")));
        // The field is filled with the music folder from the detected file.
        QCOMPARE(part<QLineEdit>(view.get(), QStringLiteral("musicPathField"))->text(), music);
    }

    void failedTestAgainstTheUsersOwnMpdOffersToStartIt()
    {
        // Listening on port 0 gets a free port from the system. Closing the server at once leaves
        // nothing answering on it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        QVERIFY(MPDConfFile::installMPDConf(m_dir.filePath(QStringLiteral("music")),
                                            QStringLiteral("127.0.0.1"), port)
                    .ok());
        const auto view = makeView();
        // The start button shows only after a failed test.
        QVERIFY(!shown(view.get(), QStringLiteral("startMpdButton")));

        QSignalSpy tested(view.get(), &FirstRunSetupView::testFinished);
        click(view.get(), QStringLiteral("testConnectionButton"));
        QVERIFY(tested.wait(test::kProcessWait));
        // Nothing listens on the port, so the test fails with "Could not connect", and the page
        // offers to start MPD.
        QCOMPARE(textOf(view.get(), QStringLiteral("testOutcomeLabel")), QStringLiteral("Could not connect"));
        QVERIFY(shown(view.get(), QStringLiteral("startMpdButton")));

        // The stand-in mpd refuses to start; the page says why.
        QSignalSpy started(view.get(), &FirstRunSetupView::mpdStartFinished);
        click(view.get(), QStringLiteral("startMpdButton"));
        QVERIFY(started.wait(test::kProcessWait));
        const QString refusal = textOf(view.get(), QStringLiteral("mpdStartLabel"));
        QVERIFY2(refusal.startsWith(QStringLiteral("MPD did not start: ")), qPrintable(refusal));
        // In MPD's own words, and the file can be written again, the old one kept.
        QVERIFY2(refusal.contains(QStringLiteral("Failed to resolve 'stand-in'")), qPrintable(refusal));
        QVERIFY(shown(view.get(), QStringLiteral("generateButton")));
        // Generating again over the existing file keeps the old one as ".bak", and the backup
        // label names it.
        click(view.get(), QStringLiteral("generateButton"));
        QVERIFY(started.wait(test::kProcessWait));
        QVERIFY(QFile::exists(MPDConfFile::installedMPDConfPath() + QStringLiteral(".bak")));
        QVERIFY2(textOf(view.get(), QStringLiteral("backupLabel")).contains(QStringLiteral(".bak")),
                 qPrintable(textOf(view.get(), QStringLiteral("backupLabel"))));

        // Another machine's MPD is not this machine's to start.
        typeInto(view.get(), QStringLiteral("hostField"), QStringLiteral("music.example"));
        QVERIFY(!shown(view.get(), QStringLiteral("startMpdButton")));
    }

    void systemWideFileStillOffersTheUsersOwn()
    {
        // Debian's package installs one for the system instance.
        test::writeSystemMpdConf("music_directory \"/var/lib/mpd/music\"\nport \"6600\"\n");
        // The guard removes the system file even when a check fails and the test returns early.
        const auto removeSystem = qScopeGuard([] { QFile::remove(test::systemMpdConf()); });
        const auto view = makeView();
        QVERIFY(shown(view.get(), QStringLiteral("systemConfRow")));
        QVERIFY(!shown(view.get(), QStringLiteral("confDetectedRow")));
        QVERIFY(shown(view.get(), QStringLiteral("generateButton")));
        // Unlike the user's own file, the system file does not bring the no-sources note.
        QVERIFY(!shown(view.get(), QStringLiteral("noSourcesNote")));
        QWidget *confSection = part(view.get(), QStringLiteral("mpdConfSection"));
        // The music path field stays in the MPD file section and is filled with the standard Music
        // location.
        QVERIFY(confSection->isAncestorOf(part(view.get(), QStringLiteral("musicPathField"))));
        QCOMPARE(part<QLineEdit>(view.get(), QStringLiteral("musicPathField"))->text(),
                 QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    }

    void failedSourceAdditionShowsUnderAddSource()
    {
        const QString folder = m_dir.filePath(QStringLiteral("Records"));
        QDir().mkpath(folder);
        // The chooser gives the folder only for the expected prompt and message. Anything else
        // gets nullopt, as if the dialog were cancelled.
        FolderChooser::setReplacement([folder](QWidget *, const QString &prompt, const QString &message) {
            return prompt == QLatin1String("Add source") &&
                           message == QLatin1String("Select a folder with music")
                       ? std::optional<QString>(folder)
                       : std::nullopt;
        });
        const auto view = makeView();
        typeInto(view.get(), QStringLiteral("musicPathField"), m_dir.filePath(QStringLiteral("music")));
        click(view.get(), QStringLiteral("addSourceButton"));
        // The first addition lists the folder by its name, without an error.
        QCOMPARE(sourceRows(view.get()), QStringList{QStringLiteral("Records")});
        QVERIFY(!shown(view.get(), QStringLiteral("sourceErrorLabel")));
        // Adding the same folder again fails, and the error below Add source names it.
        click(view.get(), QStringLiteral("addSourceButton"));
        QVERIFY(shown(view.get(), QStringLiteral("sourceErrorLabel")));
        QVERIFY2(textOf(view.get(), QStringLiteral("sourceErrorLabel")).contains(QStringLiteral("Records")),
                 qPrintable(textOf(view.get(), QStringLiteral("sourceErrorLabel"))));
    }

    void startStoresAndAsksForAnUpdateOnlyWithSources_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::newRow("no sources") << false;
        QTest::newRow("a source") << true;
    }
    void startStoresAndAsksForAnUpdateOnlyWithSources()
    {
        QFETCH(bool, withSource);
        // The fake MPD records every line it receives, so the test can see what Start sent.
        test::FakeMpd fake;
        if (withSource)
            QDir().mkpath(m_dir.filePath(QStringLiteral("music/Records")));
        const auto view = makeView();
        typeInto(view.get(), QStringLiteral("hostField"), fake.host());
        typeInto(view.get(), QStringLiteral("portField"), QString::number(fake.port()));
        // "~/Music" is typed first. With a source, the path is then replaced by the temporary
        // music folder that holds "Records".
        typeInto(view.get(), QStringLiteral("musicPathField"), QStringLiteral("~/Music"));
        if (withSource)
            typeInto(view.get(), QStringLiteral("musicPathField"), m_dir.filePath(QStringLiteral("music")));
        click(view.get(), QStringLiteral("startButton"));
        // Start completes setup once and stores the host, the port and the music path.
        QCOMPARE(m_completions, 1);
        AppSettings *settings = AppSettings::shared();
        QVERIFY(settings->hasCompletedSetup());
        QCOMPARE(settings->mpdHost(), fake.host());
        QCOMPARE(settings->mpdPort(), qint64(fake.port()));
        if (withSource) {
            QCOMPARE(settings->musicLibraryPath(), m_dir.filePath(QStringLiteral("music")));
            // With a source, Start asks the server for an update.
            QTRY_COMPARE(fake.allLines(), QStringList{QStringLiteral("update")});
        } else {
            // Without sources, the stored path has "~" expanded to the home folder, and no update
            // is sent.
            QCOMPARE(settings->musicLibraryPath(), QDir::homePath() + QStringLiteral("/Music"));
            // A test connection afterwards is the first line the server sees.
            click(view.get(), QStringLiteral("testConnectionButton"));
            // The test connection's "status" is the first line the fake gets, so Start sent
            // nothing.
            QTRY_VERIFY(!fake.allLines().isEmpty());
            QCOMPARE(fake.allLines(), QStringList{QStringLiteral("status")});
        }
    }
};

QUENLARK_TEST_MAIN(FirstRunSetupTest)
#include "tst_firstrunsetup.moc"
