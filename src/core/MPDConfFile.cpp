/*
 * Finds, reads, generates and edits MPD's configuration file. Detection walks the candidate paths
 * in order and takes the first one that readConfText decodes as UTF-8 and that parseMPDConf finds
 * a music_directory in. Parsing skips the contents of every block, and parseAudioOutputs then
 * makes a second pass over the same text to collect the audio_output blocks. The writers build
 * text with MPDConfSyntax::quote after checkValue has refused line breaks, and they write through
 * AtomicFile. The appending operations detect and read the file again on each call, and
 * addAudioOutput consults the OutputDevices pointer that setOutputDevices stores for the whole
 * process.
 */
#include "core/MPDConfFile.h"

#include "core/AtomicFile.h"
#include "core/MPDConfSyntax.h"
#include "core/OutputDevices.h"
#include "core/PortNumber.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <atomic>

namespace {

// Held atomically so that setOutputDevices on one thread and addAudioOutput on another always see
// a whole pointer. It is null until set, and addAudioOutput then skips the name-conflict step.
std::atomic<OutputDevices *> outputDevices{nullptr};

bool isPort(qint64 port)
{
    return port >= 1 && port <= 65535;
}

// Opens the file through AtomicFile::openRegular and passes on its failure message unchanged. A
// read error, or any invalid UTF-8 sequence, fails the read, so a file in another encoding counts
// as unreadable and detection moves on to the next candidate.
Result<QString> readConfText(const QString &path)
{
    QFile file(path);
    if (const Result<void> opened = AtomicFile::openRegular(file); !opened)
        return Failure{opened.error()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Failure{QStringLiteral("Could not read \"%1\": %2").arg(path, file.errorString())};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    // hasError is asked only after the whole buffer is decoded, so one bad byte anywhere rejects
    // the whole file.
    if (decoder.hasError())
        return Failure{QStringLiteral("\"%1\" is not UTF-8 text.").arg(path)};
    return text;
}

// The visualizer's output: MPD writes 44.1 kHz, 16-bit stereo samples into the FIFO.
const QString fifoOutputBlock = QStringLiteral("audio_output {\n"
                                               "    type            \"fifo\"\n"
                                               "    name            \"Visualizer\"\n"
                                               "    path            \"/tmp/mpd.fifo\"\n"
                                               "    format          \"44100:16:2\"\n"
                                               "}");

} // namespace

void MPDConfFile::setOutputDevices(OutputDevices *devices)
{
    outputDevices.store(devices);
}

QStringList MPDConfFile::mpdConfCandidates()
{
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset, empty or relative XDG_CONFIG_HOME falls back to ~/.config, as the XDG base
    // directory rules require. For example, XDG_CONFIG_HOME="cfg" gives
    // "<home>/.config/mpd/mpd.conf".
    if (!QDir::isAbsolutePath(config))
        config = home + QStringLiteral("/.config");
    QStringList candidates{config + QStringLiteral("/mpd/mpd.conf"), home + QStringLiteral("/.mpd/mpd.conf"),
                           home + QStringLiteral("/.mpdconf")};
    // The variable's presence decides, not its content. If it is set but empty, only the three
    // home candidates remain, because empty pieces are skipped.
    if (qEnvironmentVariableIsSet("QUENLARK_SYSTEM_MPD_CONFS")) {
        candidates += qEnvironmentVariable("QUENLARK_SYSTEM_MPD_CONFS").split(u':', Qt::SkipEmptyParts);
        return candidates;
    }
    candidates += {QStringLiteral("/etc/mpd.conf"), QStringLiteral("/usr/local/etc/mpd.conf"),
                   QStringLiteral("/opt/homebrew/etc/mpd.conf")};
    return candidates;
}

QString MPDConfFile::installedMPDConfPath()
{
    // This is always the XDG path, even when detection currently finds another candidate. The list
    // is never empty, so constFirst is defined.
    return mpdConfCandidates().constFirst();
}

MPDConf MPDConfFile::detectFromMPDConf(const QStringList &candidates)
{
    // Order matters here. A file that cannot be read, or that names no music_directory, is passed
    // over, so a later candidate can win over an earlier file that exists.
    for (const QString &path : candidates) {
        if (std::optional<MPDConf> conf = parseMPDConf(path))
            return *conf;
    }
    // The empty MPDConf has confPath unset, and callers test that to mean no file was found.
    return {};
}

qint64 MPDConfFile::listeningPort(const MPDConf &conf)
{
    constexpr qint64 mpdDefaultPort = 6600;
    return conf.port.value_or(mpdDefaultPort);
}

bool MPDConfFile::isUsersOwn(const QString &confPath)
{
    // The trailing '/' keeps a sibling folder such as "/home/u2" from matching the home folder
    // "/home/u".
    return confPath.startsWith(QDir::homePath() + u'/');
}

bool MPDConfFile::configuresServerOn(const MPDConf &conf, qint64 port)
{
    // With no file detected, the empty configuration is taken as the server's, and so is any file
    // under home. For example, /etc/mpd.conf with port 6601 does not configure a server on 6600,
    // but one with no port does, because listeningPort gives 6600.
    return !conf.confPath || isUsersOwn(*conf.confPath) || listeningPort(conf) == port;
}

std::optional<MPDConf> MPDConfFile::parseMPDConf(const QString &path)
{
    const Result<QString> text = readConfText(path);
    if (!text)
        return std::nullopt;
    using MPDConfSyntax::expandTilde;
    MPDConf conf;
    conf.confPath = path;
    // The file is accepted as soon as music_directory appears at top level, even with an empty
    // value.
    bool namesMusicFolder = false;
    bool inBlock = false;
    for (const QString &rawLine : text.value().split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (MPDConfSyntax::isBlank(line))
            continue;
        // Settings inside any block, audio_output included, are skipped here, so an output's name
        // or path never lands in the top-level fields. The first closing line ends the skipping.
        if (inBlock) {
            inBlock = !MPDConfSyntax::closesBlock(line);
            continue;
        }
        const MPDConfSyntax::Setting setting = MPDConfSyntax::readSetting(line);
        if (setting.opensBlock) {
            inBlock = true;
            continue;
        }
        const QString &key = setting.key;
        const QString &value = setting.value;
        // A repeated key overwrites the earlier value, so the last occurrence in the file wins.
        if (key == QLatin1String("music_directory")) {
            conf.musicDir = expandTilde(value);
            namesMusicFolder = true;
        } else if (key == QLatin1String("bind_to_address")) {
            conf.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            // Only base 10 is read, so "0x1A" is no port and clears any earlier one, leaving
            // listeningPort at 6600. No range check is made here, so "70000" is kept as written.
            const qint64 port = value.toLongLong(&ok, 10);
            conf.port = ok ? std::optional<qint64>(port) : std::nullopt;
        } else if (key == QLatin1String("sticker_file")) {
            conf.stickerFile = expandTilde(value);
        } else if (key == QLatin1String("follow_outside_symlinks")) {
            // Only "yes" in any letter case sets the flag. "true" or "1" leave it false.
            conf.followOutsideSymlinks = value.toLower() == QLatin1String("yes");
        } else if (key == QLatin1String("follow_inside_symlinks")) {
            conf.followInsideSymlinks = value.toLower() == QLatin1String("yes");
        } else if (key == QLatin1String("replaygain")) {
            conf.replaygain = value;
        } else if (key == QLatin1String("auto_update")) {
            conf.autoUpdate = value.toLower() == QLatin1String("yes");
        } else if (key == QLatin1String("db_file")) {
            conf.dbFile = expandTilde(value);
        } else if (key == QLatin1String("pid_file")) {
            conf.pidFile = expandTilde(value);
        }
    }
    // This is checked after the loop, so a music_directory anywhere in the file counts. Outputs
    // are parsed only for accepted files.
    if (!namesMusicFolder)
        return std::nullopt;
    conf.outputs = parseAudioOutputs(text.value());
    return conf;
}

QList<MPDOutput> MPDConfFile::parseAudioOutputs(const QString &text)
{
    QList<MPDOutput> outputs;
    std::optional<MPDOutput> output; // inside an "audio_output" block
    // Set while inside a block of another kind, so that its lines, including any "name", are not
    // taken for an output.
    bool inOtherBlock = false;
    for (const QString &rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (MPDConfSyntax::isBlank(line))
            continue;
        // A closing line ends whichever block is open. An output is kept only if it received a
        // non-empty name, so a block holding only type "null" is dropped.
        if (output || inOtherBlock) {
            if (MPDConfSyntax::closesBlock(line)) {
                if (output && !output->name.isEmpty())
                    outputs.append(*output);
                output.reset();
                inOtherBlock = false;
                continue;
            }
            if (!output)
                continue;
            const MPDConfSyntax::Setting setting = MPDConfSyntax::readSetting(line);
            // Keys such as format or dop are ignored, and a repeated key overwrites the earlier
            // one.
            if (setting.key == QLatin1String("name"))
                output->name = setting.value;
            else if (setting.key == QLatin1String("type"))
                output->type = setting.value;
            else if (setting.key == QLatin1String("device"))
                output->device = setting.value;
            else if (setting.key == QLatin1String("mixer_type"))
                output->mixerType = setting.value;
            else if (setting.key == QLatin1String("path"))
                output->path = MPDConfSyntax::expandTilde(setting.value);
            continue;
        }
        const MPDConfSyntax::Setting setting = MPDConfSyntax::readSetting(line);
        // Top-level settings are skipped. Every opening line starts a block, whether audio_output
        // or another kind.
        if (!setting.opensBlock)
            continue;
        if (setting.key == QLatin1String("audio_output"))
            output = MPDOutput{};
        else
            inOtherBlock = true;
    }
    // A block still open at the end of the text is not returned.
    return outputs;
}

Result<QString> MPDConfFile::generateMPDConf(const QString &musicDir, const QString &host, qint64 port)
{
    // The checks run in this order before any text is built (port, music folder, host, home), and
    // the first failure is returned.
    if (!isPort(port))
        return Failure{PortNumber::rangeMessage()};
    if (const Result<void> valid = MPDConfSyntax::checkValue(musicDir, QStringLiteral("The music folder"));
        !valid)
        return Failure{valid.error()};
    if (const Result<void> valid = MPDConfSyntax::checkValue(host, QStringLiteral("The host")); !valid)
        return Failure{valid.error()};
    const QString home = QDir::homePath();
    // The home path is checked too because it goes into six quoted paths below.
    if (const Result<void> valid = MPDConfSyntax::checkValue(home, QStringLiteral("The home folder")); !valid)
        return Failure{valid.error()};
    const auto q = MPDConfSyntax::quote;
    // For example, inHome("state") gives "<home>/.mpd/state", quoted and escaped by quote.
    const auto inHome = [&](const char *file) {
        return q(home + QStringLiteral("/.mpd/") + QLatin1String(file));
    };
    // With several arguments, QString::arg fills placeholders by number, not by their position in
    // the text. So pid_file's %9 takes the ninth argument, inHome("pid"), although it comes before
    // %7 and %8. The FIFO block follows the ALSA output.
    return QStringLiteral("music_directory     %1\n"
                          "follow_outside_symlinks \"yes\"\n"
                          "follow_inside_symlinks  \"yes\"\n"
                          "playlist_directory  %2\n"
                          "db_file             %3\n"
                          "state_file          %4\n"
                          "sticker_file        %5\n"
                          "log_file            %6\n"
                          "pid_file            %9\n"
                          "\n"
                          "bind_to_address     %7\n"
                          "port                %8\n"
                          "\n"
                          "auto_update         \"yes\"\n"
                          "replaygain          \"off\"\n"
                          "\n"
                          "audio_output {\n"
                          "    type            \"alsa\"\n"
                          "    name            \"Default Output\"\n"
                          "    mixer_type      \"none\"\n"
                          "}\n"
                          "\n")
               .arg(q(musicDir), inHome("playlists"), inHome("database"), inHome("state"),
                    inHome("sticker.sql"), inHome("log"), q(host), q(QString::number(port)), inHome("pid")) +
           fifoOutputBlock;
}

namespace {

// Moves an earlier backup out of the way of the next one: "<backup>-<yyyyMMdd-HHmmss>", numbered
// when that name is taken too.
Result<void> keepEarlierBackup(const QString &backup)
{
    const QFileInfo info(backup);
    // A dangling symlink counts as an existing backup. exists() follows links and would miss it,
    // so isSymLink is asked as well.
    if (!info.exists() && !info.isSymLink())
        return {};
    // The stamp uses the backup's last modification time to the second, so two backups from the
    // same second are told apart by the numbered suffix.
    const QString stamp = info.lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString dated = backup + u'-' + stamp;
    // n starts at 2, so the first collision gives "<backup>-<stamp>-2". The loop stops at the
    // first name with neither a file nor a dangling link behind it.
    for (int n = 2; QFileInfo(dated).exists() || QFileInfo(dated).isSymLink(); ++n)
        dated = backup + u'-' + stamp + u'-' + QString::number(n);
    // A failed rename stops the install before mpd.conf is written.
    if (!QFile::rename(backup, dated))
        return Failure{
            QStringLiteral("Could not keep the earlier backup \"%1\" as \"%2\".").arg(backup, dated)};
    return {};
}

} // namespace

Result<MPDConfFile::MPDConfInstall> MPDConfFile::installMPDConf(const QString &musicDir, const QString &host,
                                                                qint64 port)
{
    // Generation validates every value first, so a bad value fails before any folder is created.
    const Result<QString> text = generateMPDConf(musicDir, host, port);
    if (!text)
        return Failure{text.error()};
    const QString mpdFolder = QDir::homePath() + QStringLiteral("/.mpd");
    // The folder is created from the tilde-expanded path, while the generated text keeps musicDir
    // exactly as given.
    const QString musicFolder = MPDConfSyntax::expandTilde(musicDir);
    // backupPath starts unset and is filled only when a file is present at confPath.
    MPDConfInstall install{installedMPDConfPath(), std::nullopt};
    // Folders are made in this order, and a failure leaves the ones already made in place. The
    // last folder is the one holding the config path, e.g. "<home>/.config/mpd".
    for (const QString &folder : {mpdFolder, mpdFolder + QStringLiteral("/playlists"), musicFolder,
                                  QFileInfo(install.confPath).absolutePath()}) {
        if (const Result<void> made = AtomicFile::makeFolder(folder); !made)
            return Failure{made.error()};
    }
    // When a file is present, its backup name is recorded, and an older file at that name is moved
    // aside first.
    if (QFileInfo::exists(install.confPath)) {
        install.backupPath = install.confPath + QStringLiteral(".bak");
        if (const Result<void> kept = keepEarlierBackup(*install.backupPath); !kept)
            return Failure{kept.error()};
    }
    if (const Result<void> written = AtomicFile::write(install.confPath, text.value().toUtf8(), true);
        !written)
        return Failure{written.error()};
    const QString ignore = musicFolder + QStringLiteral("/.mpdignore");
    const QFileInfo ignoreInfo(ignore);
    // An existing .mpdignore, or a link by that name, is left alone, and the install still
    // succeeds.
    if (ignoreInfo.exists() || ignoreInfo.isSymLink())
        return install;
    // A failure here is reported even though mpd.conf has already been written.
    if (const Result<void> written = AtomicFile::write(ignore, QByteArrayLiteral("*.cue\n")); !written)
        return Failure{written.error()};
    return install;
}

void MPDConfFile::ensureFifoOutput(const QStringList &candidates)
{
    const MPDConf conf = detectFromMPDConf(candidates);
    if (!conf.confPath)
        return;
    const Result<QString> text = readConfText(*conf.confPath);
    // The test is a plain text search for the quoted word, so a "fifo" in any setting or comment
    // counts as an existing output. A read failure also ends the call quietly.
    if (!text || text.value().contains(QStringLiteral("\"fifo\"")))
        return;
    // The newline comes first so that the block starts on its own line even when the file lacks a
    // final line break.
    const QString updated = text.value() + u'\n' + fifoOutputBlock;
    (void)AtomicFile::write(*conf.confPath, updated.toUtf8(), true);
}

Result<QString> MPDConfFile::addAudioOutput(const QString &name, const QString &device,
                                            const QStringList &candidates)
{
    // Detection follows parseMPDConf's rules, so a file that names no music_directory is reported
    // as not found.
    const MPDConf conf = detectFromMPDConf(candidates);
    if (!conf.confPath)
        return Failure{QStringLiteral("mpd.conf not found")};
    // For example, name "" with device "hw:1,0" uses "hw:1,0" as the output name.
    const QString inUse = name.isEmpty() ? device : name;
    if (const Result<void> valid = MPDConfSyntax::checkValue(inUse, QStringLiteral("The output name"));
        !valid)
        return Failure{valid.error()};
    if (const Result<void> valid = MPDConfSyntax::checkValue(device, QStringLiteral("The device name"));
        !valid)
        return Failure{valid.error()};
    // A converter's input and output may share a display name: the machine is asked for an output-only
    // device then (ALSA needs none, as `device` already reaches the output alone); the name stays as it is.
    if (OutputDevices *devices = outputDevices.load(); devices && devices->hasNameConflict(inUse))
        (void)devices->createOutputAggregate(inUse);
    const Result<QString> text = readConfText(*conf.confPath);
    if (!text)
        return Failure{text.error()};
    const QString block = QStringLiteral("audio_output {\n"
                                         "    type            \"alsa\"\n"
                                         "    name            %1\n"
                                         "    device          %2\n"
                                         "    mixer_type      \"none\"\n"
                                         "    dop             \"yes\"\n"
                                         "}")
                              .arg(MPDConfSyntax::quote(inUse), MPDConfSyntax::quote(device));
    // Two newlines leave a blank line before the new block. Existing outputs are not inspected, so
    // each call appends another block.
    const QString updated = text.value() + QStringLiteral("\n\n") + block;
    if (const Result<void> written = AtomicFile::write(*conf.confPath, updated.toUtf8(), true); !written)
        return Failure{written.error()};
    // Returns the name actually written, which is the device when name was empty.
    return inUse;
}
