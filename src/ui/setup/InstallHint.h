#pragma once

#include <QString>
#include <QStringList>

// The Debian packages that bring the missing outside programs, and the command that installs them:
// mpd comes with "mpd", ffmpeg and ffprobe both with "ffmpeg".
namespace InstallHint {

// The packages for the missing programs ("mpd", "ffmpeg", "ffprobe"), each once, in that order.
QStringList packages(const QStringList &missingPrograms);
// "sudo apt install " followed by packages(missingPrograms) joined by spaces.
QString command(const QStringList &missingPrograms);

} // namespace InstallHint
