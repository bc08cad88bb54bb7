/*
 * Starts and drives a private MPD child process. The constructor writes a configuration into the
 * temporary folder, starts MPD and waits for its first database scan, trying again when the port
 * was lost. Every query helper goes through command(), which opens a new TCP connection, reads the
 * greeting, logs in when a password is set and reads one reply up to its end line. stop() and
 * restart() keep the folder and port, and m_error holds the reason the last start failed.
 */
#include "support/RealMpd.h"

#include "core/MPDClient.h"

#include "support/TestLibrary.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace test {
namespace {

// Listening on port 0 lets the system pick an unused port. The probe closes on return, so the port
// is free but not reserved.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled: a"b
// becomes "a\"b".
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool isEndLine(const QString &line)
{
    return line == QLatin1String("OK") || line.startsWith(QLatin1String("ACK "));
}

// Reads lines until an end line; false when the server closes or stays silent.
bool readReply(QTcpSocket &socket, QStringList &lines, QDeadlineTimer deadline)
{
    while (!deadline.hasExpired()) {
        while (socket.canReadLine()) {
            const QString line = QString::fromUtf8(socket.readLine()).chopped(1);
            lines << line;
            // The greeting "OK MPD <version>" is a one-line reply of its own.
            if (isEndLine(line) || line.startsWith(QLatin1String("OK MPD ")))
                return true;
        }
        // Waits at most the time left, but at least 1 ms. A timeout or a closed socket leaves the
        // reply unfinished.
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return false;
}

} // namespace

RealMpd::RealMpd() : RealMpd(Options{}) {}

RealMpd::RealMpd(const Options &options)
    : m_musicDirectory(options.musicDirectory.isEmpty() ? musicLibrary() : options.musicDirectory),
      m_password(options.password), m_outputBufferKiB(options.outputBufferKiB),
      m_addresses(options.addresses.isEmpty() ? QStringList{QStringLiteral("127.0.0.1")} : options.addresses),
      m_port(options.port)
{
    // An empty folder leaves MPD unstarted, so isRunning() stays false.
    if (m_musicDirectory.isEmpty()) {
        m_error = QStringLiteral("the test library could not be generated");
        return;
    }
    // A port found free can be taken by another test before MPD binds it; MPD then exits, so try again.
    for (int attempt = 0; attempt < 5 && !start(options.port != 0); ++attempt) {
    }
}

RealMpd::~RealMpd()
{
    stop();
}

bool RealMpd::isRunning() const
{
    // MPD may have started but never become ready, which leaves m_error set.
    return m_process.state() == QProcess::Running && m_error.isEmpty();
}

QString RealMpd::fifoPath() const
{
    return m_dir.filePath(QStringLiteral("mpd.fifo"));
}

QString RealMpd::configPath() const
{
    return m_dir.filePath(QStringLiteral("mpd.conf"));
}

// The whole file is rebuilt from the fields on every start, so a retry uses the newly chosen port.
void RealMpd::writeConfig() const
{
    QStringList lines;
    const auto setting = [&](const char *key, const QString &value) {
        lines << QStringLiteral("%1 %2").arg(QLatin1String(key), quoted(value));
    };
    setting("music_directory", m_musicDirectory);
    setting("db_file", m_dir.filePath(QStringLiteral("database")));
    setting("state_file", m_dir.filePath(QStringLiteral("state")));
    setting("sticker_file", m_dir.filePath(QStringLiteral("sticker.sql")));
    setting("pid_file", m_dir.filePath(QStringLiteral("pid")));
    setting("log_file", m_dir.filePath(QStringLiteral("log")));
    for (const QString &address : m_addresses)
        setting("bind_to_address", address);
    setting("port", QString::number(m_port));
    setting("auto_update", QStringLiteral("no"));
    setting("zeroconf_enabled", QStringLiteral("no"));
    if (m_outputBufferKiB > 0)
        setting("max_output_buffer_size", QString::number(m_outputBufferKiB));
    if (!m_password.isEmpty())
        setting("password", m_password + QStringLiteral("@read,add,control,admin"));
    lines << QStringLiteral("audio_output {") << QStringLiteral("  type \"null\"")
          << QStringLiteral("  name \"Null\"") << QStringLiteral("}");
    lines << QStringLiteral("audio_output {") << QStringLiteral("  type \"fifo\"")
          << QStringLiteral("  name \"FIFO\"") << QStringLiteral("  path %1").arg(quoted(fifoPath()))
          << QStringLiteral("  format \"44100:16:2\"") << QStringLiteral("}");
    QFile file(configPath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

bool RealMpd::start(bool samePort)
{
    m_error.clear();
    if (!samePort)
        m_port = freeLoopbackPort();
    // Removing the database makes MPD scan the music folder. The new file is the first sign of
    // readiness that waitUntilReady() looks for.
    QFile::remove(m_dir.filePath(QStringLiteral("database")));
    writeConfig();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("mpd"), {QStringLiteral("--no-daemon"), configPath()});
    if (!m_process.waitForStarted(test::kProcessWait)) {
        m_error = QStringLiteral("mpd did not start: ") + m_process.errorString();
        return false;
    }
    if (waitUntilReady())
        return true;
    QFile log(m_dir.filePath(QStringLiteral("log")));
    log.open(QIODevice::ReadOnly);
    m_error =
        QStringLiteral("mpd did not become ready: ") + QString::fromUtf8(m_process.readAll() + log.readAll());
    stop();
    return false;
}

bool RealMpd::waitUntilReady()
{
    const QDeadlineTimer deadline(test::kProcessWait);
    const QString database = m_dir.filePath(QStringLiteral("database"));
    // Ends early when MPD exits, for example because its port was taken.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        // MPD writes its database file once the first update has finished.
        if (QFileInfo::exists(database)) {
            const QStringList status = command(QStringLiteral("status"));
            // Ready means a status reply that ends in OK and has no updating_db line.
            if (!status.isEmpty() && status.last() == QLatin1String("OK") &&
                !status.filter(QStringLiteral("updating_db:")).size())
                return true;
        }
        // Serves as a 20 ms pause between polls and also notices MPD exiting.
        m_process.waitForFinished(20);
    }
    return false;
}

bool RealMpd::restart()
{
    stop();
    // Between the stop and the start the port is free, and another test's MPD or port probe may take it for a
    // moment; MPD then ends at once, unable to listen, and a later try finds the port free again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start(true))
            return true;
        // Only a port clash is worth another try; any other failure ends at once.
        if (!m_error.contains(QLatin1String("in use")))
            return false;
    }
    return false;
}

void RealMpd::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(test::kProcessWait)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList RealMpd::fillQueue(qsizetype entries) const
{
    QStringList library;
    for (const QString &line : command(QStringLiteral("listall"))) {
        if (line.startsWith(QLatin1String("file: ")))
            library << line.mid(6);
    }
    QStringList queued;
    // Each pass queues the whole library, so the result can overshoot: with 3 songs and entries 4,
    // the queue ends with 6. An empty library, or a count of 0 or less, queues nothing.
    while (!library.isEmpty() && queued.size() < entries) {
        for (const QString &file : std::as_const(library)) {
            // value(0) is empty when MPD did not answer, so a timeout also gives an empty result,
            // while earlier adds stay queued.
            if (command(QStringLiteral("add ") + MPDClient::quoteArgument(file)).value(0) !=
                QLatin1String("OK"))
                return {};
            queued << file;
        }
    }
    return queued;
}

void RealMpd::stopAndClear() const
{
    command(QStringLiteral("stop"));
    command(QStringLiteral("clear"));
}

QStringList RealMpd::queuedFiles() const
{
    QStringList files;
    for (const QString &line : command(QStringLiteral("playlistinfo"))) {
        if (line.startsWith(QLatin1String("file: ")))
            files << line.mid(6);
    }
    return files;
}

std::optional<QString> RealMpd::sticker(const QString &file, const QString &name) const
{
    // For the reply line "sticker: rating=5", the prefix is "sticker: rating=" and the value
    // returned is "5".
    const QString prefix = QStringLiteral("sticker: ") + name + QLatin1Char('=');
    const QString line = QStringLiteral("sticker get song ") + MPDClient::quoteArgument(file) +
                         QLatin1Char(' ') + MPDClient::quoteArgument(name);
    for (const QString &reply : command(line)) {
        if (reply.startsWith(prefix))
            return reply.mid(prefix.size());
    }
    return std::nullopt;
}

bool RealMpd::setSticker(const QString &file, const QString &name, const QString &value) const
{
    const QString line = QStringLiteral("sticker set song ") + MPDClient::quoteArgument(file) +
                         QLatin1Char(' ') + MPDClient::quoteArgument(name) + QLatin1Char(' ') +
                         MPDClient::quoteArgument(value);
    // Anything but a lone "OK", including an ACK or no answer, counts as refused.
    return command(line) == QStringList{QStringLiteral("OK")};
}

QStringList RealMpd::command(const QString &line) const
{
    QTcpSocket socket;
    socket.connectToHost(host(), m_port);
    if (!socket.waitForConnected(test::kProcessWait))
        return {};
    // One deadline covers the greeting, the login and the reply together.
    const QDeadlineTimer deadline(test::kProcessWait);
    QStringList greeting;
    if (!readReply(socket, greeting, deadline))
        return {};
    if (!m_password.isEmpty()) {
        QStringList login;
        socket.write("password " + quoted(m_password).toUtf8() + '\n');
        // The login reply is only read to get past it; any refusal then shows in the command's own
        // reply.
        if (!readReply(socket, login, deadline))
            return {};
    }
    QStringList reply;
    socket.write(line.toUtf8() + '\n');
    if (!readReply(socket, reply, deadline))
        return {};
    return reply;
}

} // namespace test
