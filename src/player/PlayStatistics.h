#pragma once

#include "player/PlayerViewModel.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// The per-song data of one player state, kept as MPD song stickers (see PlayerViewModel for the sticker
// names and formats): counting plays as the poll reports the playing song, play counts and last-played
// times, ratings and preferred versions; and the play history line of every counted play.
//
// Owned by the player state whose client, fields and albums it reads (and whose albums a rating
// updates); GUI thread only. An operation still running when this object goes away stops at its next
// step and touches neither; a play already counted is still written to MPD and the history.
class PlayStatistics : public QObject {
    Q_OBJECT
public:
    explicit PlayStatistics(PlayerViewModel &player);

    // Counts one play per arrival of a file, once the player state shows it playing past half its length.
    void followPlayCount(const QString &file);

    QCoro::Task<> recordPlay(QString file);
    QCoro::Task<> setRating(Track track, qint64 rating);
    QCoro::Task<Album> loadRatings(Album album);
    QCoro::Task<> setPreferredVersion(QString file, QString title, QString artist);
    QCoro::Task<QList<PlayerViewModel::PlayStats>> loadPlayStats();
    QCoro::Task<QHash<QString, qint64>> loadAllPlayCounts();

private:
    PlayerViewModel &m_player;
    QString m_lastCountedFile;
    bool m_playMarked = false; // the play of m_lastCountedFile has been counted
};
