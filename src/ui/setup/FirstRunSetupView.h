#pragma once

#include "player/FirstRunSetup.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class OutcomeLine;
class SymbolLabel;
class TextLabel;

// The first-run setup page: one page of 560 × 560 px, smaller only where the screen has no room (its form
// scrolls inside it), that shows a FirstRunSetup and hands the user's edits and clicks to it. Its four
// numbered sections (prerequisites, MPD's configuration, the connection, the music sources) and its
// footer follow the set-up's state; "Start" stores through FirstRunSetup::complete() and then calls
// onComplete. What the buttons do, and the rules about what is available when, are the set-up's.
class FirstRunSetupView : public QWidget {
    Q_OBJECT

public:
    explicit FirstRunSetupView(std::function<void()> onComplete, QWidget *parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    // After each finished connection test, MPD start and dependency check; for those who wait on them.
    void testFinished();
    void mpdStartFinished();
    void dependenciesChecked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    QWidget *buildHeader();
    QWidget *dependenciesSection();
    QWidget *depRow(const QString &name, const std::optional<QString> &path);
    QWidget *mpdConfSection();
    QWidget *connectionSection();
    QWidget *sourcesSection();
    QWidget *buildFooter();
    void rebuildDependencyRows();
    void rebuildSourceRows();
    void updateView();

    void chooseFolder();
    void addSource();
    void saveAndComplete();

    std::function<void()> m_onComplete;
    FirstRunSetup *m_setup = nullptr;

    // Widgets that follow the state.
    QVBoxLayout *m_depRows = nullptr;
    QWidget *m_installHint = nullptr;
    TextLabel *m_installCommand = nullptr;
    QPushButton *m_verifyButton = nullptr;
    QWidget *m_mpdConfSection = nullptr;
    QWidget *m_confDetectedRow = nullptr;
    TextLabel *m_confDetectedPath = nullptr;
    QWidget *m_systemConfRow = nullptr;
    TextLabel *m_systemConfPath = nullptr;
    TextLabel *m_systemPortLabel = nullptr;
    QWidget *m_confMissingRow = nullptr;
    QWidget *m_generateRows = nullptr;
    QVBoxLayout *m_musicRowSlot2 = nullptr;
    QVBoxLayout *m_musicRowSlot3 = nullptr;
    QWidget *m_musicRow = nullptr;
    QLineEdit *m_musicField = nullptr;
    TextLabel *m_pathError = nullptr;
    QPushButton *m_generateButton = nullptr;
    QWidget *m_confCreated = nullptr;
    TextLabel *m_confCreatedLabel = nullptr;
    TextLabel *m_confErrorLabel = nullptr;
    TextLabel *m_backupLabel = nullptr;
    TextLabel *m_mpdStartLabel = nullptr;
    QWidget *m_connectionSection = nullptr;
    QLineEdit *m_hostField = nullptr;
    QLineEdit *m_portField = nullptr;
    TextLabel *m_portError = nullptr;
    TextLabel *m_mpdMissingNote = nullptr;
    QWidget *m_sourcesSection = nullptr;
    QVBoxLayout *m_sourceRows = nullptr;
    TextLabel *m_noSources = nullptr;
    QPushButton *m_addSourceButton = nullptr;
    TextLabel *m_sourceErrorLabel = nullptr;
    OutcomeLine *m_outcome = nullptr;
    QPushButton *m_startMpdButton = nullptr;
    QWidget *m_noSourcesNote = nullptr;
    QPushButton *m_testButton = nullptr;
    QAbstractButton *m_startButton = nullptr;
};
