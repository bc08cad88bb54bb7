#include "core/AppSettings.h"

#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

// Interim store: plain QSettings for everything, credentials held in memory only.
struct AppSettings::Private {
    mutable QMutex mutex;
    QString mpdPassword, lastfmApiKey, discogsKey, discogsSecret;
};

AppSettings *AppSettings::shared()
{
    static AppSettings *instance = new AppSettings;
    return instance;
}

AppSettings::AppSettings() : d(new Private) {}

QString AppSettings::musicLibraryPath() const
{
    return QSettings().value(QStringLiteral("musicLibraryPath")).toString();
}
void AppSettings::setMusicLibraryPath(const QString &value)
{
    const bool changed = musicLibraryPath() != value;
    QSettings().setValue(QStringLiteral("musicLibraryPath"), value);
    if (changed)
        Q_EMIT musicLibraryPathChanged();
}
QString AppSettings::mpdHost() const
{
    return QSettings().value(QStringLiteral("mpdHost"), QStringLiteral("127.0.0.1")).toString();
}
void AppSettings::setMpdHost(const QString &value)
{
    const bool changed = mpdHost() != value;
    QSettings().setValue(QStringLiteral("mpdHost"), value);
    if (changed)
        Q_EMIT mpdHostChanged();
}
qint64 AppSettings::mpdPort() const
{
    const qint64 port = QSettings().value(QStringLiteral("mpdPort"), 6600).toLongLong();
    return port >= 1 && port <= 65535 ? port : 6600;
}
void AppSettings::setMpdPort(qint64 value)
{
    const bool changed = mpdPort() != value;
    QSettings().setValue(QStringLiteral("mpdPort"), value);
    if (changed)
        Q_EMIT mpdPortChanged();
}
bool AppSettings::hasCompletedSetup() const
{
    return QSettings().value(QStringLiteral("hasCompletedSetup"), false).toBool();
}
void AppSettings::setHasCompletedSetup(bool value)
{
    const bool changed = hasCompletedSetup() != value;
    QSettings().setValue(QStringLiteral("hasCompletedSetup"), value);
    if (changed)
        Q_EMIT hasCompletedSetupChanged();
}
QString AppSettings::sampleRateDeviceUID() const
{
    return QSettings().value(QStringLiteral("sampleRateDeviceUID")).toString();
}
void AppSettings::setSampleRateDeviceUID(const QString &value)
{
    const bool changed = sampleRateDeviceUID() != value;
    QSettings().setValue(QStringLiteral("sampleRateDeviceUID"), value);
    if (changed)
        Q_EMIT sampleRateDeviceUIDChanged();
}

#define QUENLARK_SECRET(getter, setter, field)                                                                \
    QString AppSettings::getter() const                                                                       \
    {                                                                                                         \
        QMutexLocker lock(&d->mutex);                                                                         \
        return d->field;                                                                                      \
    }                                                                                                         \
    void AppSettings::setter(const QString &value)                                                            \
    {                                                                                                         \
        bool changed;                                                                                         \
        {                                                                                                     \
            QMutexLocker lock(&d->mutex);                                                                     \
            changed = d->field != value;                                                                      \
            d->field = value;                                                                                 \
        }                                                                                                     \
        if (changed)                                                                                          \
            Q_EMIT getter##Changed();                                                                         \
    }

QUENLARK_SECRET(mpdPassword, setMpdPassword, mpdPassword)
QUENLARK_SECRET(lastfmApiKey, setLastfmApiKey, lastfmApiKey)
QUENLARK_SECRET(discogsKey, setDiscogsKey, discogsKey)
QUENLARK_SECRET(discogsSecret, setDiscogsSecret, discogsSecret)

static std::optional<QString> findTool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> AppSettings::ffmpegPath()
{
    static const auto path = findTool(QStringLiteral("ffmpeg"));
    return path;
}
std::optional<QString> AppSettings::ffprobePath()
{
    static const auto path = findTool(QStringLiteral("ffprobe"));
    return path;
}
std::optional<QString> AppSettings::mpdPath()
{
    static const auto path = findTool(QStringLiteral("mpd"));
    return path;
}
