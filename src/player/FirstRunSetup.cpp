/*
 * Holds the first-run setup form's state and carries out its actions. The constructor seeds the
 * music folder, host and port from the detected MPD configuration, or else from the settings. The
 * setters and the generateConf, startMpd, testConnection and verifyAgain actions update that state
 * and emit changed for the view. Each asynchronous action keeps a QPointer and touches nothing
 * once the object was destroyed during its wait. complete writes the settings, and does so only
 * when canComplete holds.
 */
#include "player/FirstRunSetup.h"

#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/MPDConfSyntax.h"
#include "core/MpdHost.h"
#include "core/MusicSources.h"
#include "core/PortNumber.h"
#include "core/ProgramFinder.h"
#include "core/WorkPool.h"
#include "platform/MpdService.h"
#include "player/MusicSourceChanges.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

QString systemPortText(quint16 port)
{
    return QStringLiteral("The system-wide MPD is running and holds port %1; give yours another port.")
        .arg(port);
}

} // namespace

FirstRunSetup::FirstRunSetup(QObject *parent) : QObject(parent)
{
    const MPDConf detected = MPDConfFile::detectFromMPDConf();
    const AppSettings *settings = AppSettings::shared();
    // A detected configuration that is not the user's own is treated as the system-wide one.
    const bool systemWide = detected.confPath && !MPDConfFile::isUsersOwn(*detected.confPath);
    if (systemWide) {
        // The system instance's folder belongs to its own user; the user's music starts at their own.
        m_systemConf = detected.confPath;
        m_musicPath = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    } else {
        m_detectedConf = detected.confPath;
        m_musicPath = detected.musicDir.value_or(settings->musicLibraryPath());
    }
    m_mpdHost = detected.host.value_or(settings->mpdHost());
    // The port is kept as text so the field holds what the user types; port() parses it on demand.
    m_mpdPort = QString::number(detected.port.value_or(settings->mpdPort()));
    readDependencies(detected.confPath);
    if (systemWide) {
        const QString host = detected.host.value_or(QStringLiteral("localhost"));
        // The system instance is probed at its own listening port, not at the port shown in the
        // form.
        const auto systemPort = static_cast<quint16>(MPDConfFile::listeningPort(detected));
        // Not awaited: the constructor returns at once, and the note appears later if that MPD
        // answers.
        checkSystemInstance(host, systemPort);
    }
}

QString FirstRunSetup::expandedMusicPath() const
{
    return MPDConfSyntax::expandTilde(m_musicPath);
}

bool FirstRunSetup::musicPathUsable() const
{
    // An empty or relative path is unusable; ~ is expanded before the check.
    return QDir::isAbsolutePath(expandedMusicPath());
}

std::optional<quint16> FirstRunSetup::port() const
{
    return PortNumber::parse(m_mpdPort);
}

bool FirstRunSetup::blockedByMissingMpd() const
{
    // A host on another machine needs no local MPD, so a missing program blocks only a local host.
    return !mpdFound() && MpdHost::isThisMachine(m_mpdHost);
}

bool FirstRunSetup::offersMpdStart() const
{
    const bool couldNotConnect =
        m_testResult && m_testResult->outcome == MPDConnectionTest::Outcome::CouldNotConnect;
    // Offered only after a test reported CouldNotConnect, for a local host, with the user's own
    // configuration known.
    return !blockedByMissingMpd() && couldNotConnect && MpdHost::isThisMachine(m_mpdHost) &&
           userConfDetected();
}

bool FirstRunSetup::canComplete() const
{
    return !m_musicPath.isEmpty() && musicPathUsable() && port().has_value();
}

void FirstRunSetup::readDependencies(const std::optional<QString> &confPath)
{
    m_deps = {ProgramFinder::mpdPath(), ProgramFinder::ffmpegPath(), ProgramFinder::ffprobePath(), confPath};
}

void FirstRunSetup::setMusicPath(const QString &path)
{
    m_musicPath = path;
    refreshSources();
}

void FirstRunSetup::setMpdHost(const QString &host)
{
    m_mpdHost = host;
    Q_EMIT changed();
}

void FirstRunSetup::setMpdPort(const QString &port)
{
    m_mpdPort = port;
    Q_EMIT changed();
}

void FirstRunSetup::refreshSources()
{
    // When the path is unusable the list is emptied rather than kept from the earlier folder.
    m_sources = musicPathUsable() ? MusicSources::listMusicFolder(expandedMusicPath()) : QList<MusicSource>{};
    Q_EMIT sourcesChanged();
    Q_EMIT changed();
}

void FirstRunSetup::generateConf()
{
    // Every earlier message and flag is cleared first, so no stale result shows beside the new
    // one.
    m_confError.reset();
    m_confGenerated = false;
    m_backupNote.reset();
    m_mpdStartText.reset();
    const std::optional<quint16> typedPort = port();
    if (!typedPort) {
        m_confError = PortNumber::rangeMessage();
        Q_EMIT changed();
        return;
    }
    const auto installed = MPDConfFile::installMPDConf(expandedMusicPath(), m_mpdHost, *typedPort);
    if (!installed) {
        m_confError = installed.error();
        Q_EMIT changed();
        return;
    }
    m_confGenerated = true;
    if (installed.value().backupPath)
        m_backupNote = QStringLiteral("The earlier file was kept as %1").arg(*installed.value().backupPath);
    // After installing, the user's own configuration is looked up again so that startMpd has a
    // path to start from.
    if (const std::optional<QString> own = MpdService::usersOwnConf())
        m_detectedConf = own;
    refreshSources();
    // Not awaited; startMpd returns at once when no configuration is known.
    startMpd();
}

QCoro::Task<> FirstRunSetup::startMpd()
{
    const std::optional<quint16> typedPort = port();
    // m_startingMpd makes a second call do nothing while one start runs.
    if (!typedPort || !m_detectedConf || m_startingMpd)
        co_return;
    QPointer<FirstRunSetup> self(this);
    m_startingMpd = true;
    m_mpdStartFailed = false;
    m_mpdStartText = QStringLiteral("Starting MPD…");
    Q_EMIT changed();
    const MpdService::OwnStart outcome =
        co_await MpdService::startOwn(*m_detectedConf, m_mpdHost, *typedPort);
    // The object may have been destroyed during the wait; then nothing is touched.
    if (!self)
        co_return;
    self->m_startingMpd = false;
    self->m_mpdStartFailed = !outcome.started();
    self->m_mpdStartText = outcome.text;
    Q_EMIT self->changed();
    // An earlier test's "Could not connect" no longer holds: the connection is tested again.
    if (outcome.started())
        self->testConnection();
    Q_EMIT self->mpdStartFinished();
}

void FirstRunSetup::testConnection()
{
    // The earlier result is cleared first, so offersMpdStart is false while the test runs.
    m_testResult.reset();
    const std::optional<quint16> typedPort = port();
    if (!typedPort) {
        // A bad port ends the test at once, emitting testFinished as a completed test would,
        // without contacting any server.
        m_testResult = TestResult{false, PortNumber::rangeMessage(), std::nullopt};
        Q_EMIT changed();
        Q_EMIT testFinished();
        return;
    }
    runConnectionTest(m_mpdHost, *typedPort);
}

QCoro::Task<> FirstRunSetup::runConnectionTest(QString host, quint16 port)
{
    QPointer<FirstRunSetup> self(this);
    m_testing = true;
    Q_EMIT changed();
    const MPDConnectionTest::Report report =
        co_await MPDConnectionTest::run(host, port, *AppSettings::shared());
    if (!self)
        co_return;
    self->m_testing = false;
    self->m_testResult = TestResult{report.connected(), report.text, report.outcome};
    Q_EMIT self->changed();
    Q_EMIT self->testFinished();
}

void FirstRunSetup::addSource(const QString &folder)
{
    const QFileInfo chosen(folder);
    const Result<void> linked =
        MusicSources::addMusicSource(expandedMusicPath(), chosen.fileName(), chosen.absoluteFilePath());
    // On success the error is cleared; either way the source list is read again.
    m_sourceError = linked ? std::nullopt : std::optional<QString>(linked.error());
    refreshSources();
}

bool FirstRunSetup::complete()
{
    if (!canComplete())
        return false;
    const quint16 typedPort = *port();
    AppSettings *settings = AppSettings::shared();
    // The stored password belongs to the server it was stored for, so it is chosen before the new
    // host and port replace the stored ones.
    const QString password = MPDConnectionTest::passwordFor(m_mpdHost, typedPort, *settings);
    settings->setMusicLibraryPath(expandedMusicPath());
    settings->setMpdHost(m_mpdHost);
    settings->setMpdPort(typedPort);
    settings->setHasCompletedSetup(true);
    // A rescan is requested only when the music folder holds sources.
    if (!m_sources.isEmpty())
        MusicSourceChanges::requestRescan(MPDClient(m_mpdHost, typedPort, [password] { return password; }));
    return true;
}

QCoro::Task<> FirstRunSetup::verifyAgain()
{
    QPointer<FirstRunSetup> self(this);
    m_verifying = true;
    Q_EMIT changed();
    // The programs and the configuration file are looked up off the GUI thread.
    QFuture<std::optional<QString>> lookUp = QtConcurrent::run(workPool(), [] {
        // The tool paths are refreshed here, off the GUI thread, before readDependencies reads
        // them again on it.
        ProgramFinder::refreshToolPaths();
        return MPDConfFile::detectFromMPDConf().confPath;
    });
    const std::optional<QString> confPath = co_await lookUp;
    if (!self)
        co_return;
    self->m_verifying = false;
    self->readDependencies(confPath);
    Q_EMIT self->dependenciesChanged();
    Q_EMIT self->changed();
    Q_EMIT self->dependenciesChecked();
}

QCoro::Task<> FirstRunSetup::checkSystemInstance(QString host, quint16 port)
{
    QPointer<FirstRunSetup> self(this);
    const bool running = co_await MpdService::answers(host, port);
    // When the system MPD does not answer, no note is set and changed is not emitted.
    if (!self || !running)
        co_return;
    self->m_systemPortNote = systemPortText(port);
    Q_EMIT self->changed();
}
