/*
 * Drives the settings window and its General, Sources and Appearance tabs against one real MPD
 * started in initTestCase, plus fake servers made inside single tests. Each test checks what
 * reaches AppSettings, what the widgets show and what changes on disk under the music folder.
 * init() runs before every test: it points the shared settings back at the real MPD, clears the
 * stored password, resets the library path to m_music and drops any folder-chooser replacement, so
 * tests that change those need not undo them. Tests that swap the secret store put the platform
 * store back with a scope guard. Widgets are found by object name, so renaming an objectName
 * breaks the tests that look it up.
 */
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/MPDConfSyntax.h"
#include "core/MPDConnectionTest.h"
#include "core/MpdHost.h"
#include "core/PortNumber.h"
#include "core/SecretStore.h"
#include "platform/CredentialStore.h"
#include "platform/Symbols.h"
#include "support/FakeMpd.h"
#include "support/LayoutChecks.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/kit/AppTheme.h"
#include "ui/kit/ThemeManager.h"
#include "ui/settings/AppearanceTab.h"
#include "ui/settings/ColorSwatch.h"
#include "ui/settings/GeneralTab.h"
#include "ui/settings/MusicSourcesTab.h"
#include "ui/settings/SettingsView.h"
#include "ui/setup/FolderChooser.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>

// ctest-timeout: 180

using test::click;
using test::part;
using test::shown;
using test::textOf;
using test::typeInto;

namespace {

// A field of MPD's "stats" reply, or -1.
qint64 statsField(const test::RealMpd &mpd, const QString &key)
{
    // The prefix carries the ": " MPD puts after each key, so a longer key that merely begins with
    // the same letters does not match. Example: with key "db_update" the prefix is 11 characters,
    // and the line "db_update: 42" gives mid(11) = "42", read as 42.
    const QString prefix = key + QStringLiteral(": ");
    // The first matching line wins. A value that does not parse yields 0 from toLongLong, not -1.
    for (const QString &line : mpd.command(QStringLiteral("stats"))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toLongLong();
    }
    // -1 also covers an empty reply. It lies below any stamp or count MPD reports, so a "> before"
    // comparison passes only once the field is really present.
    return -1;
}

// A port on 127.0.0.1 on which nothing listens.
quint16 closedPort()
{
    // The server lives only long enough to learn a free port number.
    QTcpServer server;
    // listen() without a port lets the system pick any free one on the loopback address.
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    // Closing releases the port before it is returned, so a connection to it is refused. The tests
    // expect that refusal to read "Could not connect" and to arrive quickly.
    server.close();
    return port;
}

// Replaces the field's whole text in one edit, as a paste does.
void pasteInto(const QWidget *view, const QString &name, const QString &text)
{
    // part returns null when no child has that name. The QVERIFY2 then fails with the name and
    // leaves this void helper early.
    QLineEdit *field = part<QLineEdit>(view, name);
    QVERIFY2(field, qPrintable(name));
    // Selecting all and inserting once gives the field a single change that carries the whole new
    // text, rather than one change per character as typing gives.
    field->selectAll();
    field->insert(text);
}

// How the user ends an edit of a field.
enum class Finish { Enter, Leave, Close };

// Ends the edit of `field` (which has the focus) in `view` the way `finish` says.
void finishEditing(QWidget *view, QLineEdit *field, Finish finish)
{
    // Each branch must take the edit away from `field`. The callers then check what was stored
    // after that one event.
    switch (finish) {
    case Finish::Enter:
        // Return in a QLineEdit ends the edit while the focus stays in the field.
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case Finish::Leave:
        // Focus moves to hostField. This only ends the edit when `field` is some other field;
        // every caller passes portField or a credential field.
        part<QLineEdit>(view, QStringLiteral("hostField"))->setFocus();
        // Checks that focus really left. If the window were not active, the focus change would not
        // happen and the test would prove nothing.
        QVERIFY(!field->hasFocus());
        break;
    case Finish::Close:
        // Closing the whole view ends the edit without any key or focus change; the test rows
        // expect the value to be stored this way too.
        view->close();
        break;
    }
}

// Counts the writes made through it to another store.
class CountingStore : public SecretStore {
public:
    // Holds the inner store by reference, so the wrapped store must outlive this object; the test
    // wraps the process-wide platform store.
    explicit CountingStore(SecretStore &inner) : m_inner(inner) {}
    int writes() const { return m_writes; }
    void resetWrites() { m_writes = 0; }
    // Reads pass straight through and are not counted; only writes reach the keyring and could
    // prompt the user.
    Entry read(const QString &key) override { return m_inner.read(key); }
    QString write(const QString &key, const QString &value) override
    {
        // The count goes up before forwarding, so a write the inner store fails still counts.
        ++m_writes;
        return m_inner.write(key, value);
    }
    void writeLater(const QString &key, const QString &value,
                    std::function<void(const QString &)> done) override
    {
        // Counted when the write is asked for, not when `done` later reports the outcome, so
        // writes() is exact right after the edit ends.
        ++m_writes;
        m_inner.writeLater(key, value, std::move(done));
    }

private:
    SecretStore &m_inner;
    // std::atomic lets the count be bumped and read from different threads without a data race.
    std::atomic<int> m_writes{0};
};

// A secret service that is there but refuses every write.
class RefusingStore : public SecretStore {
public:
    // Every key reads as Missing with empty texts, so nothing stored is ever found.
    Entry read(const QString &) override { return {Status::Missing, {}, {}}; }
    // Every synchronous write answers "refused". The run-only test expects this to bring up the
    // "for this run only" notes.
    QString write(const QString &, const QString &) override { return QStringLiteral("refused"); }
    void writeLater(const QString &, const QString &, std::function<void(const QString &)> done) override
    {
        // `done` may be an empty std::function, and calling an empty one throws, so it is checked
        // first.
        if (done)
            done(QStringLiteral("refused"));
    }
};

// Makes the folder chooser give `folder` (none: the user cancels).
void chooserGives(std::optional<QString> folder)
{
    // The lambda captures `folder` by value, so it keeps its own copy after this returns. init()
    // sets an empty replacement before each test, which brings the real dialog back.
    FolderChooser::setReplacement([folder](QWidget *, const QString &, const QString &) { return folder; });
}

} // namespace

// Registers Finish with Qt's meta-type system so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(Finish)

class SettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RealMpd> m_mpd;
    // Home-relative folder used both as MPD's music directory and as the library path init()
    // stores before each test. Tests that add entries under it remove them again.
    QString m_music;

    // Shown at once because the tab does its mpd.conf detection when it appears. The unique_ptr
    // deletes the tab at the end of each test or data row, so no outcome carries over.
    std::unique_ptr<GeneralTab> makeGeneral()
    {
        auto tab = std::make_unique<GeneralTab>();
        tab->show();
        return tab;
    }

    // Shown at once for the same reason: sources are listed once the tab is on screen.
    std::unique_ptr<MusicSourcesTab> makeSources()
    {
        auto tab = std::make_unique<MusicSourcesTab>();
        tab->show();
        return tab;
    }

    // Presses "Test connection" and waits for that test to end.
    static void testAndWait(GeneralTab *tab)
    {
        // The spy is made before the click, so a test that ends during the click itself is still
        // counted.
        QSignalSpy finished(tab, &GeneralTab::testFinished);
        click(tab, QStringLiteral("testConnectionButton"));
        // ">= 1" with a bounded retry: the test may end synchronously or through the event loop,
        // and a hanging one fails after kProcessWait.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, test::kProcessWait);
    }

private Q_SLOTS:
    // Runs once before all tests. Every test starts with the platform credential store, and the
    // tests that replace it restore it with a scope guard.
    void initTestCase()
    {
        AppSettings::setSecretStore(&CredentialStore::shared());
        // The folder is created if missing, so MPD can start on an empty library.
        m_music = QDir::homePath() + QStringLiteral("/mpd-music");
        QVERIFY(QDir().mkpath(m_music));
        test::RealMpd::Options options;
        options.musicDirectory = m_music;
        // startMpd fills m_mpd; every test below talks to this one process.
        test::startMpd(m_mpd, options);
    }

    // Runs before every test function and before each data row.
    void init()
    {
        AppSettings *settings = AppSettings::shared();
        // Host and port go back to the real MPD, whatever an earlier test typed into the fields.
        test::useMpd(*m_mpd);
        // Clears the stored password so one entered in an earlier test is not sent to an MPD that
        // needs none.
        settings->setMpdPassword({});
        settings->setMusicLibraryPath(m_music);
        // An empty replacement means the real QFileDialog is used again, which
        // folderChooserOpensInTheFieldsFolderOrHome depends on.
        FolderChooser::setReplacement({});
    }

    // Destroying the RealMpd ends the MPD it started.
    void cleanupTestCase() { m_mpd.reset(); }

    void windowHasFourTabsInAFixedFrame()
    {
        SettingsView view;
        // The window has a fixed frame; the four tabs must fit 560 by 400.
        QCOMPARE(view.size(), QSize(560, 400));
        QStringList labels;
        for (int index = 0; index < view.count(); ++index)
            labels << view.tabText(index);
        QCOMPARE(labels, (QStringList{QStringLiteral("General"), QStringLiteral("Sources"),
                                      QStringLiteral("Audio"), QStringLiteral("Appearance")}));
        // Each tab shows its own drawn symbol, never the placeholder of an unknown name.
        Symbols::setThemeIconsEnabled(false);
        // Listed in the same order as the tab labels above; index i names tab i's symbol.
        const QStringList symbols{QStringLiteral("gearshape"), QStringLiteral("folder.badge.plus"),
                                  QStringLiteral("hifispeaker"), QStringLiteral("paintbrush")};
        // isKnown guards against a name falling back to a placeholder that would compare equal to
        // itself.
        for (int index = 0; index < view.count(); ++index) {
            QVERIFY2(Symbols::isKnown(symbols.at(index)), qPrintable(symbols.at(index)));
            const QImage shown = view.tabIcon(index).pixmap(QSize(24, 24)).toImage();
            const QImage drawn =
                Symbols::image(symbols.at(index), QSize(24, 24), SystemColors::color(SystemColor::Primary));
            // Both images go to Alpha8, so only the drawn shape is compared and tint or palette
            // differences cannot break the match.
            const bool same =
                shown.convertToFormat(QImage::Format_Alpha8) == drawn.convertToFormat(QImage::Format_Alpha8);
            QVERIFY2(same, qPrintable(symbols.at(index)));
        }
        // Turned back on so later tests see the normal icon lookup.
        Symbols::setThemeIconsEnabled(true);
    }

    void remoteHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("remote");
        // The host is matched without regard to case: "LocalHost" counts as this machine.
        QTest::newRow("LocalHost") << "LocalHost" << false;
        // No trimming happens, so " localhost" is not recognised as local and counts as remote.
        QTest::newRow("leading space") << " localhost" << true;
        QTest::newRow("::1") << "::1" << false;
        QTest::newRow("127.0.0.1") << "127.0.0.1" << false;
        // An empty host counts as local, so the remote note stays hidden while the field is blank.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("another machine") << "192.168.1.20" << true;
    }
    void remoteHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, remote);
        // First the pure rule, then the same rule seen through the tab.
        QCOMPARE(MpdHost::isRemote(host), remote);
        // The view follows the typed host: the remote note shows only for another machine.
        const auto tab = makeGeneral();
        typeInto(tab.get(), QStringLiteral("hostField"), host);
        QCOMPARE(shown(tab.get(), QStringLiteral("remoteNote")), remote);
        // Typing alone stores the host as typed, untrimmed; unlike the port, nothing waits for the
        // edit to end.
        QCOMPARE(AppSettings::shared()->mpdHost(), host);
    }

    void libraryCaption_data()
    {
        QTest::addColumn<bool>("remote");
        // An empty string here becomes std::nullopt below, meaning no mpd.conf was found.
        QTest::addColumn<QString>("detected"); // empty: no file found
        QTest::addColumn<QString>("caption");
        const QString hint =
            QStringLiteral("Local path to the same music library that MPD uses on the remote server. "
                           "Mount it via NFS or SMB for cover art, DR analysis and waveforms.");
        // With a remote host the hint wins even when a local mpd.conf was detected, since that
        // file describes this machine's MPD.
        QTest::newRow("remote over detected") << true << "/usr/local/etc/mpd.conf" << hint;
        QTest::newRow("remote, none found") << true << "" << hint;
        QTest::newRow("detected") << false << "/usr/local/etc/mpd.conf"
                                  << "Auto-detected from /usr/local/etc/mpd.conf";
        // Local with nothing found: the caption names the mpd.conf key rather than a path.
        QTest::newRow("default") << false << ""
                                 << "music_directory from mpd.conf";
    }
    void libraryCaption()
    {
        QFETCH(bool, remote);
        QFETCH(QString, detected);
        QFETCH(QString, caption);
        // Turns the table's empty string into "no file", the way the tab passes an absent
        // detection.
        const std::optional<QString> conf =
            detected.isEmpty() ? std::nullopt : std::optional<QString>(detected);
        QCOMPARE(GeneralTab::libraryCaption(remote, conf), caption);
    }

    void detectionRunsAtEveryAppearance()
    {
        auto tab = std::make_unique<GeneralTab>();
        // Before the first show nothing has been detected yet.
        QVERIFY(!tab->mpdConf());
        tab->show();
        QVERIFY(tab->mpdConf());
        // detectedConf reports the same path as the parsed conf, or nullopt when none was found.
        QCOMPARE(tab->detectedConf(), tab->mpdConf()->confPath);

        // A file is placed where the installed MPD conf is looked for, then the tab is hidden and
        // shown again. The new caption proves detection re-runs on each appearance, not only the
        // first.
        const QString conf = MPDConfFile::installedMPDConfPath();
        QVERIFY(QDir().mkpath(QFileInfo(conf).path()));
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A minimal conf naming the test's music folder is enough to be detected.
        file.write("music_directory \"" + m_music.toUtf8() + "\"\n");
        file.close();
        tab->hide();
        tab->show();
        QCOMPARE(tab->detectedConf(), std::optional<QString>(conf));
        QCOMPARE(textOf(tab.get(), QStringLiteral("libraryCaption")),
                 QStringLiteral("Auto-detected from ") + conf);
        // Removed so later tests do not detect it.
        QVERIFY(QFile::remove(conf));
    }

    void portIsStoredOnlyWhenEditingFinishesOnAPort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Finish>("finish");
        QTest::addColumn<qint64>("stored");
        // Each row types a port text, ends the edit one of three ways, and gives the port then
        // expected in settings.
        QTest::newRow("6601, Enter") << "6601" << Finish::Enter << qint64(6601);
        // A leading plus is accepted and stored as 6601.
        QTest::newRow("+6601, leaving the field") << "+6601" << Finish::Leave << qint64(6601);
        QTest::newRow("6601, closing the window") << "6601" << Finish::Close << qint64(6601);
        // 70000 exceeds 65535. While it is typed, its prefix "7000" is a valid port but must not
        // be stored either.
        QTest::newRow("70000") << "70000" << Finish::Enter << qint64(6600);
        // 65536 is the first number past the largest port, so it is refused.
        QTest::newRow("65536") << "65536" << Finish::Leave << qint64(6600);
        QTest::newRow("space inside") << "66 00" << Finish::Enter << qint64(6600);
        QTest::newRow("empty") << "" << Finish::Close << qint64(6600);
        // 0 is refused, like negative numbers and non-digits.
        QTest::newRow("0") << "0" << Finish::Enter << qint64(6600);
        QTest::newRow("-5") << "-5" << Finish::Enter << qint64(6600);
        QTest::newRow("abc") << "abc" << Finish::Leave << qint64(6600);
    }
    void portIsStoredOnlyWhenEditingFinishesOnAPort()
    {
        QFETCH(QString, text);
        QFETCH(Finish, finish);
        QFETCH(qint64, stored);
        AppSettings::shared()->setMpdPort(6600);
        const auto tab = makeGeneral();
        // The window must be active for setFocus and the Leave case to move focus.
        QVERIFY(QTest::qWaitForWindowActive(tab.get()));
        QLineEdit *port = part<QLineEdit>(tab.get(), QStringLiteral("portField"));
        // The field needs the focus before typing so that the later Leave case has focus to take
        // away.
        port->setFocus();
        typeInto(tab.get(), QStringLiteral("portField"), text);
        // Nothing typed so far is stored, not even a prefix that is a port ("7000" of "70000").
        QCOMPARE(AppSettings::shared()->mpdPort(), qint64(6600));
        // 6600 doubles as "nothing stored", so a valid row is any row that stores something else;
        // no row may type 6600 itself.
        const bool valid = stored != 6600;
        // The rule label is shown exactly while the typed text is not a port, before the edit has
        // ended.
        QCOMPARE(shown(tab.get(), QStringLiteral("portRuleLabel")), !valid);
        if (!valid)
            QCOMPARE(textOf(tab.get(), QStringLiteral("portRuleLabel")), PortNumber::rangeMessage());
        // Only the 70000 row saves a screenshot of the rule label.
        if (text == QLatin1String("70000"))
            QVERIFY(test::saveScreenshot(tab->grab().toImage(), QStringLiteral("settings-port-rule.png")));

        finishEditing(tab.get(), port, finish);
        // The port is stored only now, once the edit has ended.
        QCOMPARE(AppSettings::shared()->mpdPort(), stored);
        // The field keeps what the user typed, plus sign or refused text alike; it is not
        // rewritten to the stored value.
        QCOMPARE(port->text(), text);
    }

    void connectionTestShowsTheOutcome()
    {
        // A refusal of access names what to do; any other refusal is an unexpected response.
        test::FakeMpd refusing;
        // The first fake answers "status" with an error that is not about access, which must read
        // as "Unexpected response".
        refusing.setReply(QStringLiteral("status"),
                          QByteArrayLiteral("ACK [5@0] {status} unknown command \"status\"\n"));
        test::FakeMpd locked;
        // The second fake refuses with a permission error. The expected message quotes MPD's text
        // and tells the user to type the password.
        locked.setReply(QStringLiteral("status"),
                        QByteArrayLiteral("ACK [4@0] {status} you don't have permission\n"));
        // One row per kind of outcome: success, other refusal, access refusal, and nothing
        // listening.
        const struct {
            QString host;
            quint16 port;
            QString text;
            bool success;
        } cases[] = {
            {m_mpd->host(), m_mpd->port(), QStringLiteral("Connected"), true},
            {refusing.host(), refusing.port(), QStringLiteral("Unexpected response"), false},
            {locked.host(), locked.port(),
             QStringLiteral("MPD refused access: you don't have permission. Type this MPD's password in the "
                            "Password field in Settings."),
             false},
            {QStringLiteral("127.0.0.1"), closedPort(), QStringLiteral("Could not connect"), false},
        };
        // A fresh tab per row, so no earlier outcome or test under way is carried into the next
        // row.
        for (const auto &row : cases) {
            const auto tab = makeGeneral();
            typeInto(tab.get(), QStringLiteral("hostField"), row.host);
            typeInto(tab.get(), QStringLiteral("portField"), QString::number(row.port));
            testAndWait(tab.get());
            QVERIFY(tab->testResult());
            QCOMPARE(tab->testResult()->success, row.success);
            QCOMPARE(textOf(tab.get(), QStringLiteral("testResultLabel")), row.text);
            // The outcome area is shown for success and failure alike.
            QVERIFY(shown(tab.get(), QStringLiteral("testOutcome")));
        }
    }

    void portThatIsNoPortShowsTheRule()
    {
        const auto tab = makeGeneral();
        // "abc" is no port, so the test ends by showing the port rule as its result instead of a
        // connection message.
        typeInto(tab.get(), QStringLiteral("portField"), QStringLiteral("abc"));
        testAndWait(tab.get());
        QCOMPARE(textOf(tab.get(), QStringLiteral("testResultLabel")), PortNumber::rangeMessage());
    }

    void onlyTheNewestTestShowsItsResult()
    {
        test::FakeMpd silent;
        // A silent greeting: the fake accepts the connection but never greets, so the first test
        // waits out its own time limit.
        silent.setGreeting(test::FakeMpd::Reply::silence());
        const auto tab = makeGeneral();
        QSignalSpy finished(tab.get(), &GeneralTab::testFinished);
        typeInto(tab.get(), QStringLiteral("hostField"), silent.host());
        typeInto(tab.get(), QStringLiteral("portField"), QString::number(silent.port()));
        click(tab.get(), QStringLiteral("testConnectionButton"));
        // Waits until the silent server really has the connection, so the first test is under way
        // before the second starts.
        QTRY_COMPARE(silent.connections().size(), 1);

        typeInto(tab.get(), QStringLiteral("hostField"), m_mpd->host());
        typeInto(tab.get(), QStringLiteral("portField"), QString::number(m_mpd->port()));
        click(tab.get(), QStringLiteral("testConnectionButton"));
        // The second test, against the real MPD, ends first.
        QTRY_VERIFY_WITH_TIMEOUT(tab->testResult().has_value(), test::kProcessWait);
        QCOMPARE(textOf(tab.get(), QStringLiteral("testResultLabel")), QStringLiteral("Connected"));
        // The silent server's test ends later, past its bound, and changes nothing.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, test::kProcessWait);
        QCOMPARE(textOf(tab.get(), QStringLiteral("testResultLabel")), QStringLiteral("Connected"));
    }

    void pressingClearsThePreviousResultAtOnce()
    {
        const auto tab = makeGeneral();
        // A closed port fails quickly, giving an outcome to clear.
        typeInto(tab.get(), QStringLiteral("portField"), QString::number(closedPort()));
        testAndWait(tab.get());
        QVERIFY(shown(tab.get(), QStringLiteral("testOutcome")));
        click(tab.get(), QStringLiteral("testConnectionButton"));
        // Checked straight after the click with no event loop run, so the old result must be
        // dropped inside the click itself.
        QVERIFY(!tab->testResult());
        QVERIFY(!shown(tab.get(), QStringLiteral("testOutcome")));
        // A new result still arrives for the second press.
        QTRY_VERIFY_WITH_TIMEOUT(tab->testResult().has_value(), test::kProcessWait);
    }

    // A second press lands where the first did: the button's size and place do not follow the outcome.
    void theTestButtonKeepsItsPlaceAcrossATest()
    {
        const auto tab = makeGeneral();
        // A fixed size, so the layout is not limited by the smallest size the tab allows.
        tab->resize(640, 480);
        QWidget *button = part<QWidget>(tab.get(), QStringLiteral("testConnectionButton"));
        // Lets pending layout run before the first measurement, or the "before" rectangle could be
        // stale.
        test::settle();
        const QRect before = test::rectIn(button, tab.get());
        typeInto(tab.get(), QStringLiteral("portField"), QString::number(closedPort()));
        testAndWait(tab.get());
        QVERIFY(shown(tab.get(), QStringLiteral("testOutcome")));
        test::settle();
        QVERIFY(test::saveScreenshot(tab->grab().toImage(), QStringLiteral("settings-test-outcome.png")));
        // Same rectangle after the outcome appears: the outcome does not push or resize the
        // button.
        QCOMPARE(test::rectIn(button, tab.get()), before);
        // The button keeps its natural width and is not stretched by the layout.
        QCOMPARE(button->width(), button->sizeHint().width());
    }

    void anEditOfTheTestedFieldsClearsTheOutcome_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("host") << "hostField"
                              << "localhost";
        QTest::newRow("port") << "portField"
                              << "6601";
        // The password field is tested too: its edit also clears the outcome, even though it is
        // masked.
        QTest::newRow("password") << "passwordField"
                                  << "secret";
    }
    // An outcome that no longer tells of the fields goes as they change; so does that of a test under way.
    void anEditOfTheTestedFieldsClearsTheOutcome()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        const auto tab = makeGeneral();
        // A closed port gives a fast failure, so an outcome is on screen before the edit.
        typeInto(tab.get(), QStringLiteral("portField"), QString::number(closedPort()));
        testAndWait(tab.get());
        QVERIFY(shown(tab.get(), QStringLiteral("testOutcome")));
        // Any edit of a field the test used makes the old outcome stale, so it goes at once.
        typeInto(tab.get(), field, text);
        QVERIFY(!tab->testResult());
        QVERIFY(!shown(tab.get(), QStringLiteral("testOutcome")));

        // Second half: a test that is still running when a field is edited.
        test::FakeMpd silent;
        silent.setGreeting(test::FakeMpd::Reply::silence());
        typeInto(tab.get(), QStringLiteral("hostField"), silent.host());
        typeInto(tab.get(), QStringLiteral("portField"), QString::number(silent.port()));
        QSignalSpy finished(tab.get(), &GeneralTab::testFinished);
        click(tab.get(), QStringLiteral("testConnectionButton"));
        QTRY_COMPARE(silent.connections().size(), 1);
        // The edit lands while the silent server holds the test open.
        typeInto(tab.get(), field, text);
        // Up to 30 seconds for the silent test to give up; when it does, it must show nothing.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(!tab->testResult());
        QVERIFY(!shown(tab.get(), QStringLiteral("testOutcome")));
    }

    void typedCredentialsAreStoredOnceWhenEditingFinishes()
    {
        // The counting store wraps the platform store, so the real keyring is still written and
        // read.
        CountingStore counting(CredentialStore::shared());
        AppSettings::setSecretStore(&counting);
        // Restores the platform store however the test ends.
        const auto restore = qScopeGuard([] { AppSettings::setSecretStore(&CredentialStore::shared()); });
        const auto tab = makeGeneral();
        // The window must be active for the focus moves used to end the edits.
        QVERIFY(QTest::qWaitForWindowActive(tab.get()));
        // Spaces at either end are kept as typed: credentials are never trimmed.
        const struct {
            const char *field;
            QString text;
            Finish finish;
        } typed[] = {
            {"passwordField", QStringLiteral("s3cret pass"), Finish::Enter},
            {"lastfmKeyField", QStringLiteral(" lastfm-key"), Finish::Leave},
            {"discogsKeyField", QStringLiteral("discogs-key"), Finish::Leave},
            {"discogsSecretField", QStringLiteral("discogs-secret "), Finish::Close},
        };
        for (const auto &entry : typed) {
            QLineEdit *field = part<QLineEdit>(tab.get(), QLatin1String(entry.field));
            // All four credential fields mask what is typed.
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            field->setFocus();
            typeInto(tab.get(), QLatin1String(entry.field), entry.text);
            // Typing alone writes nothing, so the keyring is touched once per key and not per
            // keystroke.
            QCOMPARE(counting.writes(), 0); // no write, so no keyring prompt, per key
            finishEditing(tab.get(), field, entry.finish);
            // Exactly one write when the edit ends, whichever way it ends.
            QCOMPARE(counting.writes(), 1);
            counting.resetWrites();
        }
        // A settings object made now reads them back from the stores, as the next start of the program does.
        const AppSettings fresh{MPDConf{}};
        QCOMPARE(fresh.mpdPassword(), QStringLiteral("s3cret pass"));
        QCOMPARE(fresh.lastfmApiKey(), QStringLiteral(" lastfm-key"));
        QCOMPARE(fresh.discogsKey(), QStringLiteral("discogs-key"));
        QCOMPARE(fresh.discogsSecret(), QStringLiteral("discogs-secret "));
        QSettings preferences;
        // The password must not also land in the plain QSettings preferences.
        QVERIFY(!preferences.contains(QStringLiteral("mpdPassword")));
        // Clears the stored password before the guard switches back to the platform store.
        AppSettings::shared()->setMpdPassword({});
    }

    void withoutASecretServiceTheFieldsSayCredentialsLastThisRun()
    {
        RefusingStore refusing;
        AppSettings::setSecretStore(&refusing);
        const auto restore = qScopeGuard([] { AppSettings::setSecretStore(&CredentialStore::shared()); });
        const QStringList notes{QStringLiteral("passwordRunOnlyNote"), QStringLiteral("keysRunOnlyNote")};
        const auto tab = makeGeneral();
        // No note before any write: until a write is refused the store is not known to fail.
        for (const QString &note : notes)
            QVERIFY(!shown(tab.get(), note));

        // The store fails at the first write: from then on the notes stand beside the fields.
        pasteInto(tab.get(), QStringLiteral("lastfmKeyField"), QStringLiteral("a key"));
        QTest::keyClick(part<QLineEdit>(tab.get(), QStringLiteral("lastfmKeyField")), Qt::Key_Return);
        for (const QString &note : notes) {
            // QTRY because a refusal may arrive later through writeLater's callback.
            QTRY_VERIFY(shown(tab.get(), note));
            QVERIFY2(textOf(tab.get(), note).contains(QStringLiteral("for this run only")),
                     qPrintable(textOf(tab.get(), note)));
        }
        // Lets pending layout run so the screenshot shows the notes in place.
        QCoreApplication::processEvents();
        QVERIFY(test::saveScreenshot(tab->grab().toImage(), QStringLiteral("settings-run-only.png")));
        // A window opened later says so from the start, as does one without any store.
        AppSettings::setSecretStore(nullptr);
        const auto later = makeGeneral();
        for (const QString &note : notes)
            QVERIFY(shown(later.get(), note));
    }

    void musicPathIsStoredAsTypedWithTheHomeExpanded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A leading "~" expands to the home folder before storing.
        QTest::newRow("home") << "~/Music" << QDir::homePath() + QStringLiteral("/Music");
        // Otherwise the path is stored as typed: surrounding spaces are kept, and a folder that
        // does not exist is still accepted.
        QTest::newRow("untrimmed, missing") << " /nowhere/at all "
                                            << " /nowhere/at all ";
    }
    void musicPathIsStoredAsTypedWithTheHomeExpanded()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const auto tab = makeGeneral();
        typeInto(tab.get(), QStringLiteral("musicPathField"), typed);
        // Stored while typing, without waiting for the edit to end.
        QCOMPARE(AppSettings::shared()->musicLibraryPath(), stored);
    }

    void choosingAFolderStoresItsPath()
    {
        const auto tab = makeGeneral();
        const QString chosen = QDir::homePath() + QStringLiteral("/Chosen");
        // The scripted chooser answers with this folder, as if the user picked it.
        chooserGives(chosen);
        click(tab.get(), QStringLiteral("chooseFolderButton"));
        QCOMPARE(part<QLineEdit>(tab.get(), QStringLiteral("musicPathField"))->text(), chosen);
        QCOMPARE(AppSettings::shared()->musicLibraryPath(), chosen);

        // nullopt stands for a cancelled dialog: field and setting keep the previous choice.
        chooserGives(std::nullopt);
        click(tab.get(), QStringLiteral("chooseFolderButton"));
        QCOMPARE(part<QLineEdit>(tab.get(), QStringLiteral("musicPathField"))->text(), chosen);
        QCOMPARE(AppSettings::shared()->musicLibraryPath(), chosen);
    }

    void emptyMusicFolderSaysSo()
    {
        const auto tab = makeSources();
        // The library folder has no entries here because the tests that add links or folders under
        // m_music remove them again.
        QVERIFY(tab->sources().isEmpty());
        QCOMPARE(textOf(tab.get(), QStringLiteral("noSourcesLabel")),
                 QStringLiteral("No sources configured in ") + m_music);
    }

    void libraryPathThatCannotHoldSourcesListsNothingAndRemovesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty") << ""
                               << "No music folder is set";
        // A relative path would resolve against the working folder, which the setup below fills
        // with links.
        QTest::newRow("relative") << "music"
                                  << "is not a full path";
        QTest::newRow("root") << "/"
                              << "cannot be the root folder";
        // "/usr/.." resolves to "/", so the root check must look at the resolved path, not the
        // text.
        QTest::newRow("root, spelt otherwise") << "/usr/.."
                                               << "cannot be the root folder";
    }
    void libraryPathThatCannotHoldSourcesListsNothingAndRemovesNothing()
    {
        QFETCH(QString, path);
        QFETCH(QString, says);
        // The working folder holds a link and a folder "music" with a link, as "/" holds "bin".
        QTemporaryDir work;
        const QString victim = QStringLiteral("victim");
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("music/elsewhere")));
        // One link sits in the working folder itself and one in "music" beneath it, both aimed at
        // music/elsewhere.
        QVERIFY(QFile::link(work.filePath(QStringLiteral("music/elsewhere")), work.filePath(victim)));
        QVERIFY(QFile::link(work.filePath(QStringLiteral("music/elsewhere")),
                            work.filePath(QStringLiteral("music/") + victim)));
        const QString before = QDir::currentPath();
        // The working folder becomes the temporary one, so empty and relative paths resolve there.
        // The guard restores the old working folder however the test ends.
        QVERIFY(QDir::setCurrent(work.path()));
        const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
        AppSettings::shared()->setMusicLibraryPath(path);

        const auto tab = makeSources();
        // The sources list stays empty, whatever the path would reach.
        QVERIFY(tab->sources().isEmpty());
        QVERIFY(test::rowNames(tab.get(), QStringLiteral("source-")).isEmpty());
        QVERIFY(shown(tab.get(), QStringLiteral("noSourcesLabel")));
        QVERIFY2(textOf(tab.get(), QStringLiteral("noSourcesLabel")).contains(says),
                 qPrintable(textOf(tab.get(), QStringLiteral("noSourcesLabel"))));
        if (path.isEmpty())
            QVERIFY(
                test::saveScreenshot(tab->grab().toImage(), QStringLiteral("settings-sources-no-path.png")));

        // A removal asked for all the same (a row listed earlier) is refused and removes nothing.
        tab->removeSource({victim, victim, work.filePath(QStringLiteral("music/elsewhere"))});
        QVERIFY(tab->errorMessage());
        QVERIFY2(tab->errorMessage()->contains(says), qPrintable(*tab->errorMessage()));
        // Both links survive the refused removal.
        QVERIFY(QFileInfo(work.filePath(victim)).isSymLink());
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("music/") + victim)).isSymLink());
        // And so is an addition.
        chooserGives(work.filePath(QStringLiteral("music/elsewhere")));
        click(tab.get(), QStringLiteral("addSourceButton"));
        QVERIFY(tab->errorMessage());
        // No link was made in the working folder or at the root.
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("elsewhere"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/elsewhere")));
    }

    void missingMusicFolderSaysItIsNotThereYet()
    {
        const QString missing = QDir::homePath() + QStringLiteral("/not-made-yet");
        AppSettings::shared()->setMusicLibraryPath(missing);
        const auto tab = makeSources();
        // A folder that does not exist yet is not an error. The label says so and that adding a
        // source will create it.
        QCOMPARE(textOf(tab.get(), QStringLiteral("noSourcesLabel")),
                 QStringLiteral("No sources configured in ") + missing +
                     QStringLiteral(" (the folder does not exist yet; adding a source creates it)"));
    }

    void removalTakesOnlyALinkThatIsThereAtThatMoment()
    {
        // Listed as a link, replaced by a real folder before the click: nothing is removed.
        const QString entry = m_music + QStringLiteral("/Swapped");
        // A link to the test library is created under the music folder, so it is listed as a
        // removable source.
        QVERIFY(QFile::link(test::musicLibrary(), entry));
        const auto tab = makeSources();
        // Rows are shown from the event loop, hence the retry.
        QTRY_VERIFY(shown(tab.get(), QStringLiteral("remove-Swapped")));
        // Before the click, the link is swapped for a real folder with something inside.
        QVERIFY(QFile::remove(entry));
        QVERIFY(QDir().mkpath(entry + QStringLiteral("/inside")));
        click(tab.get(), QStringLiteral("remove-Swapped"));
        // The removal finds no link at that moment and quietly does nothing; it is not an error.
        QVERIFY(!tab->errorMessage());
        // The real folder and its contents survive.
        QVERIFY(QFileInfo(entry + QStringLiteral("/inside")).isDir());
        // Cleans up so later tests see an empty music folder.
        QVERIFY(QDir(entry).removeRecursively());
    }

    void addSourceErrorIsScrolledIntoView()
    {
        // Enough folders to push the button below the visible part of the tab.
        for (int i = 0; i < 14; ++i)
            QVERIFY(QDir(m_music).mkpath(QStringLiteral("Folder %1").arg(i, 2, 10, QLatin1Char('0'))));
        // The guard removes the fourteen folders even when a check fails early.
        const auto removeFolders = qScopeGuard([this] {
            for (int i = 0; i < 14; ++i)
                QDir(m_music + QStringLiteral("/Folder %1").arg(i, 2, 10, QLatin1Char('0')))
                    .removeRecursively();
        });
        SettingsView view;
        view.setCurrentWidget(view.sourcesTab());
        view.show();
        MusicSourcesTab *tab = view.sourcesTab();
        QTRY_COMPARE(tab->sources().size(), 14);
        // The content is taller than the viewport, so the button sits below the visible part.
        QTRY_VERIFY(tab->widget()->height() > tab->viewport()->height());

        // "Folder 03" already names an entry in the library folder, so adding it fails.
        chooserGives(QDir::homePath() + QStringLiteral("/Folder 03")); // a name the folder holds
        // The chosen folder must exist, so the failure is the name clash rather than a missing
        // folder.
        QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/Folder 03")));
        tab->addSource();
        QVERIFY(tab->errorMessage());
        const QWidget *error = part(tab, QStringLiteral("sourceErrorLabel"));
        QTRY_VERIFY(error->isVisible());
        // Maps the label's corner into viewport coordinates, so containment is checked in what is
        // actually visible.
        const QRect inView(error->mapTo(tab->viewport(), QPoint(0, 0)), error->size());
        // The whole label must lie inside the viewport, so the error was scrolled into view.
        QVERIFY2(tab->viewport()->rect().contains(inView),
                 qPrintable(QStringLiteral("error at y %1..%2, view 0..%3")
                                .arg(inView.top())
                                .arg(inView.bottom())
                                .arg(tab->viewport()->height())));
        QVERIFY(test::saveScreenshot(view.grab().toImage(), QStringLiteral("settings-sources-error.png")));
    }

    void folderChooserOpensInTheFieldsFolderOrHome_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("opensThere");
        // This folder exists because initTestCase made it.
        QTest::newRow("existing folder") << QDir::homePath() + QStringLiteral("/mpd-music") << true;
        QTest::newRow("empty") << "" << false;
        // "music" exists in the working folder below, but a relative path still opens at home.
        QTest::newRow("relative") << "music" << false;
        QTest::newRow("missing") << QDir::homePath() + QStringLiteral("/no/such/folder") << false;
    }
    void folderChooserOpensInTheFieldsFolderOrHome()
    {
        QFETCH(QString, field);
        QFETCH(bool, opensThere);
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("music")));
        const QString before = QDir::currentPath();
        // The temporary folder becomes the working folder, so "music" would resolve if relative
        // paths were honoured.
        QVERIFY(QDir::setCurrent(work.path()));
        const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
        const auto tab = makeGeneral();
        typeInto(tab.get(), QStringLiteral("musicPathField"), field);

        QString openedIn;
        // The real dialog: read where it opened, then cancel it.
        QTimer watch;
        watch.setInterval(20);
        // The click blocks while the modal dialog runs its own event loop. A 20 ms timer polls for
        // the dialog from inside that loop, records its folder and rejects it so the click
        // returns.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                openedIn = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        watch.start();
        click(tab.get(), QStringLiteral("chooseFolderButton"));
        // Stopped right after the click returns, so the timer cannot act on a later dialog.
        watch.stop();
        // Only an existing absolute folder is used; every other row opens at home.
        QCOMPARE(openedIn, opensThere ? field : QDir::homePath());
        // Cancelling changes nothing: the setting is still the typed text, with "~" expanded.
        QCOMPARE(AppSettings::shared()->musicLibraryPath(), MPDConfSyntax::expandTilde(field));
    }

    void addingAFolderLinksItAndAsksMpdToRescan()
    {
        const QString library = test::musicLibrary();
        const QString name = QFileInfo(library).fileName();
        // db_update is MPD's database time stamp. Reading it first lets the rescan be seen as a
        // later stamp.
        const qint64 before = statsField(*m_mpd, QStringLiteral("db_update"));
        // MPD stamps its database in whole seconds: let the clock pass the last stamp first.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > before, 5000);

        const auto tab = makeSources();
        chooserGives(library);
        click(tab.get(), QStringLiteral("addSourceButton"));
        QVERIFY(!tab->errorMessage());
        // The link takes the chosen folder's own name and points at it.
        QCOMPARE(QFileInfo(m_music + u'/' + name).symLinkTarget(), library);
        QTRY_COMPARE(test::rowNames(tab.get(), QStringLiteral("source-")), QStringList{name});
        // A later stamp shows that MPD rescanned after the addition.
        QTRY_VERIFY_WITH_TIMEOUT(statsField(*m_mpd, QStringLiteral("db_update")) > before,
                                 test::kProcessWait);
        // The rescan found the test library's songs.
        QVERIFY(statsField(*m_mpd, QStringLiteral("songs")) > 0);

        // A second folder of the same name is refused, and the list keeps its one row.
        const QString twin = QDir::homePath() + QStringLiteral("/twin/") + name;
        QVERIFY(QDir().mkpath(twin));
        chooserGives(twin);
        click(tab.get(), QStringLiteral("addSourceButton"));
        QVERIFY(tab->errorMessage());
        QVERIFY2(textOf(tab.get(), QStringLiteral("sourceErrorLabel")).startsWith(QStringLiteral("Error: ")),
                 qPrintable(textOf(tab.get(), QStringLiteral("sourceErrorLabel"))));
        // The refused addition left the list at one row.
        QCOMPARE(tab->sources().size(), 1);

        // Cancelling the chooser clears the error and changes nothing else.
        chooserGives(std::nullopt);
        click(tab.get(), QStringLiteral("addSourceButton"));
        // Cancelling hides the earlier error label.
        QVERIFY(!shown(tab.get(), QStringLiteral("sourceErrorLabel")));
        QCOMPARE(tab->sources().size(), 1);

        // Removing it deletes the link only.
        QTRY_VERIFY(shown(tab.get(), QStringLiteral("remove-") + name));
        click(tab.get(), QStringLiteral("remove-") + name);
        // Only the link goes; the folder it pointed at stays.
        QVERIFY(!QFileInfo(m_music + u'/' + name).isSymLink());
        QVERIFY(QFileInfo::exists(library));
        QVERIFY(tab->sources().isEmpty());
        QTRY_VERIFY(shown(tab.get(), QStringLiteral("noSourcesLabel")));
    }

    void realFoldersStayAndDanglingLinksGo()
    {
        const QString real = m_music + QStringLiteral("/Real");
        QVERIFY(QDir().mkpath(real));
        // A link whose target does not exist, as with an unplugged drive.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/unplugged"), m_music + QStringLiteral("/Gone")));
        const auto tab = makeSources();
        // Rows are listed by name, so "Gone" comes before "Real".
        QTRY_COMPARE(test::rowNames(tab.get(), QStringLiteral("source-")),
                     (QStringList{QStringLiteral("Gone"), QStringLiteral("Real")}));
        // A dangling link still lists its target path.
        QCOMPARE(tab->sources().constFirst().target, QStringLiteral("/nonexistent/unplugged"));

        QTRY_VERIFY(shown(tab.get(), QStringLiteral("remove-Real")));
        // A real folder is not a link, so removing it deletes nothing, raises no error and keeps
        // both rows.
        click(tab.get(), QStringLiteral("remove-Real"));
        QVERIFY(QFileInfo(real).isDir());
        QVERIFY(!tab->errorMessage());
        QCOMPARE(tab->sources().size(), 2);

        QTRY_VERIFY(shown(tab.get(), QStringLiteral("remove-Gone")));
        // A dangling link can still be removed.
        click(tab.get(), QStringLiteral("remove-Gone"));
        QVERIFY(!tab->errorMessage());
        QVERIFY(!QFileInfo(m_music + QStringLiteral("/Gone")).isSymLink());
        QCOMPARE(tab->sources().size(), 1);
        QVERIFY(QDir(real).removeRecursively());
    }

    void choosingAThemeAppliesIt()
    {
        // Starts from a known theme so the check below does not depend on earlier tests.
        ThemeManager::shared()->setCurrent(AppTheme::classic);
        AppearanceTab tab;
        tab.show();
        QVERIFY(part<QRadioButton>(&tab, QStringLiteral("theme-Classic"))->isChecked());
        QSignalSpy changed(ThemeManager::shared(), &ThemeManager::currentChanged);

        // Choosing the selected theme changes nothing.
        part<QRadioButton>(&tab, QStringLiteral("theme-Classic"))->click();
        QCOMPARE(changed.count(), 0);

        part<QRadioButton>(&tab, QStringLiteral("theme-Mono"))->click();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ThemeManager::shared()->current().name, QStringLiteral("Mono"));
        // The choice is saved to the preferences under the manager's key.
        QCOMPARE(QSettings().value(QLatin1String(ThemeManager::preferenceKey)).toString(),
                 QStringLiteral("Mono"));

        // The preview follows the theme in force: three swatches and exactly four chart bars.
        QCOMPARE(part<ColorSwatch>(&tab, QStringLiteral("accentSwatch"))->color(), AppTheme::mono.accent);
        QCOMPARE(part<ColorSwatch>(&tab, QStringLiteral("accentSwatch"))->text(), QStringLiteral("Aa"));
        QList<QColor> bars;
        for (const ColorSwatch *bar : tab.findChildren<ColorSwatch *>(QStringLiteral("chartBar")))
            bars << bar->color();
        // The preview draws the first four chart colours of the theme.
        QCOMPARE(bars, AppTheme::mono.chartColors.mid(0, 4));

        // Set elsewhere, the theme reaches the preview but not the buttons.
        ThemeManager::shared()->setCurrent(AppTheme::warm);
        QCOMPARE(part<ColorSwatch>(&tab, QStringLiteral("highlightSwatch"))->color(),
                 AppTheme::warm.highlight);
        QVERIFY(part<QRadioButton>(&tab, QStringLiteral("theme-Mono"))->isChecked());
        // Classic again for later tests.
        ThemeManager::shared()->setCurrent(AppTheme::classic);
    }

    // The window's tabs for review: General after a successful test against the fixture's MPD, Sources with
    // the test library linked, Appearance; written to $QUENLARK_SCREENSHOT_DIR as settings-general.png,
    // settings-sources.png and settings-appearance.png when set.
    void screenshotsOfTheTabs()
    {
        const QString link = m_music + QStringLiteral("/Test Library");
        // A link to the test library, so the Sources tab has one row to show.
        QVERIFY(QFile::link(test::musicLibrary(), link));
        SettingsView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *general = view.findChild<GeneralTab *>();
        QVERIFY(general);
        typeInto(general, QStringLiteral("hostField"), m_mpd->host());
        typeInto(general, QStringLiteral("portField"), QString::number(m_mpd->port()));
        // A successful test against the real MPD, so the General picture shows "Connected".
        testAndWait(general);
        QCOMPARE(textOf(general, QStringLiteral("testResultLabel")), QStringLiteral("Connected"));
        // Names follow tab order; the empty name skips the Audio tab.
        const QStringList names{QStringLiteral("general"), QStringLiteral("sources"), QString(),
                                QStringLiteral("appearance")};
        for (int index = 0; index < view.count(); ++index) {
            if (names.value(index).isEmpty())
                continue; // the Audio tab has pictures of its own
            view.setCurrentIndex(index);
            // Rows added to a shown tab are shown from the event loop.
            const auto rowShown = [&view] {
                const QWidget *row = part(&view, QStringLiteral("source-Test Library"));
                return row && row->isVisible();
            };
            // Only the Sources tab waits for its row.
            QTRY_VERIFY(names.at(index) != QLatin1String("sources") || rowShown());
            // Lets layout finish before grabbing the window.
            QCoreApplication::processEvents();
            QVERIFY(test::saveScreenshot(view.grab().toImage(),
                                         QStringLiteral("settings-%1.png").arg(names.at(index))));
        }
        // Removed so the music folder is empty again.
        QVERIFY(QFile::remove(link));
    }
};

QUENLARK_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
