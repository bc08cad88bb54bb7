/*
 * Derives an album's summary texts from its tracks: the distinct file extensions and the summed
 * length.
 */
#include "core/Album.h"

#include "core/Text.h"

#include <cmath>

QString Album::format() const
{
    QStringList extensions;
    for (const Track &track : tracks) {
        const qsizetype slash = track.file.text().lastIndexOf(QLatin1Char('/'));
        const qsizetype dot = track.file.text().lastIndexOf(QLatin1Char('.'));
        // Needs a dot after the last slash and a character after that dot: "a.b/c" and "song." add
        // nothing.
        if (dot > slash && dot + 1 < track.file.text().size())
            extensions.append(track.file.text().mid(dot + 1).toUpper());
    }
    return Text::distinctInCodePointOrder(extensions).join(QStringLiteral(" / "));
}

QString Album::formattedDuration() const
{
    double sum = 0;
    for (const Track &track : tracks)
        sum += track.duration;
    return Text::hoursMinutes(sum);
}
