/*
 * Mirrors the player state handed over by the program onto the MPRIS interfaces on the session
 * bus. update() and clear() store the song and restart the position clock, and announce() compares
 * status and metadata with what was sent last, signalling only the changes. The adaptors read
 * playbackStatus(), metadata() and position() on demand. Covers are encoded on a worker thread by
 * writeArt(), and a generation counter, raised by every new song, cover or clear, stops a late
 * write from publishing stale art. Until setup() puts the bridge on the bus, announce() only
 * records values.
 */
#include "platform/NowPlayingBridge.h"
#include "core/WorkPool.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/CacheKey.h"
#include "core/Diagnostics.h"
#include "platform/MprisPlayerAdaptor.h"
#include "platform/MprisRootAdaptor.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QUrl>
#include <QtConcurrent>

#include <QCoroFuture>

#include <cmath>

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A position that differs from where playing would have taken it by more than this (µs) was seeked.
constexpr qint64 kSeekJump = 1'500'000;

// Converts seconds to µs. NaN, infinities, zero, negatives and values above 9.2e12 s (9.2e18 µs,
// just under the qint64 maximum) give 0.
qint64 micros(double seconds)
{
    // Durations from MPD are finite and not negative; anything else counts as unknown.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 9.2e12)
        return 0;
    return qint64(seconds * 1e6);
}

// Encodes the cover in memory (PNG when it has an alpha channel, else JPEG at quality 90), then
// writes it with AtomicFile. Returns false when either step fails.
bool saveCover(const QImage &cover, const QString &path)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const char *format = cover.hasAlphaChannel() ? "PNG" : "JPEG";
    return cover.save(&out, format, 90) && AtomicFile::write(path, bytes).ok();
}

} // namespace

NowPlayingBridge *NowPlayingBridge::shared()
{
    static NowPlayingBridge *bridge = new NowPlayingBridge; // lives for the run
    return bridge;
}

void NowPlayingBridge::setup(Commands commands)
{
    // Only the first call counts, even when the bus is missing or registration fails. The commands
    // are kept either way, and a later call does not retry the bus.
    if (m_commandsRegistered)
        return;
    m_commandsRegistered = true;
    m_commands = std::move(commands);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Diagnostics::write(
            QStringLiteral("[MPRIS] No session bus (%1): the desktop's media controls will not show "
                           "Quenlark")
                .arg(bus.lastError().message()));
        return;
    }
    // Both adaptors must exist as children of this object before registerObject with
    // ExportAdaptors, which exports them as the object's interfaces.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    if (!bus.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors) ||
        !bus.registerService(busName())) {
        Diagnostics::write(
            QStringLiteral("[MPRIS] Could not register %1 on the session bus (%2): the desktop's media "
                           "controls will not show Quenlark")
                .arg(busName(), bus.lastError().message()));
        // Undoes the object registration when only the service name failed; m_onBus stays false.
        bus.unregisterObject(objectPath());
        return;
    }
    m_onBus = true;
}

void NowPlayingBridge::update(const Info &info, const std::optional<QImage> &coverImage)
{
    // sameSong and expected are read from the previous state before it is overwritten; expected is
    // where playing alone would have carried the old position.
    const bool sameSong = m_hasSong && info.file == m_info.file;
    const qint64 expected = position();
    m_info = info;
    m_hasSong = true;
    m_sinceUpdate.start();
    // Where the update put playback, taken before the announcement, which may take a while on a busy bus.
    const qint64 reached = position();
    if (!sameSong) {
        forgetArt();
        if (coverImage)
            setCover(info.file, *coverImage);
    }
    announce();
    // Example: playing at 10 s with 1 s since the last update gives expected 11,000,000 µs. An
    // update saying 60 s gives reached 60,000,000, a 49 s jump over kSeekJump, so Seeked goes out.
    // A new song never emits Seeked.
    if (sameSong && std::abs(reached - expected) > kSeekJump)
        Q_EMIT seeked(reached);
}

void NowPlayingBridge::setCover(const QString &file, const QImage &cover)
{
    if (!m_hasSong || file != m_info.file || cover.isNull())
        return;
    // Raising the generation supersedes any cover write still in progress.
    writeArt(file, cover, ++m_artGeneration);
}

void NowPlayingBridge::clear()
{
    m_info = {};
    m_hasSong = false;
    forgetArt();
    announce();
}

// The cover is written off the GUI thread; it is published only if no newer song or cover came meanwhile.
QCoro::Task<> NowPlayingBridge::writeArt(QString file, QImage cover, quint64 generation)
{
    // Every cover of one file goes to the same path, because the path comes from the file's cache
    // key.
    const QString path = artPath(file);
    QFuture<bool> saving = QtConcurrent::run(workPool(), &saveCover, cover, path);
    const bool written = co_await saving;
    // A newer song, cover or clear arrived meanwhile. The written file is removed unless it is the
    // published one, which is the case when a newer cover of the same file already took that path.
    if (generation != m_artGeneration) {
        if (written && path != m_artFile)
            QFile::remove(path);
        co_return;
    }
    if (!written)
        co_return;
    // A previously published file at another path is removed, so only one cover stays on disk.
    if (!m_artFile.isEmpty() && m_artFile != path)
        QFile::remove(m_artFile);
    m_artFile = path;
    m_artUrl = QUrl::fromLocalFile(path).toString();
    announce();
}

void NowPlayingBridge::forgetArt()
{
    // Raising the generation makes any running write discard its result instead of publishing it.
    ++m_artGeneration;
    if (!m_artFile.isEmpty())
        QFile::remove(m_artFile);
    m_artFile.clear();
    m_artUrl.clear();
}

QString NowPlayingBridge::artPath(const QString &file) const
{
    return AppPaths::subDir(QStringLiteral("nowplaying")) + u'/' + CacheKey::hash(file) +
           QStringLiteral(".jpg");
}

QString NowPlayingBridge::trackId() const
{
    // MPRIS reserves paths under /org/mpris for itself.
    return QStringLiteral("/org/quenlark/track/t") + CacheKey::hash(m_info.file);
}

QString NowPlayingBridge::playbackStatus() const
{
    if (!m_hasSong)
        return QStringLiteral("Stopped");
    return m_info.isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QVariantMap NowPlayingBridge::metadata() const
{
    if (!m_hasSong)
        return {};
    QVariantMap map;
    // Only the track id and title are always present. Artist is sent as a one-element list, length
    // only when micros() gives more than 0, and artUrl once a cover is written.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId())));
    map.insert(QStringLiteral("xesam:title"), m_info.title);
    if (!m_info.artist.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{m_info.artist});
    if (!m_info.album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), m_info.album);
    if (const qint64 length = micros(m_info.duration); length > 0)
        map.insert(QStringLiteral("mpris:length"), length);
    if (!m_artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), m_artUrl);
    return map;
}

qint64 NowPlayingBridge::position() const
{
    if (!m_hasSong)
        return 0;
    // Example: elapsed 30.5 s plus 2,000 ms since the update, while playing, gives 32,500,000 µs;
    // with a 31 s duration this is clamped to 31,000,000. When paused, the clock is ignored.
    qint64 at = micros(m_info.elapsed);
    if (m_info.isPlaying && m_sinceUpdate.isValid())
        at += m_sinceUpdate.elapsed() * 1000;
    const qint64 length = micros(m_info.duration);
    return length > 0 ? std::min(at, length) : at;
}

void NowPlayingBridge::seekBy(qint64 offset)
{
    if (!m_hasSong || !m_commands.seek)
        return;
    // The target is clamped at 0. Past a known length the call goes to next instead, e.g. at 200 s
    // with +30 s on a 210 s song. With an unknown length, any target is sent.
    const qint64 target = std::max<qint64>(position() + offset, 0);
    const qint64 length = micros(m_info.duration);
    if (length > 0 && target > length) {
        if (m_commands.next)
            m_commands.next();
        return;
    }
    m_commands.seek(double(target) / 1e6);
}

void NowPlayingBridge::setPosition(const QString &trackId, qint64 position)
{
    // A different track id, a negative position or one past a known length is ignored, not
    // clamped.
    if (!m_hasSong || !m_commands.seek || trackId != this->trackId() || position < 0)
        return;
    const qint64 length = micros(m_info.duration);
    if (length > 0 && position > length)
        return;
    m_commands.seek(double(position) / 1e6);
}

void NowPlayingBridge::announce()
{
    const QString status = playbackStatus();
    const QVariantMap data = metadata();
    QVariantMap changed;
    if (status != m_announcedStatus)
        changed.insert(QStringLiteral("PlaybackStatus"), status);
    if (data != m_announcedMetadata)
        changed.insert(QStringLiteral("Metadata"), data);
    // Recorded even when nothing is sent, so the next call compares against the current state.
    m_announcedStatus = status;
    m_announcedMetadata = data;
    if (changed.isEmpty() || !m_onBus)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface name, the changed properties and an empty list of
    // invalidated ones.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}
