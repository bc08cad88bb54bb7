/*
 * Builds the rebuild and purge rows once and keeps them in step with the shared DatabaseRebuild
 * and MetadataCachePurge, whose change signals call updateView. A press of "Rebuild" goes
 * askToRebuild, then survey(true), then confirm, and the dialog's "Rebuild" starts the shared
 * rebuild with the plan it described. survey is a coroutine: m_newestSurvey numbers each run so
 * only the newest one's plan is applied, and m_confirmWanted carries a press across surveys until
 * one ends. updateView derives every changing widget from m_plan, m_confirmWanted and the shared
 * objects' state, so it can be called at any time.
 */
#include "ui/settings/MaintenanceSection.h"

#include "core/AppSettings.h"
#include "core/MetadataCachePurge.h"
#include "core/MpdHost.h"
#include "player/DatabaseRebuild.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/OutcomeLine.h"
#include "ui/kit/TextLabel.h"
#include "ui/settings/SettingsForm.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Shown while no plan is known yet, and for a plan that stops MPD or is refused (see updateView).
const QString kStopCaption =
    QStringLiteral("Fixes duplicate entries and stale data. Stops MPD, deletes database, and restarts.");
const QString kRescanCaption =
    QStringLiteral("Fixes duplicate entries and stale data. MPD re-reads every file of its music folder.");

// A row of a title over a caption on the left and the given control on the right.
QHBoxLayout *actionRow(const QString &title, TextLabel *caption)
{
    // The text column takes stretch 1, so whatever control the caller appends afterwards sits at
    // the right edge.
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextLabel(title));
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    return row;
}

} // namespace

MaintenanceSection::MaintenanceSection(QWidget *parent) : QWidget(parent)
{
    auto *column = bareColumn(this, 8);
    column->addWidget(buildRebuildRow());
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    column->addWidget(buildPurgeRow());
    // Both connections use this section as context, so they end when it is deleted; either signal
    // redraws the whole section.
    connect(DatabaseRebuild::shared(), &DatabaseRebuild::changed, this, &MaintenanceSection::updateView);
    connect(MetadataCachePurge::shared(), &MetadataCachePurge::runningChanged, this,
            &MaintenanceSection::updateView);
    // First drawing, before any survey: with no plan the stop caption shows and the button is
    // enabled.
    updateView();
}

QWidget *MaintenanceSection::buildRebuildRow()
{
    auto *box = new QWidget;
    auto *column = bareColumn(box, 4);
    // Starts as the stop text; updateView swaps in the rescan text once a plan that neither stops
    // MPD nor is refused is known.
    m_rebuildCaption =
        SettingsForm::caption(kStopCaption, SystemColor::Secondary, QStringLiteral("rebuildCaption"));
    QHBoxLayout *row = actionRow(QStringLiteral("Rebuild MPD Database"), m_rebuildCaption);
    m_spinner = new ActivitySpinner;
    m_spinner->setObjectName(QStringLiteral("rebuildSpinner"));
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_rebuildButton = new QPushButton(QStringLiteral("Rebuild"));
    m_rebuildButton->setObjectName(QStringLiteral("rebuildButton"));
    connect(m_rebuildButton, &QPushButton::clicked, this, &MaintenanceSection::askToRebuild);
    row->addWidget(m_rebuildButton, 0, Qt::AlignVCenter);
    column->addLayout(row);

    // Left empty here; it gets the refused plan's note in updateView.
    m_refusal = SettingsForm::caption({}, SystemColor::Orange, QStringLiteral("rebuildRefusal"));
    column->addWidget(m_refusal);

    m_result = new OutcomeLine({.failureSymbol = QStringLiteral("exclamationmark.triangle.fill"),
                                .failureColor = SystemColor::Orange,
                                .spacing = 6,
                                .markAlignment = Qt::AlignTop},
                               QStringLiteral("rebuildResultText"));
    m_result->setObjectName(QStringLiteral("rebuildResult"));
    column->addWidget(m_result);
    return box;
}

QWidget *MaintenanceSection::buildPurgeRow()
{
    auto *box = new QWidget;
    QHBoxLayout *row =
        actionRow(QStringLiteral("Purge Metadata Caches"),
                  SettingsForm::caption(
                      QStringLiteral("Clears cached genres, covers, and API results. Re-fetches using "
                                     "current API keys."),
                      SystemColor::Secondary));
    // This layout is set straight on the box, so its margins are zeroed here.
    row->setContentsMargins(0, 0, 0, 0);
    m_purgeButton = new QPushButton(QStringLiteral("Purge"));
    m_purgeButton->setObjectName(QStringLiteral("purgeButton"));
    // Nothing is shown for a purge; the button comes back only through runningChanged calling
    // updateView.
    connect(m_purgeButton, &QPushButton::clicked, this, [] { MetadataCachePurge::shared()->start(); });
    row->addWidget(m_purgeButton, 0, Qt::AlignVCenter);
    box->setLayout(row);
    return box;
}

void MaintenanceSection::refreshPlan()
{
    survey(false);
}

void MaintenanceSection::askToRebuild()
{
    // A press while another press is waiting for its survey, or while a rebuild runs, is ignored.
    if (m_confirmWanted || DatabaseRebuild::shared()->inProgress())
        return;
    survey(true);
}

QCoro::Task<> MaintenanceSection::survey(bool thenConfirm)
{
    // The section may be deleted while the survey is awaited; the QPointer turns null then, where
    // `this` would dangle.
    QPointer<MaintenanceSection> self(this);
    // Example: refreshPlan starts survey 1, then a press starts survey 2; when 1 ends, 1 != 2 and
    // it is dropped, and survey 2 shows its plan and confirms.
    const int number = ++m_newestSurvey;
    // OR-ing keeps a pending press: a refreshPlan started after a press passes false, yet the
    // newest survey must still confirm.
    m_confirmWanted = m_confirmWanted || thenConfirm;
    // Disables the button at once when a press is now waiting.
    updateView();
    // Whether MPD is remote is judged from the host stored when this survey starts.
    const bool remote = MpdHost::isRemote(AppSettings::shared()->mpdHost());
    const RebuildPlan plan = co_await DatabaseRebuild::shared()->survey(remote);
    // Only the newest survey shows; it also answers a press of "Rebuild" made while an older one ran.
    if (!self || number != self->m_newestSurvey)
        co_return;
    // Takes and clears the pending press, so the button is enabled again and the next press can
    // survey anew.
    const bool confirm = std::exchange(self->m_confirmWanted, false);
    self->m_plan = plan;
    self->updateView();
    Q_EMIT self->planChanged();
    // A refused plan opens no dialog; its note shows on the refusal line instead.
    if (confirm && plan.way != RebuildPlan::Way::Refused)
        self->confirm(plan);
}

void MaintenanceSection::confirm(const RebuildPlan &plan)
{
    // Parented to the section and deleted on close, so the QPointer m_confirmation becomes null
    // once it closes.
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Rebuild MPD Database?"),
                                plan.confirmationText(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("rebuildConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *rebuild = box->addButton(QStringLiteral("Rebuild"), QMessageBox::DestructiveRole);
    rebuild->setObjectName(QStringLiteral("confirmRebuildButton"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelRebuildButton"));
    // Cancel is both default and escape button, so neither Enter nor Esc starts a rebuild.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The plan is captured by value: the rebuild runs exactly the plan the dialog described, even
    // if a later survey changes m_plan.
    connect(box, &QMessageBox::buttonClicked, this, [plan, rebuild](QAbstractButton *button) {
        if (button == rebuild)
            DatabaseRebuild::shared()->start(plan);
    });
    m_confirmation = box;
    // open() returns at once; the choice arrives later through buttonClicked.
    box->open();
}

void MaintenanceSection::updateView()
{
    const DatabaseRebuild *rebuild = DatabaseRebuild::shared();
    const bool running = rebuild->inProgress();
    const bool refused = m_plan && m_plan->way == RebuildPlan::Way::Refused;
    // Example: no plan yet gives the stop caption; a plan that neither stops MPD nor is refused
    // gives the rescan caption.
    m_rebuildCaption->setText(!m_plan || m_plan->stopsMpd() || refused ? kStopCaption : kRescanCaption);
    m_spinner->setVisible(running);
    m_rebuildButton->setVisible(!running);
    // Disabled both for a refused plan and while a press waits for its survey.
    m_rebuildButton->setEnabled(!refused && !m_confirmWanted);
    m_refusal->setText(refused ? m_plan->note : QString());
    m_refusal->setVisible(refused);
    m_purgeButton->setEnabled(!MetadataCachePurge::shared()->running());

    // The outcome belongs to the shared rebuild, not to this section, so a new section shows the
    // last outcome too.
    const std::optional<DatabaseRebuild::Outcome> outcome = rebuild->result();
    if (!outcome) {
        m_result->hide();
        return;
    }
    // A success shows a fixed text; a failure shows the rebuild's own message.
    m_result->showOutcome(outcome->success,
                          outcome->success
                              ? QStringLiteral("Database rebuilt \u2014 library will reload automatically")
                              : outcome->message);
}
