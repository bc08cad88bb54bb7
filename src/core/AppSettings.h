#pragma once

#include "core/MPDConf.h"

#include <QFuture>
#include <QObject>
#include <QString>

class SecretStore;

// The process-wide settings: where MPD listens and how to log in, MPD's music folder, the first-run flag,
// the web services' credentials and the device whose sample rate follows the music. The outside
// programs' locations are ProgramFinder's, the music sources MusicSources' and MPD's own configuration
// file MPDConfFile's.
//
// Plain settings persist in QSettings (organisation and application "Quenlark") under the keys
// "musicLibraryPath", "mpdHost", "mpdPort" (an integer), "hasCompletedSetup" (a boolean) and
// "sampleRateDeviceUID" and "analysisApplication" (the program that "Open in …" starts for audio
// analysis: a name found on the PATH or a path; empty for none). The credentials ("mpdPassword",
// "lastfmApiKey", "discogsKey", "discogsSecret") live in the secure store given to setSecretStore (the key as
// the entry name) and never in plain preferences; they are read once and then held in memory. A secure store
// may take a while to answer (a keyring service that starts), so the object reads them on a thread of its own
// from the moment it is made: a getter or setter of a credential waits until they have been read, and
// credentialsRead() tells without waiting. Without a store, or once it has failed, they are held for
// the run only, and one warning says so; credentialsKeptForThisRunOnly() tells, and the shared object
// emits credentialStorageChanged() when that becomes so.
//
// The MPD password belongs to the server (host and port, compared exactly) it was stored for, which
// "mpdPasswordServer" records as "<host>:<port>" beside the plain settings: mpdPassword() gives it only
// while mpdHost() and mpdPort() name that server, so a changed server gets no password until one is
// stored for it, and gets the old one back when the settings name the old server again. A password
// stored before servers were recorded belongs to the server the settings name when it is first read.
//
// Every assignment writes its store, also when the value is the same; the change signal is emitted
// only when the value differs. Settings are assigned on the GUI thread; every getter may be called
// from any thread. mpdPort() always lies within 1 to 65535.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString musicLibraryPath READ musicLibraryPath WRITE setMusicLibraryPath NOTIFY
                   musicLibraryPathChanged)
    Q_PROPERTY(QString mpdHost READ mpdHost WRITE setMpdHost NOTIFY mpdHostChanged)
    Q_PROPERTY(qint64 mpdPort READ mpdPort WRITE setMpdPort NOTIFY mpdPortChanged)
    Q_PROPERTY(QString mpdPassword READ mpdPassword WRITE setMpdPassword NOTIFY mpdPasswordChanged)
    Q_PROPERTY(bool hasCompletedSetup READ hasCompletedSetup WRITE setHasCompletedSetup NOTIFY
                   hasCompletedSetupChanged)
    Q_PROPERTY(QString lastfmApiKey READ lastfmApiKey WRITE setLastfmApiKey NOTIFY lastfmApiKeyChanged)
    Q_PROPERTY(QString discogsKey READ discogsKey WRITE setDiscogsKey NOTIFY discogsKeyChanged)
    Q_PROPERTY(QString discogsSecret READ discogsSecret WRITE setDiscogsSecret NOTIFY discogsSecretChanged)
    Q_PROPERTY(QString sampleRateDeviceUID READ sampleRateDeviceUID WRITE setSampleRateDeviceUID NOTIFY
                   sampleRateDeviceUIDChanged)
    Q_PROPERTY(QString analysisApplication READ analysisApplication WRITE setAnalysisApplication NOTIFY
                   analysisApplicationChanged)

public:
    // The one settings object, made on first use from the preferences, the secret store and the
    // detected MPD configuration. A stored host and port win over the configuration's. The
    // configuration's music folder wins over a stored one when the file configures the MPD on the port
    // connected to (MPDConfFile::configuresServerOn); a system-wide file of another port leaves a stored
    // folder as it is.
    static AppSettings *shared();

    // The store of the credentials of every settings object made from now on, and of every assignment
    // from now on; none keeps them in memory. Not owned: it must outlive its use. Installing a store
    // forgets that an earlier one failed.
    static void setSecretStore(SecretStore *store);

    // Makes a settings object as shared() does, from the stores and the given detection result. The
    // program uses shared(); separate objects are for tests, which need to re-read the stores.
    explicit AppSettings(const MPDConf &detected, QObject *parent = nullptr);
    ~AppSettings() override;

    // Finishes once the credentials have been read from their stores.
    QFuture<void> credentialsRead() const;
    // Whether credentials stored now are lost at the end of the run: no secure store is installed, or it
    // has failed.
    static bool credentialsKeptForThisRunOnly();

    QString musicLibraryPath() const;
    QString mpdHost() const;
    qint64 mpdPort() const;
    // The password of the server mpdHost() and mpdPort() name; empty when none was stored for it.
    QString mpdPassword() const;
    // The password stored for host:port; empty when the stored one belongs to another server.
    QString mpdPasswordFor(const QString &host, qint64 port) const;
    bool hasCompletedSetup() const;
    QString lastfmApiKey() const;
    QString discogsKey() const;
    QString discogsSecret() const;
    QString sampleRateDeviceUID() const;
    QString analysisApplication() const;

    void setMusicLibraryPath(const QString &value);
    void setMpdHost(const QString &value);
    // A port outside 1 to 65535 is ignored (the setting keeps its value).
    void setMpdPort(qint64 value);
    // Stores the password of the server mpdHost() and mpdPort() name now (empty: none).
    void setMpdPassword(const QString &value);
    void setHasCompletedSetup(bool value);
    void setLastfmApiKey(const QString &value);
    void setDiscogsKey(const QString &value);
    void setDiscogsSecret(const QString &value);
    void setSampleRateDeviceUID(const QString &value);
    void setAnalysisApplication(const QString &value);

Q_SIGNALS:
    void musicLibraryPathChanged();
    void mpdHostChanged();
    void mpdPortChanged();
    void mpdPasswordChanged();
    void hasCompletedSetupChanged();
    void lastfmApiKeyChanged();
    void discogsKeyChanged();
    void discogsSecretChanged();
    void sampleRateDeviceUIDChanged();
    void analysisApplicationChanged();
    // Emitted by the shared object, on its thread, when credentials become kept for this run only.
    void credentialStorageChanged();

private:
    struct Private;
    Private *d;
};
