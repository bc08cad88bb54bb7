#pragma once

#include "core/MPDConnectionTest.h"
#include "core/MusicSources.h"
#include "core/ProgramFinder.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the first-run setup page does, without its widgets: it checks the outside programs, shows or
// writes MPD's configuration file and starts MPD from it, takes MPD's host and port with a connection
// test, and lists and adds the music sources (links inside the music folder).
//
// Everything the user edits stays here until complete(), which stores the music folder, host, port and
// the completed flag and asks MPD to update its database when there are sources (without waiting).
// Files are written only by generateConf() (the configuration) and addSource() (a link).
//
// Rules kept throughout:
// - The music folder has a leading "~" expanded wherever it is used and must then be absolute;
//   otherwise generating, adding a source and completing are refused.
// - The port follows PortNumber: generating, testing and completing act only on a valid port.
// - A missing mpd blocks only what needs MPD on this machine (MpdHost::isThisMachine): with a host
//   that is another machine, the connection and the sources stay available.
// - A configuration file outside the home folder belongs to the system-wide MPD
//   (MPDConfFile::isUsersOwn): it is kept apart from the user's own (systemConf()), and a system MPD
//   that answers on its port gives a note to pick another port. The folder chosen here then outlives
//   that file at later starts, unless the port chosen is the file's (AppSettings).
// - MPD is started through MpdService::startOwn; once it has started the connection is tested again.
//
// changed() follows every change of state; sourcesChanged() and dependenciesChanged() come first when
// those lists were read again.
class FirstRunSetup : public QObject {
    Q_OBJECT

public:
    struct TestResult {
        bool success = false;
        QString message;
        std::optional<MPDConnectionTest::Outcome> outcome;
    };

    // Starts from the detected configuration and the stored settings.
    explicit FirstRunSetup(QObject *parent = nullptr);

    QString musicPath() const { return m_musicPath; }
    QString mpdHost() const { return m_mpdHost; }
    QString mpdPort() const { return m_mpdPort; }
    std::optional<QString> detectedConf() const { return m_detectedConf; }
    std::optional<QString> systemConf() const { return m_systemConf; }
    ProgramFinder::DependencyStatus dependencies() const { return m_deps; }
    QList<MusicSource> sources() const { return m_sources; }
    std::optional<TestResult> testResult() const { return m_testResult; }
    bool isTesting() const { return m_testing; }
    bool confGenerated() const { return m_confGenerated; }
    std::optional<QString> confError() const { return m_confError; }
    std::optional<QString> backupNote() const { return m_backupNote; }
    // "Starting MPD…", "MPD started" or why not.
    std::optional<QString> mpdStartText() const { return m_mpdStartText; }
    bool mpdStartFailed() const { return m_mpdStartFailed; }
    bool isStartingMpd() const { return m_startingMpd; }
    std::optional<QString> sourceError() const { return m_sourceError; }
    std::optional<QString> systemPortNote() const { return m_systemPortNote; }
    bool isVerifying() const { return m_verifying; }

    QString expandedMusicPath() const;
    bool musicPathUsable() const;
    std::optional<quint16> port() const;
    bool mpdFound() const { return m_deps.mpd.has_value(); }
    bool blockedByMissingMpd() const;
    bool userConfDetected() const { return m_detectedConf.has_value(); }
    // Whether starting MPD may help: the last test could not connect to MPD on this machine, for which
    // the user's own configuration exists.
    bool offersMpdStart() const;
    bool canComplete() const;

    void setMusicPath(const QString &path);
    void setMpdHost(const QString &host);
    void setMpdPort(const QString &port);
    void refreshSources();
    void generateConf();
    QCoro::Task<> startMpd();
    void testConnection();
    // Links `folder` into the music folder under the folder's own name.
    void addSource(const QString &folder);
    // Stores the settings; false (and nothing stored) when canComplete() is false.
    bool complete();
    // Looks the outside programs up again.
    QCoro::Task<> verifyAgain();

Q_SIGNALS:
    void changed();
    void sourcesChanged();
    void dependenciesChanged();
    // After each finished connection test, MPD start and dependency check.
    void testFinished();
    void mpdStartFinished();
    void dependenciesChecked();

private:
    // The prerequisites as the programs' paths are known now, with the configuration file found.
    void readDependencies(const std::optional<QString> &confPath);
    QCoro::Task<> runConnectionTest(QString host, quint16 port);
    QCoro::Task<> checkSystemInstance(QString host, quint16 port);

    QString m_musicPath;
    QString m_mpdHost;
    QString m_mpdPort;
    std::optional<QString> m_detectedConf;
    std::optional<QString> m_systemConf; // a detected file outside the home folder
    ProgramFinder::DependencyStatus m_deps;
    QList<MusicSource> m_sources;
    std::optional<TestResult> m_testResult;
    bool m_testing = false;
    bool m_confGenerated = false;
    std::optional<QString> m_confError;
    std::optional<QString> m_backupNote;
    std::optional<QString> m_mpdStartText;
    bool m_mpdStartFailed = false;
    bool m_startingMpd = false;
    std::optional<QString> m_sourceError;
    std::optional<QString> m_systemPortNote;
    bool m_verifying = false;
};
