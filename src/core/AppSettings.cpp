#include "core/AppSettings.h"

#include "core/AtomicFile.h"
#include "core/Diagnostics.h"
#include "core/ProcessRunner.h"
#include "core/SecretStore.h"
#include "core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QReadWriteLock>
#include <QScopeGuard>
#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString reason(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message());
}

Result<void> checkSourceName(const QString &name)
{
    if (name.isEmpty() || name == u'.' || name == QStringLiteral("..") || name.contains(u'/') ||
        name.contains(QChar(0)))
        return Failure{QStringLiteral("\"%1\" is not a valid source name.").arg(name)};
    return {};
}

// A link's destination exactly as stored in it.
std::optional<QString> readLink(const QString &path)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(fsPath(path), error);
    if (error)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(target.string()));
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
QString loadCredential(QSettings &preferences, const QString &key, SecretStore *store)
{
    const QString plain = preferences.value(key).toString();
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
    preferences.remove(key);
    preferences.sync();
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
        auto *made = new AppSettings(detectFromMPDConf());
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
    QSettings preferences;

    const QString storedPath = preferences.value(keyMusicLibraryPath).toString();
    if (detected.musicDir && !detected.musicDir->isEmpty())
        d->musicLibraryPath = *detected.musicDir;
    else if (!storedPath.isEmpty())
        d->musicLibraryPath = storedPath;
    else
        d->musicLibraryPath = QDir::homePath() + QStringLiteral("/.mpd/music");

    const QString storedHost = preferences.value(keyMpdHost).toString();
    if (!storedHost.isEmpty())
        d->mpdHost = storedHost;
    else if (detected.host && !detected.host->isEmpty())
        d->mpdHost = *detected.host;
    else
        d->mpdHost = QStringLiteral("localhost");

    const qint64 storedPort = preferences.value(keyMpdPort).toLongLong();
    if (isPort(storedPort))
        d->mpdPort = storedPort;
    else if (detected.port && isPort(*detected.port))
        d->mpdPort = *detected.port;

    d->hasCompletedSetup = preferences.value(keyHasCompletedSetup, false).toBool();
    d->sampleRateDeviceUID = preferences.value(keySampleRateDeviceUID).toString();
    d->analysisApplication = preferences.value(keyAnalysisApplication).toString();

    Private *p = d;
    SecretStore *store = secretStore.load();
    const QString server = serverKey(d->mpdHost, d->mpdPort);
    d->credentialsRead = QtConcurrent::run(credentialPool(), [p, store, server] {
        QSettings preferences;
        const QString password = loadCredential(preferences, keyMpdPassword, store);
        QString owner = preferences.value(keyMpdPasswordServer).toString();
        if (!password.isEmpty() && owner.isEmpty()) {
            // Stored before passwords named their server: it belongs to the one it was being sent to.
            owner = server;
            preferences.setValue(keyMpdPasswordServer, owner);
        }
        p->put(&Private::mpdPasswordServer, owner);
        p->put(&Private::mpdPassword, password);
        p->put(&Private::lastfmApiKey, loadCredential(preferences, keyLastfmApiKey, store));
        p->put(&Private::discogsKey, loadCredential(preferences, keyDiscogsKey, store));
        p->put(&Private::discogsSecret, loadCredential(preferences, keyDiscogsSecret, store));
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
    QSettings().setValue(keyMusicLibraryPath, value);
    if (changed)
        Q_EMIT musicLibraryPathChanged();
}

void AppSettings::setMpdHost(const QString &value)
{
    const std::optional<QString> password = d->currentPasswordIfRead();
    const bool changed = d->put(&Private::mpdHost, value);
    QSettings().setValue(keyMpdHost, value);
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
    QSettings().setValue(keyMpdPort, value);
    if (changed)
        Q_EMIT mpdPortChanged();
    if (password && *password != d->currentPasswordIfRead())
        Q_EMIT mpdPasswordChanged();
}

void AppSettings::setHasCompletedSetup(bool value)
{
    const bool changed = d->put(&Private::hasCompletedSetup, value);
    QSettings().setValue(keyHasCompletedSetup, value);
    if (changed)
        Q_EMIT hasCompletedSetupChanged();
}

void AppSettings::setSampleRateDeviceUID(const QString &value)
{
    const bool changed = d->put(&Private::sampleRateDeviceUID, value);
    QSettings().setValue(keySampleRateDeviceUID, value);
    if (changed)
        Q_EMIT sampleRateDeviceUIDChanged();
}

void AppSettings::setAnalysisApplication(const QString &value)
{
    const bool changed = d->put(&Private::analysisApplication, value);
    QSettings().setValue(keyAnalysisApplication, value);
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
    QSettings preferences;
    if (server.isEmpty())
        preferences.remove(keyMpdPasswordServer);
    else
        preferences.setValue(keyMpdPasswordServer, server);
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

// ---------------------------------------------------------------------------------------------------
// Outside programs

AppSettings::ToolSearch AppSettings::ToolSearch::standard()
{
    // A desktop session's program path often lacks the package managers' folders, hence the folders.
    return {QStringLiteral("/usr/bin/which"),
            {QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
             QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/opt/local/bin")}};
}

std::optional<QString> AppSettings::findBinary(const QString &name)
{
    return findBinary(name, ToolSearch::standard());
}

std::optional<QString> AppSettings::findBinary(const QString &name, const ToolSearch &search)
{
    QByteArray output;
    if (ProcessRunner::capture(search.which, {name}, &output, std::chrono::seconds(10)).succeeded()) {
        const QString found = QString::fromUtf8(output).trimmed();
        if (!found.isEmpty())
            return found;
    }
    for (const QString &folder : search.folders) {
        const QString path = folder + u'/' + name;
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return std::nullopt;
}

namespace {

// The programs' paths, each looked up at its first use and again at every refresh.
struct ToolPaths {
    QMutex mutex;
    AppSettings::ToolSearch search = AppSettings::ToolSearch::standard();
    QHash<QString, std::optional<QString>> found; // by program name; absent: not looked up yet
};

ToolPaths &toolPaths()
{
    static ToolPaths paths;
    return paths;
}

std::optional<QString> toolPath(const QString &name)
{
    ToolPaths &paths = toolPaths();
    const QMutexLocker lock(&paths.mutex);
    const auto known = paths.found.constFind(name);
    if (known != paths.found.constEnd())
        return *known;
    const std::optional<QString> path = AppSettings::findBinary(name, paths.search);
    paths.found.insert(name, path);
    return path;
}

} // namespace

std::optional<QString> AppSettings::ffmpegPath()
{
    return toolPath(QStringLiteral("ffmpeg"));
}

std::optional<QString> AppSettings::ffprobePath()
{
    return toolPath(QStringLiteral("ffprobe"));
}

std::optional<QString> AppSettings::mpdPath()
{
    return toolPath(QStringLiteral("mpd"));
}

void AppSettings::refreshToolPaths()
{
    ToolPaths &paths = toolPaths();
    ToolSearch search;
    {
        const QMutexLocker lock(&paths.mutex);
        search = paths.search;
    }
    QHash<QString, std::optional<QString>> found;
    for (const QString &name : {QStringLiteral("mpd"), QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")})
        found.insert(name, findBinary(name, search));
    const QMutexLocker lock(&paths.mutex);
    paths.found = found;
}

void AppSettings::setToolSearch(const ToolSearch &search)
{
    ToolPaths &paths = toolPaths();
    const QMutexLocker lock(&paths.mutex);
    paths.search = search;
}

QStringList AppSettings::DependencyStatus::missing() const
{
    QStringList names;
    if (!mpd)
        names << QStringLiteral("mpd");
    if (!ffmpeg)
        names << QStringLiteral("ffmpeg");
    if (!ffprobe)
        names << QStringLiteral("ffprobe");
    return names;
}

AppSettings::DependencyStatus AppSettings::dependencyStatus()
{
    return {mpdPath(), ffmpegPath(), ffprobePath(), detectFromMPDConf().confPath};
}

// ---------------------------------------------------------------------------------------------------
// Music sources

std::optional<QString> AppSettings::musicFolderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("No music folder is set. Enter its full path under General.");
    if (!QDir::isAbsolutePath(folder))
        return QStringLiteral("The music folder \"%1\" is not a full path. Enter one that starts with \"/\" "
                              "under General.")
            .arg(folder);
    const QFileInfo info(folder);
    const QString resolved = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(folder);
    if (resolved == u'/')
        return QStringLiteral("The music folder cannot be the root folder \"/\".");
    return std::nullopt;
}

QList<AppSettings::MusicSource> AppSettings::listMusicSources() const
{
    const QString folder = musicLibraryPath();
    QList<MusicSource> sources = listMusicFolder(folder);
    // A link whose destination is gone is no source MPD can read.
    sources.removeIf(
        [&folder](const MusicSource &source) { return !QFileInfo::exists(folder + u'/' + source.name); });
    return sources;
}

QList<AppSettings::MusicSource> AppSettings::listMusicFolder(const QString &folder)
{
    // QDir would read an empty or relative path from the working folder.
    if (musicFolderProblem(folder))
        return {};
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), Text::codePointLess);
    QList<MusicSource> sources;
    for (const QString &name : std::as_const(names)) {
        const QString path = folder + u'/' + name;
        const QFileInfo entry(path);
        if (entry.isSymLink())
            sources.append({name, name, readLink(path).value_or(path)});
        else if (entry.isDir())
            sources.append({name, name, path});
    }
    return sources;
}

Result<void> AppSettings::addMusicSource(const QString &name, const QString &targetPath)
{
    return linkMusicSource(musicLibraryPath(), name, targetPath);
}

Result<void> AppSettings::linkMusicSource(const QString &folder, const QString &name,
                                          const QString &targetPath)
{
    if (const Result<void> valid = checkSourceName(name); !valid)
        return valid;
    if (const std::optional<QString> problem = musicFolderProblem(folder))
        return Failure{*problem};
    if (const Result<void> made = AtomicFile::makeFolder(folder); !made)
        return made;
    const QString link = folder + u'/' + name;
    std::error_code error;
    std::filesystem::create_symlink(fsPath(targetPath), fsPath(link), error);
    if (error)
        return Failure{QStringLiteral("Could not add \"%1\": %2").arg(link, reason(error))};
    return {};
}

Result<void> AppSettings::removeMusicSource(const QString &name)
{
    if (const Result<void> valid = checkSourceName(name); !valid)
        return valid;
    const QString folder = musicLibraryPath();
    if (const std::optional<QString> problem = musicFolderProblem(folder))
        return Failure{*problem};
    const QString link = folder + u'/' + name;
    const auto failed = [&link](int code) {
        return Failure{QStringLiteral("Could not remove \"%1\": %2")
                           .arg(link, reason(std::error_code(code, std::generic_category())))};
    };
    // The entry is examined and removed through one handle on the music folder, so what is removed is
    // the entry examined, directly inside that folder, and a link is never followed.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return failed(errno);
    const auto closeDir = qScopeGuard([dir] { ::close(dir); });
    const QByteArray entry = QFile::encodeName(name);
    struct stat status {};
    if (::fstatat(dir, entry.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    if (!S_ISLNK(status.st_mode))
        return {}; // a real folder is never deleted here
    if (::unlinkat(dir, entry.constData(), 0) != 0)
        return failed(errno);
    return {};
}
