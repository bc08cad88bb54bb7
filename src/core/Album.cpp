#include "core/Album.h"

#include "core/Text.h"

#include <cmath>

QString Album::format() const
{
    QStringList extensions;
    for (const Track &track : tracks) {
        const qsizetype slash = track.file.lastIndexOf(QLatin1Char('/'));
        const qsizetype dot = track.file.lastIndexOf(QLatin1Char('.'));
        if (dot > slash && dot + 1 < track.file.size())
            extensions.append(track.file.mid(dot + 1).toUpper());
    }
    return Text::distinctInCodePointOrder(extensions).join(QStringLiteral(" / "));
}

QString Album::formattedDuration() const
{
    double sum = 0;
    for (const Track &track : tracks)
        sum += track.duration;
    // A sum that no whole number of seconds can hold (a corrupt duration) counts as nothing.
    qint64 seconds = 0;
    if (std::isfinite(sum) && sum >= 0 && sum < 9.2e18)
        seconds = qint64(sum);
    const qint64 minutes = (seconds % 3600) / 60;
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1h %2min").arg(seconds / 3600).arg(minutes);
}
