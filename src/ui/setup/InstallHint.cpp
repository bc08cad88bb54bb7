/*
 * Turns the names of missing programs into package names, each given once in first-seen order, and
 * builds the apt command from them.
 */
#include "ui/setup/InstallHint.h"

namespace InstallHint {

QStringList packages(const QStringList &missingPrograms)
{
    QStringList names;
    for (const QString &program : missingPrograms) {
        // Only ffprobe is renamed: mpd, ffprobe, ffmpeg gives mpd ffmpeg.
        const QString package = program == QLatin1String("ffprobe") ? QStringLiteral("ffmpeg") : program;
        if (!names.contains(package))
            names.append(package);
    }
    return names;
}

QString command(const QStringList &missingPrograms)
{
    return QStringLiteral("sudo apt install ") + packages(missingPrograms).join(u' ');
}

} // namespace InstallHint
