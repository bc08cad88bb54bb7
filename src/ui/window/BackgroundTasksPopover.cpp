/*
 * Builds a fixed-width panel listing five background tasks as BackgroundTaskRow widgets separated
 * by dividers, followed by a cache note. Each row is refreshed by an update method connected to
 * the store or connection signals that affect it. Every update also runs once at the end of the
 * constructor, so the rows show the current state before any signal arrives. The radio row has a
 * fixed status and active state, and only its visibility follows the radio setting.
 */
#include "ui/window/BackgroundTasksPopover.h"

#include "player/PlayerViewModel.h"
#include "services/GenreEnricher.h"
#include "ui/kit/Divider.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/BackgroundTaskRow.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

constexpr int popoverWidth = 340;
constexpr int padding = 14;

// Every divider gets the same object name, so they can be found together by name.
QFrame *divider(QWidget *parent)
{
    auto *line = new Divider(parent);
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

BackgroundTaskRow *taskRow(const char *name, const QString &icon, const QString &title, QWidget *parent)
{
    auto *row = new BackgroundTaskRow(icon, title, parent);
    // The name goes through QLatin1String, so callers pass plain ASCII literals.
    row->setObjectName(QLatin1String(name));
    return row;
}

QString cachedTracksText(qint64 count)
{
    // e.g. 1200 gives "On demand · 1200 tracks cached", with a middle dot as the separator.
    return QStringLiteral("On demand \u00b7 %1 tracks cached").arg(count);
}

} // namespace

BackgroundTasksPopover::BackgroundTasksPopover(PlayerViewModel *vm, QWidget *parent)
    : QWidget(parent), m_vm(vm)
{
    setFixedWidth(popoverWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);

    column->addWidget(new TextLabel(QStringLiteral("Background tasks"), TextStyle::Headline, {},
                                    SystemColor::Primary, this));
    m_genres = taskRow("genres", QStringLiteral("tag"), QStringLiteral("Genre enrichment"), this);
    column->addWidget(m_genres);
    column->addWidget(divider(this));
    m_dr14 = taskRow("dr14", QStringLiteral("waveform"), QStringLiteral("DR14 analysis"), this);
    column->addWidget(m_dr14);
    column->addWidget(divider(this));
    m_waveforms = taskRow("waveforms", QStringLiteral("waveform.path"), QStringLiteral("Waveforms"), this);
    column->addWidget(m_waveforms);
    column->addWidget(divider(this));
    m_outputs = taskRow("outputs", QStringLiteral("hifispeaker"), QStringLiteral("Audio outputs"), this);
    column->addWidget(m_outputs);
    // The divider before the radio row is kept so updateRadio can hide it with the row; hiding
    // only the row would leave two dividers next to each other.
    m_radioDivider = divider(this);
    column->addWidget(m_radioDivider);
    m_radio =
        taskRow("radio", QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("Radio"), this);
    m_radio->setStatus(QStringLiteral("Active \u00b7 auto-continue when queue ends"));
    // The radio row is always shown as active with this fixed status, whenever it is visible.
    m_radio->setActive(true);
    column->addWidget(m_radio);
    column->addWidget(divider(this));

    auto *note = new QVBoxLayout;
    note->setSpacing(2);
    note->addWidget(new TextLabel(QStringLiteral("Cache"), TextStyle::Caption, TextStyles::Bold,
                                  SystemColor::Secondary, this));
    note->addWidget(new TextLabel(
        QStringLiteral("~/.quenlark/genres/ \u00b7 ~/.quenlark/dr14/ \u00b7 ~/.quenlark/waveforms/"),
        TextStyle::Caption2, {}, SystemColor::Tertiary, this));
    column->addLayout(note);

    // The running flag and the progress both feed the genre status, active state and bar, so both
    // signals run the same update.
    connect(vm->library(), &LibraryStore::genreEnrichRunningChanged, this,
            &BackgroundTasksPopover::updateGenres);
    connect(vm->library(), &LibraryStore::genreEnrichProgressChanged, this,
            &BackgroundTasksPopover::updateGenres);
    // Either cache-count signal refreshes both cache rows together.
    connect(vm->library(), &LibraryStore::dr14CacheCountChanged, this, &BackgroundTasksPopover::updateCaches);
    connect(vm->library(), &LibraryStore::waveformCacheCountChanged, this,
            &BackgroundTasksPopover::updateCaches);
    // The outputs row depends on both the output list and the connection state.
    connect(vm->connection(), &PlayerConnection::audioOutputsChanged, this,
            &BackgroundTasksPopover::updateOutputs);
    connect(vm->connection(), &PlayerConnection::connectedChanged, this,
            &BackgroundTasksPopover::updateOutputs);
    connect(vm->radio(), &PlayerRadio::radioEnabledChanged, this, &BackgroundTasksPopover::updateRadio);
    // Fills every row once, since the signals only report later changes.
    updateGenres();
    updateCaches();
    updateOutputs();
    updateRadio();
}

QString BackgroundTasksPopover::genreStatus() const
{
    // When idle, the row reads "Completed · N albums cached" from GenreEnricher; while running it
    // reads e.g. "Processing 12/40 albums...".
    if (!m_vm->library()->genreEnrichRunning())
        return QStringLiteral("Completed \u00b7 %1 albums cached").arg(GenreEnricher::cachedCount());
    const GenreEnrichProgress progress = m_vm->library()->genreEnrichProgress();
    return QStringLiteral("Processing %1/%2 albums...").arg(progress.done).arg(progress.total);
}

std::optional<double> BackgroundTasksPopover::genreProgress() const
{
    const GenreEnrichProgress progress = m_vm->library()->genreEnrichProgress();
    // No bar while idle or when total is not positive, which also avoids dividing by zero; e.g. 12
    // done of 40 gives 0.3.
    if (!m_vm->library()->genreEnrichRunning() || progress.total <= 0)
        return std::nullopt;
    return double(progress.done) / double(progress.total);
}

void BackgroundTasksPopover::updateGenres()
{
    m_genres->setStatus(genreStatus());
    m_genres->setActive(m_vm->library()->genreEnrichRunning());
    m_genres->setProgress(genreProgress());
}

void BackgroundTasksPopover::updateCaches()
{
    m_dr14->setStatus(cachedTracksText(m_vm->library()->dr14CacheCount()));
    m_waveforms->setStatus(cachedTracksText(m_vm->library()->waveformCacheCount()));
}

void BackgroundTasksPopover::updateOutputs()
{
    m_outputs->setStatus(
        QStringLiteral("%1 outputs \u00b7 polling every 10s").arg(m_vm->connection()->audioOutputs().size()));
    // The outputs row counts as active exactly while the connection is up.
    m_outputs->setActive(m_vm->connection()->connected());
}

void BackgroundTasksPopover::updateRadio()
{
    const bool on = m_vm->radio()->radioEnabled();
    // The row and its divider are shown and hidden together.
    m_radioDivider->setVisible(on);
    m_radio->setVisible(on);
}
