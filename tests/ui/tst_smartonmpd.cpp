// ctest-timeout: 120
#include "core/AppSettings.h"
#include "core/SmartPlaylistStore.h"
#include "player/PlayerViewModel.h"
#include "support/FakeGenreLookup.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/kit/ProminentButton.h"
#include "ui/smart/SmartPlaylistEditor.h"
#include "ui/smart/SmartPlaylistView.h"
#include "ui/smart/SmartResultsDelegate.h"
#include "ui/smart/SmartResultsModel.h"
#include "ui/smart/SmartResultsPane.h"
#include "ui/smart/SmartRuleEditor.h"
#include "ui/window/PlayerView.h"

#include <QSettings>
#include <QTableView>

#include <memory>

namespace {

using test::filesOf;

} // namespace

// The smart-playlist tab of a main window over a real MPD: what "Genre contains Rock" matches and what
// "Play All" and a row's play button leave in MPD's queue.
class SmartOnMpdTest : public QObject {
    Q_OBJECT

private:
    // The real MPD is started once for all tests. cleanup stops it and clears its queue after each
    // test.
    std::unique_ptr<test::RealMpd> m_mpd;
    // The albums are loaded from MPD once. Each test's view model gets them through setAlbums
    // instead of loading them again.
    QList<Album> m_library;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_window;

    // Scans the reply to "status" for a "key: value" line and returns the text after the prefix,
    // so "state: play" with key "state" gives "play". It returns an empty string if the key is
    // absent.
    QString mpdStatus(const QString &key) const
    {
        for (const QString &line : m_mpd->command(QStringLiteral("status"))) {
            if (line.startsWith(key + QStringLiteral(": ")))
                return line.mid(key.size() + 2);
        }
        return {};
    }

    // The tracks of both "Northern Lights" editions, in the library's order.
    QStringList northernLights() const
    {
        QStringList files;
        for (const Album &album : m_library) {
            // A prefix match takes in every album folder that starts with this path, which is how
            // both editions are collected.
            if (album.folder.startsWith(QLatin1String("Aurora Fields/Northern Lights")))
                files += filesOf(album.tracks);
        }
        return files;
    }

    // Returns the first SmartPlaylistView under the window, or nullptr if there is none.
    SmartPlaylistView *smartTab() const { return m_window->findChild<SmartPlaylistView *>(); }

    // A "Rock" playlist on the Smart tab, evaluated.
    SmartPlaylistView *showRockPlaylist()
    {
        m_window->navigation()->setBrowseMode(BrowseMode::Smart);
        SmartPlaylistView *tab = smartTab();
        // A missing tab or an evaluation that never ends returns nullptr, so the caller's
        // QVERIFY(tab) fails.
        if (!tab)
            return nullptr;
        SmartPlaylistEditor *editor = tab->editor();
        // newPlaylist selects the playlist it adds, which makes dereferencing selectedId valid.
        // Value "Rock" goes into that playlist's first rule.
        editor->newPlaylist();
        editor->startRename(*editor->selectedId());
        editor->setRenamingText(QStringLiteral("Rock"));
        editor->submitRename();
        editor->setValue(0, QStringLiteral("Rock"));
        if (!QTest::qWaitFor([&] { return !editor->evaluating(); }, test::kProcessWait))
            return nullptr;
        return tab;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::startMpd(m_mpd);
        // If MPD failed to start the test has already failed, and loading the library would only
        // add errors.
        if (QTest::currentTestFailed())
            return;
        AppSettings::shared()->setHasCompletedSetup(true);
        PlayerViewModel loader;
        // The genre lookup is set before loading so the fake supplies the genres the "Rock" rule
        // matches.
        loader.library()->setGenreLookup(std::make_shared<test::FakeGenreLookup>());
        QCoro::waitFor(loader.loadLibrary());
        m_library = loader.library()->albums();
        QCOMPARE(m_library.size(), 4);
    }

    void init()
    {
        // The stored smart playlists are removed and the store reloaded, so every test starts with
        // none.
        QSettings().remove(QStringLiteral("smartPlaylists"));
        SmartPlaylistStore::shared()->reload();
        m_vm = std::make_unique<PlayerViewModel>();
        m_vm->library()->setAlbums(m_library);
        m_window = std::make_unique<PlayerView>(m_vm.get());
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window goes before the view model because it was built with a raw pointer to it.
        m_window.reset();
        m_vm.reset();
        m_mpd->stopAndClear();
    }

    void rockMatchesBothNorthernLightsEditionsInLibraryOrder()
    {
        SmartPlaylistView *tab = showRockPlaylist();
        QVERIFY(tab);
        QCOMPARE(northernLights().size(), 6);
        QCOMPARE(filesOf(tab->editor()->results()), northernLights());
        QCOMPARE(filesOf(tab->resultsPane()->model()->tracks()), northernLights());
        QCOMPARE(tab->ruleEditor()->playAllButton()->text(), QStringLiteral("Play All (6)"));
        // The tab with its results; written to $QUENLARK_SCREENSHOT_DIR/smart-playlist.png when set.
        test::saveScreenshot(m_window->grab().toImage(), QStringLiteral("smart-playlist.png"));
    }

    void playAllQueuesExactlyTheResultsAndPlays()
    {
        // Another album is queued first, so an exact queue match afterwards shows that Play All
        // replaced the queue rather than adding to it.
        m_mpd->command(QStringLiteral("add \"The Quiet Hours/Night Transit\""));
        SmartPlaylistView *tab = showRockPlaylist();
        QVERIFY(tab);
        tab->ruleEditor()->playAllButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(mpdStatus(QStringLiteral("state")), QStringLiteral("play"),
                                  test::kProcessWait);
        QCOMPARE(m_mpd->queuedFiles(), northernLights());
        // Play All's work must end before cleanup tears down the window.
        QTRY_VERIFY(!tab->editor()->playAllRunning());
    }

    void theLimitCutsWhatPlayAllQueues()
    {
        SmartPlaylistView *tab = showRockPlaylist();
        QVERIFY(tab);
        tab->editor()->setLimitEnabled(true);
        // With a limit of 2 only the first two tracks in library order stay, and Play All queues
        // just those.
        QVERIFY(tab->editor()->setLimitText(QStringLiteral("2")));
        QTRY_COMPARE(tab->editor()->results().size(), 2);
        QTRY_COMPARE(tab->ruleEditor()->playAllButton()->text(), QStringLiteral("Play All (2)"));
        tab->ruleEditor()->playAllButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(mpdStatus(QStringLiteral("state")), QStringLiteral("play"),
                                  test::kProcessWait);
        QCOMPARE(m_mpd->queuedFiles(), northernLights().mid(0, 2));
    }

    void aRowsPlayButtonPlaysItsFile()
    {
        SmartPlaylistView *tab = showRockPlaylist();
        QVERIFY(tab);
        QTableView *table = tab->resultsPane()->table();
        // Row 4 is the fifth result. The click lands at the centre of the play button that the
        // delegate places inside that cell, in viewport coordinates.
        const QModelIndex cell = table->model()->index(4, SmartResultsModel::Play);
        const QPoint at = SmartResultsDelegate::playButtonRect(table->visualRect(cell)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        const QString expected = northernLights().at(4);
        QTRY_COMPARE_WITH_TIMEOUT(mpdStatus(QStringLiteral("state")), QStringLiteral("play"),
                                  test::kProcessWait);
        // The queue holds only the clicked row's file.
        QCOMPARE(m_mpd->queuedFiles(), QStringList{expected});
    }

    void playCountRulesReadMpdsStickers()
    {
        const QString played = northernLights().at(1);
        m_mpd->command(QStringLiteral("sticker set song \"%1\" play_count 3").arg(played));
        m_window->navigation()->setBrowseMode(BrowseMode::Smart);
        SmartPlaylistEditor *editor = smartTab()->editor();
        // The editor reads play counts from MPD's stickers. Waiting until it reports 3 makes sure
        // the rule below is evaluated against that count.
        QTRY_COMPARE(editor->playCounts().value(played), 3);
        editor->newPlaylist();
        editor->setField(0, SmartField::PlayCount);
        editor->setOperator(0, SmartOperator::GreaterThan);
        editor->setValue(0, QStringLiteral("0"));
        QTRY_VERIFY(!editor->evaluating());
        QCOMPARE(filesOf(editor->results()), QStringList{played});
        // The sticker is removed so no later test sees a play count on this file.
        m_mpd->command(QStringLiteral("sticker delete song \"%1\" play_count").arg(played));
    }
};

QUENLARK_TEST_MAIN(SmartOnMpdTest)
#include "tst_smartonmpd.moc"
