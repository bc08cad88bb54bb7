/*
 * Keeps the editing state over a SmartPlaylistStore. Every edit copies the store's list, changes
 * the selected entry and writes the whole list back through replaceAll. Evaluations run on the
 * work pool, each tagged with a generation number, so only the newest one publishes into
 * m_results. Replaced or discarded results go through releaseOnPool. Play counts are loaded
 * separately and are read only when an evaluation starts.
 */
#include "ui/smart/SmartPlaylistEditor.h"
#include "core/WorkPool.h"

#include "core/ReleaseOnPool.h"
#include "core/SmartPlaylistStore.h"
#include "player/PlayerViewModel.h"

#include <QCoroFuture>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

SmartPlaylistEditor::SmartPlaylistEditor(PlayerViewModel *vm, SmartPlaylistStore *store, QObject *parent)
    : QObject(parent), m_vm(vm), m_store(store)
{
    // Forwarding the store's signal lets views connected to this editor hear of replaceAll calls
    // made through any editor sharing the store.
    connect(m_store, &SmartPlaylistStore::playlistsChanged, this, &SmartPlaylistEditor::playlistsChanged);
}

SmartPlaylistEditor::~SmartPlaylistEditor()
{
    releaseOnPool(std::move(m_results));
}

QList<SmartPlaylist> SmartPlaylistEditor::playlists() const
{
    return m_store->playlists();
}

// Selection

std::optional<qsizetype> SmartPlaylistEditor::selectedIndex() const
{
    // The position is looked up by id on every call, so it follows the playlist when the list is
    // reordered or shrinks. An id that is gone gives none instead of a stale position.
    if (!m_selectedId)
        return std::nullopt;
    const QList<SmartPlaylist> all = playlists();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const SmartPlaylist &playlist) {
        return playlist.id == *m_selectedId;
    });
    if (found == all.cend())
        return std::nullopt;
    return found - all.cbegin();
}

std::optional<SmartPlaylist> SmartPlaylistEditor::selectedPlaylist() const
{
    const std::optional<qsizetype> index = selectedIndex();
    if (!index)
        return std::nullopt;
    return playlists().at(*index);
}

void SmartPlaylistEditor::select(const std::optional<QUuid> &id)
{
    // Selecting the same id again neither signals nor starts an evaluation.
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    Q_EMIT selectionChanged();
    evaluate();
}

// The list

void SmartPlaylistEditor::newPlaylist()
{
    const SmartPlaylist playlist = SmartPlaylist::make();
    // The playlist is stored before it is selected, so select() finds it in the store and
    // evaluates it.
    m_store->replaceAll(playlists() << playlist);
    select(playlist.id);
}

void SmartPlaylistEditor::startRename(const QUuid &id)
{
    const QList<SmartPlaylist> all = playlists();
    const auto found =
        std::find_if(all.cbegin(), all.cend(), [&](const SmartPlaylist &p) { return p.id == id; });
    if (found == all.cend())
        return;
    // Only one renaming id is kept, so a rename already open on another playlist is replaced here.
    m_renamingText = found->name;
    m_renamingId = id;
    Q_EMIT renamingChanged();
}

void SmartPlaylistEditor::setRenamingText(const QString &text)
{
    // The text is only kept; nothing is saved or signalled until submitRename.
    m_renamingText = text;
}

void SmartPlaylistEditor::submitRename()
{
    if (!m_renamingId)
        return;
    QList<SmartPlaylist> all = playlists();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const SmartPlaylist &p) { return p.id == *m_renamingId; });
    // The rename is cleared before replaceAll, whose playlistsChanged makes views rebuild, so
    // those views already see the name closed.
    m_renamingId.reset();
    if (found != all.end()) {
        found->name = m_renamingText;
        m_store->replaceAll(all);
    }
    Q_EMIT renamingChanged();
}

void SmartPlaylistEditor::deletePlaylist(const QUuid &id)
{
    QList<SmartPlaylist> all = playlists();
    // Every entry with that id is removed. An unknown id still rewrites the store unchanged and
    // emits playlistsChanged.
    all.removeIf([&](const SmartPlaylist &playlist) { return playlist.id == id; });
    m_store->replaceAll(all);
    // Deleting any other playlist leaves the selection and the results as they are.
    if (m_selectedId == id)
        select(std::nullopt);
}

// The selected playlist

void SmartPlaylistEditor::editSelected(const std::function<void(SmartPlaylist &)> &edit, Then then)
{
    const std::optional<qsizetype> index = selectedIndex();
    // With nothing selected the edit is dropped and the store is not written.
    if (!index)
        return;
    QList<SmartPlaylist> all = playlists();
    // The index was taken from the same store list, so all[*index] is the selected playlist.
    edit(all[*index]);
    m_store->replaceAll(all);
    if (then == Then::Evaluate)
        evaluate();
}

void SmartPlaylistEditor::editRule(qsizetype rule, const std::function<void(SmartRule &)> &edit)
{
    const std::optional<SmartPlaylist> selected = selectedPlaylist();
    // An out-of-range position changes nothing; for example, rule 2 on a playlist with two rules.
    if (!selected || rule < 0 || rule >= selected->rules.size())
        return;
    editSelected([&](SmartPlaylist &playlist) { edit(playlist.rules[rule]); }, Then::Evaluate);
}

void SmartPlaylistEditor::setMatch(SmartMatch match)
{
    editSelected([&](SmartPlaylist &playlist) { playlist.match = match; }, Then::Evaluate);
}

void SmartPlaylistEditor::setField(qsizetype rule, SmartField field)
{
    editRule(rule, [&](SmartRule &r) { r = r.withField(field); });
}

void SmartPlaylistEditor::setOperator(qsizetype rule, SmartOperator op)
{
    editRule(rule, [&](SmartRule &r) { r.op = op; });
}

void SmartPlaylistEditor::setValue(qsizetype rule, const QString &value)
{
    editRule(rule, [&](SmartRule &r) { r.value = value; });
}

void SmartPlaylistEditor::setValue2(qsizetype rule, const QString &value)
{
    editRule(rule, [&](SmartRule &r) { r.value2 = value; });
}

void SmartPlaylistEditor::addRule()
{
    editSelected([](SmartPlaylist &playlist) { playlist.rules.append(SmartRule::make()); }, Then::Keep);
}

void SmartPlaylistEditor::removeRule(qsizetype rule)
{
    const std::optional<SmartPlaylist> selected = selectedPlaylist();
    // With fewer than two rules the removal is refused, so this path never leaves a playlist
    // without rules.
    if (!selected || selected->rules.size() < 2 || rule < 0 || rule >= selected->rules.size())
        return;
    editSelected([&](SmartPlaylist &playlist) { playlist.rules.removeAt(rule); }, Then::Evaluate);
}

void SmartPlaylistEditor::setLimitEnabled(bool enabled)
{
    editSelected(
        [&](SmartPlaylist &playlist) {
            playlist.limit = enabled ? std::optional<qint64>(SmartPlaylist::defaultLimit()) : std::nullopt;
        },
        Then::Evaluate);
}

bool SmartPlaylistEditor::setLimitText(const QString &text)
{
    std::optional<qint64> limit;
    // Surrounding whitespace is ignored, so text of only spaces counts as empty and removes the
    // limit.
    if (!text.trimmed().isEmpty()) {
        bool ok = false;
        // The text is parsed with the default QLocale. Text such as 12abc fails and returns false
        // before the store is touched.
        const qint64 number = QLocale().toLongLong(text.trimmed(), &ok);
        // A negative value such as -5 is refused like unparsable text, while 0 is accepted.
        if (!ok || number < 0)
            return false;
        limit = number;
    }
    editSelected([&](SmartPlaylist &playlist) { playlist.limit = limit; }, Then::Evaluate);
    return true;
}

// Results

void SmartPlaylistEditor::evaluate()
{
    // A new generation is taken first, even when nothing is selected, so an evaluation still
    // running finds a different number when it finishes and drops its results.
    const quint64 generation = ++m_generation;
    const std::optional<SmartPlaylist> selected = selectedPlaylist();
    if (!selected) {
        setEvaluating(false);
        // With nothing selected, the old results are emptied at once and freed on the pool.
        releaseOnPool(std::exchange(m_results, {}));
        Q_EMIT resultsChanged();
        return;
    }
    setEvaluating(true);
    evaluateOnPool(generation, *selected);
}

QCoro::Task<> SmartPlaylistEditor::evaluateOnPool(quint64 generation, SmartPlaylist playlist)
{
    // The QPointer tells whether the editor was deleted while the evaluation was being awaited.
    QPointer<SmartPlaylistEditor> self(this);
    // Albums and play counts are copied here at the start, so a later library reload or play-count
    // load does not reach this evaluation. A view model that is gone gives an empty library.
    const QList<Album> albums = m_vm ? m_vm->library()->albums() : QList<Album>();
    const QHash<QString, qint64> counts = m_playCounts;
    QFuture<QList<Track>> evaluation =
        QtConcurrent::run(workPool(), [playlist = std::move(playlist), albums, counts] {
            return playlist.evaluate(albums, counts);
        });
    // Awaited without a copy of the results, then taken out of the future: the future (and the watcher
    // that awaits it, deleted later on this thread) keeps no reference to free here.
    QFuture<void> finished(evaluation);
    co_await finished;
    QList<Track> results = evaluation.takeResult();
    // Results from a deleted editor, or from an older generation, are freed on the pool and never
    // published.
    if (!self || generation != self->m_generation) {
        releaseOnPool(std::move(results));
        co_return;
    }
    // The previous results are swapped out and freed on the pool. Evaluating turns false only when
    // the newest generation finishes.
    releaseOnPool(std::exchange(self->m_results, std::move(results)));
    self->setEvaluating(false);
    Q_EMIT self->resultsChanged();
}

void SmartPlaylistEditor::setEvaluating(bool evaluating)
{
    // Signals only on an actual change, so several evaluations in a row produce one
    // evaluatingChanged when they start.
    if (m_evaluating == evaluating)
        return;
    m_evaluating = evaluating;
    Q_EMIT evaluatingChanged();
}

QCoro::Task<> SmartPlaylistEditor::loadPlayCounts()
{
    if (!m_vm)
        co_return;
    QPointer<SmartPlaylistEditor> self(this);
    // The counts apply only to evaluations started afterwards; the current results are not
    // evaluated again.
    QHash<QString, qint64> counts = co_await m_vm->plays()->loadAllPlayCounts();
    if (self)
        self->m_playCounts = std::move(counts);
}

void SmartPlaylistEditor::playAll()
{
    if (m_results.isEmpty() || m_playAllRunning || !m_vm)
        return;
    // Files are taken from the results as they stand now, so a later evaluation does not change
    // this run.
    QStringList files;
    files.reserve(m_results.size());
    for (const Track &track : std::as_const(m_results))
        files.append(track.file);
    runPlayAll(std::move(files));
}

QCoro::Task<> SmartPlaylistEditor::runPlayAll(QStringList files)
{
    QPointer<SmartPlaylistEditor> self(this);
    // The flag is set before the first await, so a playAll call made during the run is refused.
    m_playAllRunning = true;
    Q_EMIT playAllRunningChanged();
    co_await m_vm->enqueueAndPlayAll(std::move(files));
    // Only an editor that still exists clears the flag and signals.
    if (!self)
        co_return;
    self->m_playAllRunning = false;
    Q_EMIT self->playAllRunningChanged();
}
