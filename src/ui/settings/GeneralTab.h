#pragma once

#include "core/AppSettings.h"
#include "core/MPDConf.h"
#include "ui/settings/SettingsForm.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class MaintenanceSection;
class MpdConfSection;
class OutcomeLine;
class QLineEdit;
class QWidget;
class TextLabel;

// The "General" tab of the settings window: the music library path, MPD's host, port and password, and
// the web services' credentials, each stored in AppSettings::shared() by its field (never for the value
// the field is filled with). The fields are filled once, when the tab is made; settings changed
// elsewhere later do not reach them, except that the password field shows the password of the server
// the host and port now name (empty for a server none was stored for).
//
// - The library path and the host are stored at every edit; the path as typed except that a leading "~"
//   is expanded to the home folder.
// - The port, the password and the web services' credentials are stored once their field's editing
//   has finished: Enter, leaving the field, or the tab being hidden (another tab chosen, the window
//   closed) or deleted. So a half-typed port is never stored, and the secure store (which may ask the
//   user to unlock it) is written once per change, not once per key.
// - The port is stored only when its whole text follows PortNumber; while it does not, the port rule
//   shows under the field and the stored port stays.
// - While credentials are kept for this run only (no secure store), a note beside the password and
//   beside the web services' keys says so.
// - "Test connection" asks MPD at the typed host and port for "status" on a connection of its own
//   (bounded as MPDConnectionTest says), sending the stored password, which the password field stores
//   as typed; a refused password shows what the player would say, with what to do. Each press clears the
//   shown result at once; only the newest press shows its outcome, so an earlier, slower test never replaces
//   it. A port text that is no port shows the port rule instead. An edit of the host, the port or the
//   password clears the outcome, and drops that of a test under way: it no longer tells of these fields.
//   The button keeps its size and place, with or without an outcome beside it.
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
    // Stores what was typed and not yet stored.
    ~GeneralTab() override;

    // The caption under the library path: the remote hint, else "Auto-detected from <file>", else
    // "music_directory from mpd.conf".
    static QString libraryCaption(bool remote, const std::optional<QString> &detectedConf);

    std::optional<TestResult> testResult() const { return m_testResult; }
    // The configuration file found when the tab was last shown; none before that or when none was found.
    std::optional<QString> detectedConf() const { return m_detectedConf; }
    // The configuration found when the tab was last shown (empty when none); none before it was shown.
    std::optional<MPDConf> mpdConf() const { return m_mpdConf; }
    MaintenanceSection *maintenance() const { return m_maintenance; }

    void chooseFolder();
    void testConnection();
    // Stores every field whose edit has not been stored yet (what hiding the tab does).
    void storeFinishedEdits();

Q_SIGNALS:
    // A connection test ended, whether or not its outcome is the one shown.
    void testFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildLibrarySection();
    void buildConnectionSection();
    void buildApiSection();
    void buildMaintenanceSections();
    QLineEdit *addCredentialRow(QVBoxLayout *rows, const QString &label, const QString &placeholder,
                                const QString &name, const QString &value);
    void storeMusicPath(const QString &text);
    // Makes `edit` store its text through `store` once its editing has finished, when it was edited.
    void storeWhenFinished(QLineEdit *edit, std::function<void(const QString &)> store);
    void storeFinishedEdit(std::size_t index);
    void showPasswordOfServer();
    TextLabel *runOnlyNote(const QString &name);
    void updateView();
    void forgetTestResult();
    QCoro::Task<> runTest(QString host, quint16 port, int number);

    std::optional<TestResult> m_testResult;
    std::optional<QString> m_detectedConf;
    std::optional<MPDConf> m_mpdConf;
    int m_newestTest = 0;

    struct FinishedField {
        QLineEdit *edit = nullptr;
        std::function<void(const QString &)> store;
        bool edited = false; // edited since its text was last stored
    };
    std::vector<FinishedField> m_finishedFields;

    QLineEdit *m_musicField = nullptr;
    QLineEdit *m_hostField = nullptr;
    QLineEdit *m_portField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    TextLabel *m_portRule = nullptr;
    TextLabel *m_passwordNote = nullptr;
    TextLabel *m_keysNote = nullptr;
    TextLabel *m_libraryCaption = nullptr;
    OutcomeLine *m_testOutcome = nullptr;
    QWidget *m_remoteNote = nullptr;
    QWidget *m_mpdConfBox = nullptr;
    MpdConfSection *m_mpdConfSection = nullptr;
    MaintenanceSection *m_maintenance = nullptr;
};
