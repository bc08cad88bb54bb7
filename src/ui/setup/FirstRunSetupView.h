#pragma once

#include "core/AppSettings.h"
#include "core/MPDConnectionTest.h"

#include <QCoroTask>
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

// The first-run setup: one page of 560 × 560 px, smaller only where the screen has no room (its form
// scrolls inside it), that checks the outside programs, shows or writes MPD's configuration file and
// starts MPD from it, takes MPD's host and port with a connection test, and lists and adds the music
// sources (links inside the music folder).
//
// Everything the user edits stays in the page until "Start", which stores the music folder, host,
// port and the completed flag, asks MPD to update its database when there are sources (without
// waiting), and calls onComplete. Files are written only by "Generate mpd.conf" (the configuration)
// and "Add source..." (a link).
//
// Rules kept throughout:
// - The music folder has a leading "~" expanded wherever it is used and must then be absolute;
//   otherwise "Generate mpd.conf", "Add source..." and "Start" are disabled and one line says why.
// - The port follows PortNumber: "Generate", "Test" and "Start" act only on a valid port; otherwise
//   the port's line shows the rule and "Start" is disabled.
// - A missing mpd blocks only what needs MPD on this machine: with a host that is not this machine,
//   the connection, the sources and the footer's buttons stay available. A missing ffmpeg or ffprobe
//   only warns.
// - A configuration file outside the home folder belongs to the system-wide MPD: the page names it
//   and offers to write the user's own file. "Generate mpd.conf" stays available beside the user's own
//   file too, so that a file MPD refuses can be written again (the replaced file is kept).
// - MPD is started through MpdService::startOwn; once it has started the connection is tested again.
class FirstRunSetupView : public QWidget {
    Q_OBJECT

public:
    explicit FirstRunSetupView(std::function<void()> onComplete, QWidget *parent = nullptr);

    // Whether a host names this machine: "localhost", "127.0.0.1", "::1" or a local socket path.
    static bool isLocalHost(const QString &host);

    QSize sizeHint() const override;

Q_SIGNALS:
    // After each finished connection test, MPD start and dependency check; for those who wait on them.
    void testFinished();
    void mpdStartFinished();
    void dependenciesChecked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TestResult {
        bool success = false;
        QString message;
        std::optional<MPDConnectionTest::Outcome> outcome;
    };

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
    void generateConf();
    void testConnection();
    void addSource();
    void refreshSources();
    void saveAndComplete();
    void setMusicPath(const QString &path);
    void readDependencies();

    QCoro::Task<> runConnectionTest(QString host, quint16 port);
    QCoro::Task<> startMpd();
    QCoro::Task<> verifyAgain();
    QCoro::Task<> checkSystemInstance(QString host, quint16 port);

    // Facts derived from the state.
    QString expandedMusicPath() const;
    bool musicPathUsable() const;
    std::optional<quint16> port() const;
    bool mpdFound() const { return m_deps.mpd.has_value(); }
    bool blockedByMissingMpd() const;
    bool userConfDetected() const;

    std::function<void()> m_onComplete;

    // The page's state.
    QString m_musicPath;
    QString m_mpdHost;
    QString m_mpdPort;
    std::optional<QString> m_detectedConf;
    std::optional<QString> m_systemConf; // a detected file outside the home folder
    AppSettings::DependencyStatus m_deps;
    QList<AppSettings::MusicSource> m_sources;
    std::optional<TestResult> m_testResult;
    bool m_testing = false;
    bool m_confGenerated = false;
    std::optional<QString> m_confError;
    std::optional<QString> m_backupNote;
    std::optional<QString> m_mpdStartText; // "MPD started" or why not
    bool m_mpdStartFailed = false;
    bool m_startingMpd = false;
    std::optional<QString> m_sourceError;
    std::optional<QString> m_systemPortNote;
    bool m_verifying = false;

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
