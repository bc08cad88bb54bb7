#include "core/AppSettings.h"

#include "core/Diagnostics.h"
#include "core/MPDConfFile.h"
#include "core/SecretStore.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QReadWriteLock>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

const QString keyMusicLibraryPath = QStringLiteral("musicLibraryPath");
const QString keyMpdHost = QStringLiteral("mpdHost");
const QString keyMpdPort = QStringLiteral("mpdPort");
const QString keyMpdPassword = QStringLiteral("mpdPassword");
const QString keyMpdPasswordServer = QStringLiteral("mpdPasswordServer");
const QString keyHasCompletedSetup = QStringLiteral("hasCompletedSetup");
const QString keyLastfmApiKey = QStringLiteral("lastfmApiKey");
const QString keyDiscogsKey = QStringLiteral("discogsKey");
const QString keyDiscogsSecret = QStringLiteral("discogsSecret");
const QString keySampleRateDeviceUID = QStringLiteral("sampleRateDeviceUID");
const QString keyAnalysisApplication = QStringLiteral("analysisApplication");

constexpr qint64 defaultPort = 6600;

// How the server a password belongs to is recorded: "<host>:<port>", the host exactly as stored.
QString serverKey(const QString &host, qint64 port)
{
    return host + u':' + QString::number(port);
}

bool isPort(qint64 port)
{
    return port >= 1 && port <= 65535;
}

std::atomic<SecretStore *> secretStore{nullptr};

// Set once the secure store has failed (or none was there); from then on credentials are held in memory only.
std::atomic<bool> secureStoreFailed{false};

// The shared settings object once it is made: it tells its users when the secure store is lost.
std::atomic<AppSettings *> sharedSettings{nullptr};

// The one thread that reads the credentials of every settings object.
QThreadPool *credentialPool()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return pool;
}

void secureStoreUnavailable(const QString &reason)
{
    if (secureStoreFailed.exchange(true))
        return;
    Diagnostics::write(QStringLiteral("[Settings] No secret service (%1): credentials are kept in memory "
                                      "for this run only")
                           .arg(reason));
    if (AppSettings *settings = sharedSettings.load())
        QMetaObject::invokeMethod(settings, &AppSettings::credentialStorageChanged, Qt::QueuedConnection);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The settings object

struct AppSettings::Private {
    mutable QReadWriteLock lock;
    QString musicLibraryPath;
    QString mpdHost;
    qint64 mpdPort = defaultPort;
    bool hasCompletedSetup = false;
    QString sampleRateDeviceUID;
    QString analysisApplication;
    QString mpdPassword;
    QString mpdPasswordServer; // serverKey() of the server mpdPassword belongs to
    QString lastfmApiKey;
    QString discogsKey;
    QString discogsSecret;
    // Reads the four credentials above; they are written by it alone until it has finished.
    mutable QFuture<void> credentialsRead;

    // A credential, once read.
    QString credential(QString Private::*field) const
    {
        credentialsRead.waitForFinished();
        return get(field);
    }

    // The MPD password of host:port, once read.
    QString passwordFor(const QString &host, qint64 port) const
    {
        credentialsRead.waitForFinished();
        QReadLocker locker(&lock);
        return mpdPasswordServer == serverKey(host, port) ? mpdPassword : QString();
    }

    // The MPD password of the server the settings name, or none while the credentials are still being
    // read (nobody can have been given one yet).
    std::optional<QString> currentPasswordIfRead() const
    {
        if (!credentialsRead.isFinished())
            return std::nullopt;
        return passwordFor(get(&Private::mpdHost), get(&Private::mpdPort));
    }

    // Stores a credential (once the stored ones have been read, so that they do not overwrite it); true
    // when it differs from the one held.
    bool putCredential(QString Private::*field, const QString &value)
    {
        credentialsRead.waitForFinished();
        return put(field, value);
    }

    template <typename T> T get(T Private::*field) const
    {
        QReadLocker locker(&lock);
        return this->*field;
    }

    // Stores the value; true when it differs from the one held.
    template <typename T> bool put(T Private::*field, const T &value)
    {
        QWriteLocker locker(&lock);
        const bool changed = this->*field != value;
        this->*field = value;
        return changed;
    }
};

namespace {

// The credential under key: from the secure store, else moved there from plain preferences. The
// preference is removed only once the store confirmed the write.
QString loadCredential(const QString &key, SecretStore *store)
{
    const QString plain = SettingsFile::value(key).toString();
    if (secureStoreFailed.load())
        return plain;
    if (!store) {
        secureStoreUnavailable(QStringLiteral("none installed"));
        return plain;
    }
    const SecretStore::Entry entry = store->read(key);
    switch (entry.status) {
    case SecretStore::Status::Found:
        return entry.value;
    case SecretStore::Status::Unavailable:
        secureStoreUnavailable(entry.error);
        return plain;
    case SecretStore::Status::Missing:
        break;
    }
    if (plain.isEmpty())
        return {};
    const QString error = store->write(key, plain);
    if (!error.isEmpty()) {
        secureStoreUnavailable(error);
        return plain;
    }
    SettingsFile::remove(key);
    return plain;
}

void saveCredential(const QString &key, const QString &value)
{
    if (secureStoreFailed.load())
        return;
    SecretStore *store = secretStore.load();
    if (!store) {
        secureStoreUnavailable(QStringLiteral("none installed"));
        return;
    }
    store->writeLater(key, value, [](const QString &error) {
        if (!error.isEmpty())
            secureStoreUnavailable(error);
    });
}

} // namespace

AppSettings *AppSettings::shared()
{
    static AppSettings *const instance = [] {
        auto *made = new AppSettings(MPDConfFile::detectFromMPDConf());
        sharedSettings.store(made);
        return made;
    }();
    return instance;
}

void AppSettings::setSecretStore(SecretStore *store)
{
    secretStore.store(store);
    secureStoreFailed.store(false);
}

AppSettings::AppSettings(const MPDConf &detected, QObject *parent) : QObject(parent), d(new Private)
{
    const QString storedHost = SettingsFile::value(keyMpdHost).toString();
    if (!storedHost.isEmpty())
        d->mpdHost = storedHost;
    else if (detected.host && !detected.host->isEmpty())
        d->mpdHost = *detected.host;
    else
        d->mpdHost = QStringLiteral("localhost");

    const qint64 storedPort = SettingsFile::value(keyMpdPort).toLongLong();
    if (isPort(storedPort))
        d->mpdPort = storedPort;
    else if (detected.port && isPort(*detected.port))
        d->mpdPort = *detected.port;

    // The configured folder is MPD's own and wins over a stored one, as long as the file configures the
    // MPD connected to: a system-wide file of another port belongs to another MPD, whose folder would
    // replace the one the user chose for theirs.
    const QString storedPath = SettingsFile::value(keyMusicLibraryPath).toString();
    const bool configuredFolder = detected.musicDir && !detected.musicDir->isEmpty();
    if (configuredFolder && (storedPath.isEmpty() || MPDConfFile::configuresServerOn(detected, d->mpdPort)))
        d->musicLibraryPath = *detected.musicDir;
    else if (!storedPath.isEmpty())
        d->musicLibraryPath = storedPath;
    else
        d->musicLibraryPath = QDir::homePath() + QStringLiteral("/.mpd/music");

    d->hasCompletedSetup = SettingsFile::value(keyHasCompletedSetup, false).toBool();
    d->sampleRateDeviceUID = SettingsFile::value(keySampleRateDeviceUID).toString();
    d->analysisApplication = SettingsFile::value(keyAnalysisApplication).toString();

    Private *p = d;
    SecretStore *store = secretStore.load();
    const QString server = serverKey(d->mpdHost, d->mpdPort);
    d->credentialsRead = QtConcurrent::run(credentialPool(), [p, store, server] {
        const QString password = loadCredential(keyMpdPassword, store);
        QString owner = SettingsFile::value(keyMpdPasswordServer).toString();
        if (!password.isEmpty() && owner.isEmpty()) {
            // Stored before passwords named their server: it belongs to the one it was being sent to.
            owner = server;
            SettingsFile::setValue(keyMpdPasswordServer, owner);
        }
        p->put(&Private::mpdPasswordServer, owner);
        p->put(&Private::mpdPassword, password);
        p->put(&Private::lastfmApiKey, loadCredential(keyLastfmApiKey, store));
        p->put(&Private::discogsKey, loadCredential(keyDiscogsKey, store));
        p->put(&Private::discogsSecret, loadCredential(keyDiscogsSecret, store));
    });
}

AppSettings::~AppSettings()
{
    d->credentialsRead.waitForFinished();
    delete d;
}

QFuture<void> AppSettings::credentialsRead() const
{
    return d->credentialsRead;
}

bool AppSettings::credentialsKeptForThisRunOnly()
{
    return !secretStore.load() || secureStoreFailed.load();
}

QString AppSettings::musicLibraryPath() const
{
    return d->get(&Private::musicLibraryPath);
}
QString AppSettings::mpdHost() const
{
    return d->get(&Private::mpdHost);
}
qint64 AppSettings::mpdPort() const
{
    return d->get(&Private::mpdPort);
}
QString AppSettings::mpdPassword() const
{
    return d->passwordFor(mpdHost(), mpdPort());
}
QString AppSettings::mpdPasswordFor(const QString &host, qint64 port) const
{
    return d->passwordFor(host, port);
}
bool AppSettings::hasCompletedSetup() const
{
    return d->get(&Private::hasCompletedSetup);
}
QString AppSettings::lastfmApiKey() const
{
    return d->credential(&Private::lastfmApiKey);
}
QString AppSettings::discogsKey() const
{
    return d->credential(&Private::discogsKey);
}
QString AppSettings::discogsSecret() const
{
    return d->credential(&Private::discogsSecret);
}
QString AppSettings::sampleRateDeviceUID() const
{
    return d->get(&Private::sampleRateDeviceUID);
}
QString AppSettings::analysisApplication() const
{
    return d->get(&Private::analysisApplication);
}

void AppSettings::setMusicLibraryPath(const QString &value)
{
    const bool changed = d->put(&Private::musicLibraryPath, value);
    SettingsFile::setValue(keyMusicLibraryPath, value);
    if (changed)
        Q_EMIT musicLibraryPathChanged();
}

void AppSettings::setMpdHost(const QString &value)
{
    const std::optional<QString> password = d->currentPasswordIfRead();
    const bool changed = d->put(&Private::mpdHost, value);
    SettingsFile::setValue(keyMpdHost, value);
    if (changed)
        Q_EMIT mpdHostChanged();
    if (password && *password != d->currentPasswordIfRead())
        Q_EMIT mpdPasswordChanged();
}

void AppSettings::setMpdPort(qint64 value)
{
    if (!isPort(value))
        return;
    const std::optional<QString> password = d->currentPasswordIfRead();
    const bool changed = d->put(&Private::mpdPort, value);
    SettingsFile::setValue(keyMpdPort, value);
    if (changed)
        Q_EMIT mpdPortChanged();
    if (password && *password != d->currentPasswordIfRead())
        Q_EMIT mpdPasswordChanged();
}

void AppSettings::setHasCompletedSetup(bool value)
{
    const bool changed = d->put(&Private::hasCompletedSetup, value);
    SettingsFile::setValue(keyHasCompletedSetup, value);
    if (changed)
        Q_EMIT hasCompletedSetupChanged();
}

void AppSettings::setSampleRateDeviceUID(const QString &value)
{
    const bool changed = d->put(&Private::sampleRateDeviceUID, value);
    SettingsFile::setValue(keySampleRateDeviceUID, value);
    if (changed)
        Q_EMIT sampleRateDeviceUIDChanged();
}

void AppSettings::setAnalysisApplication(const QString &value)
{
    const bool changed = d->put(&Private::analysisApplication, value);
    SettingsFile::setValue(keyAnalysisApplication, value);
    if (changed)
        Q_EMIT analysisApplicationChanged();
}

void AppSettings::setMpdPassword(const QString &value)
{
    d->credentialsRead.waitForFinished();
    const QString before = mpdPassword();
    const QString server = value.isEmpty() ? QString() : serverKey(mpdHost(), mpdPort());
    {
        QWriteLocker locker(&d->lock);
        d->mpdPasswordServer = server;
        d->mpdPassword = value;
    }
    if (server.isEmpty())
        SettingsFile::remove(keyMpdPasswordServer);
    else
        SettingsFile::setValue(keyMpdPasswordServer, server);
    saveCredential(keyMpdPassword, value);
    if (value != before)
        Q_EMIT mpdPasswordChanged();
}

void AppSettings::setLastfmApiKey(const QString &value)
{
    const bool changed = d->putCredential(&Private::lastfmApiKey, value);
    saveCredential(keyLastfmApiKey, value);
    if (changed)
        Q_EMIT lastfmApiKeyChanged();
}

void AppSettings::setDiscogsKey(const QString &value)
{
    const bool changed = d->putCredential(&Private::discogsKey, value);
    saveCredential(keyDiscogsKey, value);
    if (changed)
        Q_EMIT discogsKeyChanged();
}

void AppSettings::setDiscogsSecret(const QString &value)
{
    const bool changed = d->putCredential(&Private::discogsSecret, value);
    saveCredential(keyDiscogsSecret, value);
    if (changed)
        Q_EMIT discogsSecretChanged();
}
