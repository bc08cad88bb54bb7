#pragma once

#include "core/RebuildPlan.h"

#include <QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class ActivitySpinner;
class OutcomeLine;
class QPushButton;
class TextLabel;

// The "Maintenance" section of the General tab: "Rebuild MPD Database" and "Purge Metadata Caches".
// It only shows and starts the work of the process-wide DatabaseRebuild and MetadataCachePurge, so a
// rebuild or purge goes on when the settings window closes.
//
// - The plan is surveyed every time the tab is shown (refreshPlan) and again at each press of
//   "Rebuild", whose confirmation ("Rebuild MPD Database?", a destructive "Rebuild" and "Cancel") says
//   what that plan will do. A refused plan disables the button and says why on a line of its own.
// - While a rebuild runs a small spinner stands in for the button; its outcome stays on the result
//   line, green or orange, until the next rebuild starts.
// - "Purge" is disabled while a purge runs; a purge shows no message.
class MaintenanceSection : public QWidget {
    Q_OBJECT

public:
    explicit MaintenanceSection(QWidget *parent = nullptr);

    // Surveys the plan anew (off the GUI thread) and shows what it allows.
    void refreshPlan();
    // The plan of the last survey; none before the first has ended.
    std::optional<RebuildPlan> plan() const { return m_plan; }
    // The confirmation while it is open, else none.
    QMessageBox *confirmation() const { return m_confirmation; }

    void askToRebuild();

Q_SIGNALS:
    // A survey has ended and its plan is shown.
    void planChanged();

private:
    QWidget *buildRebuildRow();
    QWidget *buildPurgeRow();
    QCoro::Task<> survey(bool thenConfirm);
    void confirm(const RebuildPlan &plan);
    void updateView();

    std::optional<RebuildPlan> m_plan;
    int m_newestSurvey = 0;
    bool m_confirmWanted = false; // "Rebuild" was pressed; the next plan is to be confirmed
    QPointer<QMessageBox> m_confirmation;

    TextLabel *m_rebuildCaption = nullptr;
    QPushButton *m_rebuildButton = nullptr;
    ActivitySpinner *m_spinner = nullptr;
    TextLabel *m_refusal = nullptr;
    OutcomeLine *m_result = nullptr;
    QPushButton *m_purgeButton = nullptr;
};
