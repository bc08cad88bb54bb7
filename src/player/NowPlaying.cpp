/*
 * Turns one poll's status and current-song records into the fields; each goes through
 * assignAndNotify, so only a field whose value changed signals, and songChanged follows once every
 * field holds the new song.
 */
#include "player/NowPlaying.h"

#include "core/ChangeNotice.h"
#include "core/LibraryModel.h"
#include "core/Text.h"

NowPlaying::NowPlaying(QObject *parent) : QObject(parent) {}

void NowPlaying::publish(const MPDRecord &status, const MPDRecord &song)
{
    // A missing title falls back to the file, and with no file either to "---", the same text
    // forget() sets, so no song at all reads as "---".
    const QString title =
        song.value(QStringLiteral("Title"), song.value(QStringLiteral("file"), QStringLiteral("---")));
    // Pos is looked up rather than read with a default, so a missing key gives no position instead
    // of parsing an empty text.
    const auto pos = song.constFind(QStringLiteral("Pos"));
    set({.state = status.value(QStringLiteral("state"), QStringLiteral("stop")),
         .title = title,
         .titleTag = song.value(QStringLiteral("Title")),
         .artist = song.value(QStringLiteral("Artist")),
         .album = song.value(QStringLiteral("Album")),
         .file = song.value(QStringLiteral("file")),
         .pos = pos == song.cend() ? std::nullopt : Text::toInt64(*pos),
         .audioFormat = status.value(QStringLiteral("audio")),
         .elapsed = LibraryModel::readDuration(status.value(QStringLiteral("elapsed"))),
         .duration = LibraryModel::readDuration(status.value(QStringLiteral("duration"))),
         .songDuration = LibraryModel::readDuration(
             song.value(QStringLiteral("duration"), song.value(QStringLiteral("Time")))),
         .bitrate = status.value(QStringLiteral("bitrate"))});
}

std::optional<LyricsSong> NowPlaying::lyricsSong() const
{
    // An empty file means there is no current song, as after forget().
    if (m_currentFile.isEmpty())
        return std::nullopt;
    return LyricsSong{m_currentArtist, m_titleTag, m_currentAlbum, m_duration};
}

void NowPlaying::forget()
{
    Fields nothing;
    nothing.state = QStringLiteral("stop");
    nothing.title = QStringLiteral("---");
    set(nothing);
}

void NowPlaying::set(const Fields &fields)
{
    assignAndNotify(this, m_state, fields.state, &NowPlaying::stateChanged);
    // The title tag, like the song's own duration below, has no change signal and is stored
    // plainly.
    m_titleTag = fields.titleTag;
    // The song flags are combined with |= rather than ||, so every later field is still assigned
    // and signalled after an earlier one changed.
    bool song = assignAndNotify(this, m_currentTitle, fields.title, &NowPlaying::currentTitleChanged);
    song |= assignAndNotify(this, m_currentArtist, fields.artist, &NowPlaying::currentArtistChanged);
    song |= assignAndNotify(this, m_currentAlbum, fields.album, &NowPlaying::currentAlbumChanged);
    song |= assignAndNotify(this, m_currentFile, fields.file, &NowPlaying::currentFileChanged);
    assignAndNotify(this, m_currentPos, fields.pos, &NowPlaying::currentPosChanged);
    assignAndNotify(this, m_audioFormat, fields.audioFormat, &NowPlaying::audioFormatChanged);
    assignAndNotify(this, m_elapsed, fields.elapsed, &NowPlaying::elapsedChanged);
    assignAndNotify(this, m_duration, fields.duration, &NowPlaying::durationChanged);
    m_songDuration = fields.songDuration;
    assignAndNotify(this, m_bitrate, fields.bitrate, &NowPlaying::bitrateChanged);
    // Emitted last, after every field holds its new value.
    if (song)
        Q_EMIT songChanged();
}
