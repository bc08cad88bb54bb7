#pragma once

#include "core/AppSettings.h"
#include "ui/settings/SettingsForm.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class MaintenanceSection;
class MpdConfSection;
class OutcomeLine;
class QLineEdit;
class QWidget;
class TextLabel;

// The "General" tab of the settings window: the music library path, MPD's host, port and password, and
// the web services' credentials, each stored in AppSettings::shared() at every edit of its field (never
// for the value the field is filled with). The fields are filled once, when the tab is made; settings
// changed elsewhere later do not reach them.
//
// - The library path is stored as typed except that a leading "~" is expanded to the home folder.
// - The port is stored only when it follows PortNumber; any other text stores nothing and says nothing.
// - "Test connection" asks MPD at the typed host and port for "status" on a connection of its own
//   (bounded as MPDConnectionTest says), sending the stored password, which the password field stores
//   as typed. Each press clears the shown result at once; only the newest press shows its outcome, so
//   an earlier, slower test never replaces it. A port text that is no port shows the port rule instead.
// - Every time the tab is shown it looks for MPD's configuration file again (detectedConf(), mpdConf()),
//   shows its health checks (MpdConfSection) and surveys how a database rebuild would go
//   (MaintenanceSection).
class GeneralTab : public SettingsForm {
    Q_OBJECT

public:
    struct TestResult {
        bool success = false;
        QString message; // "Connected", or what went wrong
    };

    explicit GeneralTab(QWidget *parent = nullptr);

    // Whether a typed host names another machine: any text other than empty, "localhost", "127.0.0.1"
    // and "::1", compared without case and without trimming.
    static bool isRemote(const QString &host);
    // The caption under the library path: the remote hint, else "Auto-detected from <file>", else
    // "music_directory from mpd.conf".
    static QString libraryCaption(bool remote, const std::optional<QString> &detectedConf);

    std::optional<TestResult> testResult() const { return m_testResult; }
    // The configuration file found when the tab was last shown; none before that or when none was found.
    std::optional<QString> detectedConf() const { return m_detectedConf; }
    // The configuration found when the tab was last shown (empty when none); none before it was shown.
    std::optional<AppSettings::MPDConf> mpdConf() const { return m_mpdConf; }
    MaintenanceSection *maintenance() const { return m_maintenance; }

    void chooseFolder();
    void testConnection();

Q_SIGNALS:
    // A connection test ended, whether or not its outcome is the one shown.
    void testFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLibrarySection();
    void buildConnectionSection();
    void buildApiSection();
    void buildMaintenanceSections();
    QLineEdit *addCredentialRow(QVBoxLayout *rows, const QString &label, const QString &placeholder,
                                const QString &name, const QString &value);
    void storeMusicPath(const QString &text);
    void updateView();
    QCoro::Task<> runTest(QString host, quint16 port, int number);

    std::optional<TestResult> m_testResult;
    std::optional<QString> m_detectedConf;
    std::optional<AppSettings::MPDConf> m_mpdConf;
    int m_newestTest = 0;

    QLineEdit *m_musicField = nullptr;
    QLineEdit *m_hostField = nullptr;
    QLineEdit *m_portField = nullptr;
    TextLabel *m_libraryCaption = nullptr;
    OutcomeLine *m_testOutcome = nullptr;
    QWidget *m_remoteNote = nullptr;
    QWidget *m_mpdConfBox = nullptr;
    MpdConfSection *m_mpdConfSection = nullptr;
    MaintenanceSection *m_maintenance = nullptr;
};
