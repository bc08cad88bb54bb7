#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The process-wide settings object. Plain settings persist in QSettings, credentials in the secure
// credential store. Every getter may be called from any thread.
class AppSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString musicLibraryPath READ musicLibraryPath WRITE setMusicLibraryPath NOTIFY musicLibraryPathChanged)
    Q_PROPERTY(QString mpdHost READ mpdHost WRITE setMpdHost NOTIFY mpdHostChanged)
    Q_PROPERTY(qint64 mpdPort READ mpdPort WRITE setMpdPort NOTIFY mpdPortChanged)
    Q_PROPERTY(QString mpdPassword READ mpdPassword WRITE setMpdPassword NOTIFY mpdPasswordChanged)
    Q_PROPERTY(bool hasCompletedSetup READ hasCompletedSetup WRITE setHasCompletedSetup NOTIFY hasCompletedSetupChanged)
    Q_PROPERTY(QString lastfmApiKey READ lastfmApiKey WRITE setLastfmApiKey NOTIFY lastfmApiKeyChanged)
    Q_PROPERTY(QString discogsKey READ discogsKey WRITE setDiscogsKey NOTIFY discogsKeyChanged)
    Q_PROPERTY(QString discogsSecret READ discogsSecret WRITE setDiscogsSecret NOTIFY discogsSecretChanged)
    Q_PROPERTY(QString sampleRateDeviceUID READ sampleRateDeviceUID WRITE setSampleRateDeviceUID NOTIFY sampleRateDeviceUIDChanged)

public:
    static AppSettings *shared();

    QString musicLibraryPath() const;
    QString mpdHost() const;
    qint64 mpdPort() const;
    QString mpdPassword() const;
    bool hasCompletedSetup() const;
    QString lastfmApiKey() const;
    QString discogsKey() const;
    QString discogsSecret() const;
    QString sampleRateDeviceUID() const;

    void setMusicLibraryPath(const QString &value);
    void setMpdHost(const QString &value);
    void setMpdPort(qint64 value);
    void setMpdPassword(const QString &value);
    void setHasCompletedSetup(bool value);
    void setLastfmApiKey(const QString &value);
    void setDiscogsKey(const QString &value);
    void setDiscogsSecret(const QString &value);
    void setSampleRateDeviceUID(const QString &value);

    // Locations of the outside programs, looked up once per run; none when not found.
    static std::optional<QString> ffmpegPath();
    static std::optional<QString> ffprobePath();
    static std::optional<QString> mpdPath();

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

private:
    AppSettings();
    struct Private;
    Private *d;
};
