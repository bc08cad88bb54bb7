/*
 * Tests the smart-playlist editor's rules for editing, storing and evaluating, using a built-in
 * library of 62 tracks and the shared SmartPlaylistStore, with MPD settings pointed at a FakeMpd.
 * Every test starts with no stored playlists and gets a fresh view model and editor. Some tests
 * also build a SmartPlaylistView on the same view model to check its widgets. After each edit,
 * storedAsShown waits for pending saves and compares what was stored with the editor's list, and
 * settledResults waits for evaluation before reading results. The evaluations() counter shows
 * which edits start a new evaluation and which do not.
 */
#include "core/AppSettings.h"
#include "core/SmartPlaylist.h"
#include "core/SmartPlaylistStore.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "ui/kit/SymbolButton.h"
#include "ui/smart/SmartPlaylistEditor.h"
#include "ui/smart/SmartPlaylistList.h"
#include "ui/smart/SmartPlaylistView.h"
#include "ui/smart/SmartRuleEditor.h"
#include "ui/smart/SmartRuleRow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QStandardItemModel>
#include <QTimer>

#include <memory>

namespace {

// The title is the file's last path segment, so "Rock/Long/07.flac" gets the title "07.flac".
Track track(const QString &file, const QString &genre, const QString &date)
{
    return test::TrackBuilder(file).title(file.section(QLatin1Char('/'), -1)).genre(genre).date(date);
}

// 60 rock tracks of 1999, then two jazz tracks of 2005.
QList<Album> library()
{
    QList<Track> rock;
    // The numbers are zero-padded to two digits, "01" to "60", so file names sort in numeric order
    // and the first result is "Rock/Long/01.flac".
    for (int i = 1; i <= 60; ++i)
        rock << track(QStringLiteral("Rock/Long/%1.flac").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("Rock"), QStringLiteral("1999"));
    const QList<Track> jazz{
        track(QStringLiteral("Jazz/Short/1.flac"), QStringLiteral("Jazz"), QStringLiteral("2005")),
        track(QStringLiteral("Jazz/Short/2.flac"), QStringLiteral("Jazz"), QStringLiteral("2005"))};
    return {test::AlbumBuilder(QStringLiteral("Rock/Long")).tracks(rock),
            test::AlbumBuilder(QStringLiteral("Jazz/Short")).tracks(jazz)};
}

// One row of the field-change table: the starting field and operator, the field switched to, and
// the operator the rule should hold after the switch.
struct FieldCase {
    SmartField from;
    SmartOperator op;
    SmartField to;
    SmartOperator shown;
};

} // namespace

// Registering FieldCase is what lets QTest::addColumn<FieldCase> and QFETCH carry it as test data.
Q_DECLARE_METATYPE(FieldCase)

// The smart-playlist tab's editing rules, checked on the editor and on the stored value after each action.
class SmartPlaylistEditorTest : public QObject {
    Q_OBJECT

private:
    test::FakeMpd m_fake; // answers the play-count read with nothing
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<SmartPlaylistEditor> m_editor;

    // This dereferences m_editor, so it is valid only between init and cleanup.
    SmartPlaylistEditor &editor() { return *m_editor; }

    // The editor's list is exactly what is stored.
    static bool storedAsShown(const SmartPlaylistEditor &editor)
    {
        // Pending saves are waited for first, so loadAll reads what the editor's last edit stored
        // and not an older state.
        SmartPlaylistStore::shared()->waitForSaves();
        return SmartPlaylist::loadAll() == editor.playlists();
    }

    // Waits until the last evaluation has published its results.
    static QList<Track> settledResults(SmartPlaylistEditor &editor)
    {
        // On timeout this only warns and returns whatever results are current, so the caller's own
        // comparison is what fails.
        if (!QTest::qWaitFor([&] { return !editor.evaluating(); }, 10000))
            qWarning("the evaluation did not finish");
        return editor.results();
    }

    // Falls back to a default SmartPlaylist when nothing is selected, so reading fields never
    // dereferences an empty optional.
    SmartPlaylist selected() const { return m_editor->selectedPlaylist().value_or(SmartPlaylist()); }

private Q_SLOTS:
    void initTestCase()
    {
        // The settings point at the fake before any view model exists, so every editor in these
        // tests reads play counts from it.
        AppSettings::shared()->setMpdHost(m_fake.host());
        AppSettings::shared()->setMpdPort(m_fake.port());
    }

    void init()
    {
        // The stored playlists are cleared and the shared store reloaded, so each test starts with
        // none.
        QSettings().remove(QStringLiteral("smartPlaylists"));
        SmartPlaylistStore::shared()->reload();
        m_vm = std::make_unique<PlayerViewModel>();
        m_vm->library()->setAlbums(library());
        // The editor works on the shared store, the same one the views use, so storedAsShown
        // checks real persistence.
        m_editor = std::make_unique<SmartPlaylistEditor>(m_vm.get(), SmartPlaylistStore::shared());
    }

    void cleanup()
    {
        // The editor goes first because it was given a raw pointer to the view model.
        m_editor.reset();
        m_vm.reset();
    }

    void nothingStoredShowsThePlaceholder()
    {
        // The view is built on the same view model and store, and since nothing is stored it shows
        // no rows.
        SmartPlaylistView view(m_vm.get());
        QVERIFY(view.editor()->playlists().isEmpty());
        QCOMPARE(view.playlistList()->list()->count(), 0);
        QVERIFY(view.showsPlaceholder());
    }

    void newPlaylistTwiceMakesTwoAndSelectsTheSecond()
    {
        editor().newPlaylist();
        editor().newPlaylist();
        const QList<SmartPlaylist> playlists = editor().playlists();
        QCOMPARE(playlists.size(), 2);
        for (const SmartPlaylist &playlist : playlists) {
            QCOMPARE(playlist.name, QStringLiteral("New Playlist"));
            QCOMPARE(playlist.match, SmartMatch::All);
            QCOMPARE(playlist.limit, std::nullopt);
            QCOMPARE(playlist.rules.size(), 1);
            QCOMPARE(playlist.rules.first().field, SmartField::Genre);
            QCOMPARE(playlist.rules.first().op, SmartOperator::Contains);
            QCOMPARE(playlist.rules.first().value, QString());
        }
        // Each newPlaylist selects the playlist it adds, so the second one ends up at index 1.
        QCOMPARE(editor().selectedIndex(), 1);
        QVERIFY(storedAsShown(editor()));
        // A rule with an empty value holds for no track.
        QVERIFY(settledResults(editor()).isEmpty());
    }

    // An operator the new field also offers (is, is not) is kept. Otherwise the rule falls back to
    // that field's first offer: contains for Genre and Artist, is for Year.
    void aFieldChangeKeepsAnOfferedOperator_data()
    {
        QTest::addColumn<FieldCase>("row");
        QTest::newRow("Genre contains -> Year is")
            << FieldCase{SmartField::Genre, SmartOperator::Contains, SmartField::Year, SmartOperator::Equals};
        QTest::newRow("Year > -> Genre contains") << FieldCase{SmartField::Year, SmartOperator::GreaterThan,
                                                               SmartField::Genre, SmartOperator::Contains};
        QTest::newRow("Year between -> Artist contains") << FieldCase{
            SmartField::Year, SmartOperator::Between, SmartField::Artist, SmartOperator::Contains};
        QTest::newRow("Year is -> Artist keeps is")
            << FieldCase{SmartField::Year, SmartOperator::Equals, SmartField::Artist, SmartOperator::Equals};
        QTest::newRow("Genre is not -> Label keeps is not") << FieldCase{
            SmartField::Genre, SmartOperator::NotEquals, SmartField::Label, SmartOperator::NotEquals};
    }
    void aFieldChangeKeepsAnOfferedOperator()
    {
        QFETCH(FieldCase, row);
        editor().newPlaylist();
        editor().setField(0, row.from);
        editor().setOperator(0, row.op);
        editor().setValue(0, QStringLiteral("1999"));
        // The value "1999" stays across the switch, and the field change runs exactly one new
        // evaluation.
        const quint64 before = editor().evaluations();
        editor().setField(0, row.to);
        const SmartRule rule = selected().rules.first();
        QCOMPARE(rule.field, row.to);
        QCOMPARE(rule.op, row.shown);
        QCOMPARE(rule.value, QStringLiteral("1999"));
        QCOMPARE(editor().evaluations(), before + 1);
        QVERIFY(storedAsShown(editor()));
    }

    void betweenShowsTheSecondFieldAndOthersKeepItsValue()
    {
        SmartPlaylistView view(m_vm.get());
        view.show();
        SmartPlaylistEditor *edits = view.editor();
        edits->newPlaylist();
        edits->setField(0, SmartField::Year);
        SmartRuleRow *row = view.ruleEditor()->ruleRows().first();
        // The second value box is shown only for between. Leaving between hides it again but keeps
        // value2 in the stored rule.
        QVERIFY(row->secondValueField()->isHidden());
        edits->setOperator(0, SmartOperator::Between);
        QVERIFY(!row->secondValueField()->isHidden());
        QCOMPARE(row->operatorPicker()->currentText(), QStringLiteral("between"));
        edits->setValue(0, QStringLiteral("1990"));
        edits->setValue2(0, QStringLiteral("2000"));
        // 1990 to 2000 takes in the 60 rock tracks dated 1999 and leaves out the two jazz tracks
        // dated 2005.
        QCOMPARE(settledResults(*edits).size(), 60);
        edits->setOperator(0, SmartOperator::GreaterThan);
        QVERIFY(row->secondValueField()->isHidden());
        QCOMPARE(edits->selectedPlaylist()->rules.first().value2, QStringLiteral("2000"));
        QVERIFY(storedAsShown(*edits));
    }

    void onlyASecondRuleCanBeRemoved()
    {
        SmartPlaylistView view(m_vm.get());
        view.show();
        SmartPlaylistEditor *edits = view.editor();
        edits->newPlaylist();
        // With a single rule the remove button is hidden and removeRule(0) has no effect, so a
        // playlist keeps at least one rule.
        QVERIFY(view.ruleEditor()->ruleRows().first()->removeButton()->isHidden());
        edits->removeRule(0);
        QCOMPARE(edits->selectedPlaylist()->rules.size(), 1);

        edits->addRule();
        QCOMPARE(view.ruleEditor()->ruleRows().size(), 2);
        for (SmartRuleRow *row : view.ruleEditor()->ruleRows())
            QVERIFY(!row->removeButton()->isHidden());
        const QUuid second = edits->selectedPlaylist()->rules.at(1).id;
        // Removing the first row leaves only the rule that was second, under the same id.
        view.ruleEditor()->ruleRows().first()->removeButton()->click();
        QCOMPARE(edits->selectedPlaylist()->rules.size(), 1);
        QCOMPARE(edits->selectedPlaylist()->rules.first().id, second);
        QVERIFY(storedAsShown(*edits));
    }

    void addRuleAloneDoesNotEvaluateTheNextKeystrokeDoes()
    {
        editor().newPlaylist();
        editor().setMatch(SmartMatch::Any);
        // The lower-case "jazz" still finds both tracks of genre "Jazz", so contains ignores case
        // here.
        editor().setValue(0, QStringLiteral("jazz"));
        QCOMPARE(settledResults(editor()).size(), 2);
        const quint64 evaluations = editor().evaluations();

        // Adding an empty rule neither evaluates nor changes the results, although the new rule is
        // stored.
        editor().addRule();
        QCOMPARE(editor().evaluations(), evaluations);
        QVERIFY(!editor().evaluating());
        QCOMPARE(editor().results().size(), 2);
        QCOMPARE(selected().rules.size(), 2);
        QVERIFY(storedAsShown(editor()));

        // Under Any, rule 0 ("jazz") matches 2 tracks and rule 1 ("r") matches the 60 rock ones,
        // giving 62.
        editor().setValue(1, QStringLiteral("r"));
        QCOMPARE(editor().evaluations(), evaluations + 1);
        QCOMPARE(settledResults(editor()).size(), 62);
    }

    void theNewestEvaluationWins()
    {
        editor().newPlaylist();
        // The four values are set back to back without waiting. Only the last one, "ro", decides
        // the published results, which are the 60 rock tracks in order.
        for (const QString &typed :
             {QStringLiteral("j"), QStringLiteral("ja"), QStringLiteral("r"), QStringLiteral("ro")})
            editor().setValue(0, typed);
        const QList<Track> results = settledResults(editor());
        QCOMPARE(results.size(), 60);
        QCOMPARE(results.first().file, QStringLiteral("Rock/Long/01.flac"));
    }

    void theLimitStartsAtFiftyEveryTime()
    {
        editor().newPlaylist();
        editor().setValue(0, QStringLiteral("rock"));
        QCOMPARE(settledResults(editor()).size(), 60);

        // Turning the limit on sets it to 50 and cuts the 60 results to 50. After it is turned off
        // and on again it is 50 once more, not the earlier 7.
        editor().setLimitEnabled(true);
        QCOMPARE(selected().limit, 50);
        QCOMPARE(settledResults(editor()).size(), 50);
        QVERIFY(editor().setLimitText(QStringLiteral("7")));
        QCOMPARE(settledResults(editor()).size(), 7);
        editor().setLimitEnabled(false);
        QCOMPARE(selected().limit, std::nullopt);
        QCOMPARE(settledResults(editor()).size(), 60);
        editor().setLimitEnabled(true);
        QCOMPARE(selected().limit, 50);
        QVERIFY(storedAsShown(editor()));

        // "0" is accepted and gives no results. "-3" and "many" are rejected and leave the limit
        // at 0, and empty text removes the limit.
        QVERIFY(editor().setLimitText(QStringLiteral("0")));
        QVERIFY(settledResults(editor()).isEmpty());
        QVERIFY(!editor().setLimitText(QStringLiteral("-3")));
        QVERIFY(!editor().setLimitText(QStringLiteral("many")));
        QCOMPARE(selected().limit, 0);
        QVERIFY(editor().setLimitText(QString()));
        QCOMPARE(selected().limit, std::nullopt);
        QCOMPARE(settledResults(editor()).size(), 60);
        QVERIFY(storedAsShown(editor()));
    }

    void aRenameIsStoredExactlyAsTyped()
    {
        editor().newPlaylist();
        const QUuid id = *editor().selectedId();
        const quint64 evaluations = editor().evaluations();
        // The name is stored untrimmed and may be empty, and renaming never starts an evaluation.
        for (const QString &typed : {QStringLiteral("  Late Night  "), QString()}) {
            editor().startRename(id);
            QCOMPARE(editor().renamingId(), id);
            editor().setRenamingText(typed);
            editor().submitRename();
            QCOMPARE(editor().renamingId(), std::nullopt);
            QCOMPARE(selected().name, typed);
            QVERIFY(storedAsShown(editor()));
        }
        QCOMPARE(editor().evaluations(), evaluations);
    }

    void aRenameOfADeletedPlaylistStoresNothing()
    {
        SmartPlaylistView view(m_vm.get());
        view.show();
        SmartPlaylistEditor *edits = view.editor();
        edits->newPlaylist();
        const QUuid id = *edits->selectedId();
        edits->startRename(id);
        QVERIFY(view.playlistList()->nameField());
        QCOMPARE(view.playlistList()->nameField()->text(), QStringLiteral("New Playlist"));
        // Deleting the playlist under rename removes its name field, and the later submitRename
        // finds no playlist to store the name on.
        edits->deletePlaylist(id);
        QVERIFY(!view.playlistList()->nameField());
        edits->setRenamingText(QStringLiteral("Ghost"));
        edits->submitRename();
        QVERIFY(edits->playlists().isEmpty());
        QVERIFY(storedAsShown(*edits));
    }

    void deletingTheSelectedPlaylistShowsThePlaceholder()
    {
        SmartPlaylistView view(m_vm.get());
        SmartPlaylistEditor *edits = view.editor();
        edits->newPlaylist();
        const QUuid first = *edits->selectedId();
        edits->setValue(0, QStringLiteral("jazz"));
        edits->newPlaylist();
        const QUuid second = *edits->selectedId();
        // Selecting the first playlist evaluates its "jazz" rule, which gives 2 results.
        edits->select(first);
        QCOMPARE(settledResults(*edits).size(), 2);

        // Deleting a playlist that is not selected keeps the selection and its results, and the
        // placeholder stays hidden.
        edits->deletePlaylist(second);
        QVERIFY(!view.showsPlaceholder());
        QCOMPARE(edits->selectedId(), first);
        QCOMPARE(edits->results().size(), 2);

        // Deleting the last playlist brings back the placeholder and empties the results.
        edits->deletePlaylist(first);
        QVERIFY(view.showsPlaceholder());
        QVERIFY(settledResults(*edits).isEmpty());
        QVERIFY(storedAsShown(*edits));
    }

    void deletingAnotherPlaylistFromItsMenuKeepsTheOneBeingEdited()
    {
        SmartPlaylistView view(m_vm.get());
        view.resize(900, 600);
        view.show();
        // The window must be exposed before visualItemRect and synthetic mouse events give usable
        // positions.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        SmartPlaylistEditor *edits = view.editor();
        edits->newPlaylist();
        const QUuid keep = *edits->selectedId();
        edits->startRename(keep);
        edits->setRenamingText(QStringLiteral("Keep me"));
        edits->submitRename();
        edits->newPlaylist();
        const QUuid doomed = *edits->selectedId();
        edits->startRename(doomed);
        edits->setRenamingText(QStringLiteral("Delete me"));
        edits->submitRename();
        edits->select(keep);

        // The right press on the other row, then "Delete" in the menu it opens.
        QListWidget *list = view.playlistList()->list();
        // New playlists are appended, so row 1 is "Delete me" while row 0 is the selected "Keep
        // me".
        const QRect row = list->visualItemRect(list->item(1));
        bool deleted = false;
        // The timer fires once the event loop runs, which includes the loop of an open context
        // menu. It then waits for the popup, triggers its Delete action and closes the menu.
        QTimer::singleShot(0, this, [&deleted] {
            QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("Delete")) {
                    action->trigger();
                    deleted = true;
                }
            }
            menu->close();
        });
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, row.center());
        // If the press opened no menu and nothing has been deleted yet, the context-menu signal is
        // emitted directly so the menu still opens at that row.
        if (!QApplication::activePopupWidget() && !deleted)
            Q_EMIT list->customContextMenuRequested(row.center());
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, row.center());
        QTRY_VERIFY(deleted);

        QCOMPARE(edits->playlists().size(), 1);
        QCOMPARE(edits->selectedId(), keep);
        QVERIFY(!view.showsPlaceholder());
        // The list's highlight stays on the kept playlist, which is now row 0.
        QVERIFY(list->item(0)->isSelected());
        QVERIFY(storedAsShown(*edits));
    }

    void twoTabsShareOneStore()
    {
        SmartPlaylistView first(m_vm.get());
        SmartPlaylistView second(m_vm.get());
        first.editor()->newPlaylist();
        const QUuid id = *first.editor()->selectedId();
        // Both views use one store, so a playlist made in the first shows at once in the second's
        // list.
        QCOMPARE(second.playlistList()->list()->count(), 1);

        second.editor()->select(id);
        second.editor()->setValue(0, QStringLiteral("rock"));
        // The value typed in the second tab appears in the first tab's rule row.
        QCOMPARE(first.ruleEditor()->ruleRows().first()->valueField()->text(), QStringLiteral("rock"));
        second.editor()->newPlaylist();
        // The second tab now selects its own new playlist while the first keeps editing id. The
        // stored result holds 2 playlists, and the first has both "rock" and match Any.
        first.editor()->setMatch(SmartMatch::Any);
        // Neither tab's edit undid the other's.
        SmartPlaylistStore::shared()->waitForSaves();
        const QList<SmartPlaylist> stored = SmartPlaylist::loadAll();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.first().rules.first().value, QStringLiteral("rock"));
        QCOMPARE(stored.first().match, SmartMatch::Any);
        QCOMPARE(first.editor()->selectedId(), id);
    }

    void aStoredOperatorTheFieldDoesNotOfferShowsDisabled()
    {
        // The default Genre rule is given IsTrue, an operator Genre does not offer, then stored
        // directly and the store reloaded.
        SmartPlaylist playlist = SmartPlaylist::make();
        playlist.rules.first().op = SmartOperator::IsTrue;
        SmartPlaylist::saveAll({playlist});
        SmartPlaylistStore::shared()->reload();
        SmartPlaylistView view(m_vm.get());
        view.editor()->select(playlist.id);
        QComboBox *picker = view.ruleEditor()->ruleRows().first()->operatorPicker();
        // The picker lists the four offered operators plus the stored one as a fifth, disabled
        // entry shown as "yes". Choosing contains removes that extra entry.
        QCOMPARE(picker->count(), 5);
        QCOMPARE(picker->currentText(), QStringLiteral("yes"));
        auto *items = qobject_cast<QStandardItemModel *>(picker->model());
        QVERIFY(!items->item(4)->isEnabled());
        view.editor()->setOperator(0, SmartOperator::Contains);
        QCOMPARE(picker->count(), 4);
        QCOMPARE(picker->currentText(), QStringLiteral("contains"));
    }
};

QUENLARK_TEST_MAIN(SmartPlaylistEditorTest)
#include "tst_smartplaylisteditor.moc"
