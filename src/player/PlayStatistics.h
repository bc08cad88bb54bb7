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
// The history line of a play is written before its count is sent, so a count in MPD always has its line
// (a program stopped before the count reaches MPD leaves the line without the count).
//
// A play whose count could not reach MPD (MPD was unreachable, or the connection broke before the count's
// write was sent) is remembered and counted again when MPD next answers the poll; a count whose write was
// sent is never sent again, even unanswered, since MPD may have stored it.
//
// Owned by the player state whose client, fields and albums it reads (and whose albums a rating
// updates); GUI thread only. An operation still running when this object goes away stops at its next
// step and touches neither; a play already counted is still written to MPD and the history.
class PlayStatistics : public QObject {
    Q_OBJECT
public:
    explicit PlayStatistics(PlayerViewModel &player);

    // Counts one play per arrival of a file, once the player state shows it playing past half its length.
    // Called with every reading of MPD the poll publishes: the counts that did not reach MPD are sent then.
    void followPlayCount(const QString &file);

    QCoro::Task<> recordPlay(QString file);
    QCoro::Task<> setRating(Track track, qint64 rating);
    QCoro::Task<Album> loadRatings(Album album);
    QCoro::Task<> setPreferredVersion(QString file, QString title, QString artist);
    QCoro::Task<QList<PlayerViewModel::PlayStats>> loadPlayStats();
    QCoro::Task<QHash<QString, qint64>> loadAllPlayCounts();

private:
    // Adds one to the file's count; false when nothing can have reached MPD and the count may be sent again.
    static QCoro::Task<bool> countPlay(MPDClient mpd, QString file);
    QCoro::Task<> recountUncounted();

    PlayerViewModel &m_player;
    QStringList m_uncounted; // plays whose count did not reach MPD, oldest first
    bool m_recounting = false;
    QString m_lastCountedFile;
    bool m_playMarked = false; // the play of m_lastCountedFile has been counted
};
