#pragma once

#include "core/SmartPlaylist.h"
#include "core/Track.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class PlayerViewModel;
class SmartPlaylistStore;

// The editing state of one smart-playlist tab, without widgets: which playlist is selected, the name
// being typed in place, the play counts for "Play Count" rules, and the tracks the selected playlist
// matched (`results`).
//
// Edits address the selected playlist, and its rules by position, as the tab shows them. Every edit
// replaces the store's whole list at once (there is no separate save), and then evaluates the playlist
// or not:
//   evaluates: a selection change (so also "New Playlist", and deleting the selected playlist), the match,
//   a rule's field, operator or either value (every keystroke), removing a rule, the limit switched on or
//   off, the limit's value;
//   does not: a submitted rename, "Add Rule", deleting another playlist.
// `results` changes only through an evaluation: not when the library reloads, when plays are counted or
// when the play counts arrive, nor when another tab edits the playlist.
//
// Evaluation runs on the thread pool so that typing into a value over a large library never waits for it;
// the newest evaluation wins, and one started earlier never overwrites a later one's results. Results
// let go of (replaced, stale or at the end) are freed on the pool as well.
// The selection is kept by id, so edits made through another tab on the same store leave it in place.
// GUI thread only.
class SmartPlaylistEditor : public QObject {
    Q_OBJECT

public:
    SmartPlaylistEditor(PlayerViewModel *vm, SmartPlaylistStore *store, QObject *parent = nullptr);
    ~SmartPlaylistEditor() override;

    QList<SmartPlaylist> playlists() const;

    // --- selection ---
    std::optional<QUuid> selectedId() const { return m_selectedId; }
    // The position of the first playlist with the selected id; none when nothing is selected or the
    // playlist is gone.
    std::optional<qsizetype> selectedIndex() const;
    std::optional<SmartPlaylist> selectedPlaylist() const;
    // Selects a playlist (none: nothing) and, when the selection changed, evaluates.
    void select(const std::optional<QUuid> &id);

    // --- the list ---
    // Appends "New Playlist" (all, one Genre / contains / empty rule, no limit) and selects it.
    void newPlaylist();
    // Opens the name of a playlist for editing with its current name; another open name is dropped.
    void startRename(const QUuid &id);
    std::optional<QUuid> renamingId() const { return m_renamingId; }
    QString renamingText() const { return m_renamingText; }
    void setRenamingText(const QString &text);
    // Stores the typed name exactly (an empty name too) when the playlist still exists; the name closes
    // either way.
    void submitRename();
    // Removes the playlist; clears the selection only when it was that playlist.
    void deletePlaylist(const QUuid &id);

    // --- the selected playlist ---
    void setMatch(SmartMatch match);
    // The rule takes the field and keeps its operator when the field offers it, else the field's first.
    void setField(qsizetype rule, SmartField field);
    void setOperator(qsizetype rule, SmartOperator op);
    void setValue(qsizetype rule, const QString &value);
    void setValue2(qsizetype rule, const QString &value);
    void addRule();
    // Only while the playlist has two rules or more.
    void removeRule(qsizetype rule);
    // On: the limit becomes SmartPlaylist::defaultLimit() (whatever it was before); off: no limit.
    void setLimitEnabled(bool enabled);
    // The limit field's text in the current locale's integer form. Empty removes the limit; a whole
    // number of 0 or more becomes the limit; anything else (a negative number too) is refused and
    // changes nothing. True when accepted.
    bool setLimitText(const QString &text);

    // --- results ---
    QList<Track> results() const { return m_results; }
    // True from the start of an evaluation until its results are published.
    bool evaluating() const { return m_evaluating; }
    // How many evaluations were started so far.
    quint64 evaluations() const { return m_generation; }

    QHash<QString, qint64> playCounts() const { return m_playCounts; }
    // Reads every song's play count through the player state; an unreachable MPD leaves them empty.
    QCoro::Task<> loadPlayCounts();

    // Replaces MPD's queue with the results' files, in order, and plays them. Does nothing without
    // results or while an earlier run is still sending (two runs would interleave their commands).
    void playAll();
    bool playAllRunning() const { return m_playAllRunning; }

Q_SIGNALS:
    void playlistsChanged();
    void selectionChanged();
    void renamingChanged();
    void resultsChanged();
    void evaluatingChanged();
    void playAllRunningChanged();

private:
    // Applies an edit to the selected playlist, saves the whole list and evaluates when asked to.
    enum class Then { Evaluate, Keep };
    void editSelected(const std::function<void(SmartPlaylist &)> &edit, Then then);
    void editRule(qsizetype rule, const std::function<void(SmartRule &)> &edit);
    void evaluate();
    QCoro::Task<> evaluateOnPool(quint64 generation, SmartPlaylist playlist);
    QCoro::Task<> runPlayAll(QStringList files);
    void setEvaluating(bool evaluating);

    QPointer<PlayerViewModel> m_vm;
    SmartPlaylistStore *m_store;
    std::optional<QUuid> m_selectedId;
    std::optional<QUuid> m_renamingId;
    QString m_renamingText;
    QList<Track> m_results;
    QHash<QString, qint64> m_playCounts;
    quint64 m_generation = 0;
    bool m_evaluating = false;
    bool m_playAllRunning = false;
};
