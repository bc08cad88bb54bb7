/*
 * Finds the other copies of a track by scanning every album's tracks and comparing title keys and
 * folded artist names. artistsMatch hands the shorter name to containsAsWords, which tries each
 * place the shorter name occurs in the longer until one sits on word boundaries.
 */
#include "ui/editions/OtherVersions.h"

#include "core/Text.h"

#include <algorithm>

namespace OtherVersions {

namespace {

bool isWordCharacter(QChar c)
{
    // Marks count as word characters, so a combining accent does not end a word.
    return c.isLetterOrNumber() || c.isMark();
}

// True when `part` occurs in `whole` with no word character running on across either of its ends.
bool containsAsWords(const QString &whole, const QString &part)
{
    // The search resumes from at+1, so overlapping occurrences are tried too: "a" in "abba" fails
    // at 0 (b follows) and at 3 (b precedes).
    for (qsizetype at = whole.indexOf(part); at >= 0; at = whole.indexOf(part, at + 1)) {
        const qsizetype end = at + part.size();
        const bool startsWord =
            at == 0 || !isWordCharacter(whole.at(at - 1)) || !isWordCharacter(part.front());
        const bool endsWord =
            end == whole.size() || !isWordCharacter(whole.at(end)) || !isWordCharacter(part.back());
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

bool artistsMatch(const QString &a, const QString &b)
{
    // An empty name matches any other, so a track without an artist matches on its title alone.
    if (a.isEmpty() || b.isEmpty() || a == b)
        return true;
    return a.size() < b.size() ? containsAsWords(b, a) : containsAsWords(a, b);
}

QList<TrackVersion> findOtherVersions(const Track &track, const QList<Album> &allAlbums)
{
    const QString titleKey = Text::trackTitleKey(track.title);
    const QString artistKey = Text::foldKey(track.artist);
    QList<TrackVersion> found;
    for (const Album &album : allAlbums) {
        for (const Track &candidate : album.tracks) {
            // Only the very same file is skipped, so another track of the same album with the same
            // title key is kept.
            if (candidate.file == track.file || Text::trackTitleKey(candidate.title) != titleKey)
                continue;
            if (artistsMatch(artistKey, Text::foldKey(candidate.artist)))
                found.append(TrackVersion{candidate.file, candidate, album, album.format()});
        }
    }
    // The sort is stable, so versions with equal format and title keep library order.
    std::stable_sort(found.begin(), found.end(), [](const TrackVersion &a, const TrackVersion &b) {
        if (a.format != b.format)
            return Text::codePointLess(a.format, b.format);
        return Text::codePointLess(a.album.title, b.album.title);
    });
    return found;
}

} // namespace OtherVersions
