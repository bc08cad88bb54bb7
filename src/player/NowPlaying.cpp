#include "player/NowPlaying.h"

#include "core/LibraryModel.h"
#include "core/Text.h"

NowPlaying::NowPlaying(QObject *parent) : QObject(parent) {}

template <typename T> bool NowPlaying::update(T &field, const T &value, void (NowPlaying::*changed)())
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT(this->*changed)();
    return true;
}

void NowPlaying::publish(const MPDRecord &status, const MPDRecord &song)
{
    const QString title =
        song.value(QStringLiteral("Title"), song.value(QStringLiteral("file"), QStringLiteral("---")));
    const auto pos = song.constFind(QStringLiteral("Pos"));
    set({.state = status.value(QStringLiteral("state"), QStringLiteral("stop")),
         .title = title,
         .artist = song.value(QStringLiteral("Artist")),
         .album = song.value(QStringLiteral("Album")),
         .file = song.value(QStringLiteral("file")),
         .pos = pos == song.cend() ? std::nullopt : Text::toInt64(*pos),
         .audioFormat = status.value(QStringLiteral("audio")),
         .elapsed = LibraryModel::readDuration(status.value(QStringLiteral("elapsed"))),
         .duration = LibraryModel::readDuration(status.value(QStringLiteral("duration"))),
         .bitrate = status.value(QStringLiteral("bitrate"))});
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
    update(m_state, fields.state, &NowPlaying::stateChanged);
    bool song = update(m_currentTitle, fields.title, &NowPlaying::currentTitleChanged);
    song |= update(m_currentArtist, fields.artist, &NowPlaying::currentArtistChanged);
    song |= update(m_currentAlbum, fields.album, &NowPlaying::currentAlbumChanged);
    song |= update(m_currentFile, fields.file, &NowPlaying::currentFileChanged);
    update(m_currentPos, fields.pos, &NowPlaying::currentPosChanged);
    update(m_audioFormat, fields.audioFormat, &NowPlaying::audioFormatChanged);
    update(m_elapsed, fields.elapsed, &NowPlaying::elapsedChanged);
    update(m_duration, fields.duration, &NowPlaying::durationChanged);
    update(m_bitrate, fields.bitrate, &NowPlaying::bitrateChanged);
    if (song)
        Q_EMIT songChanged();
}
