#pragma once

#include "core/Album.h"
#include "core/Track.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The two views of the editions pages that the track views open: the DR comparison popover (from a track
// row's DR badge) and the track detail page (from a row of the track list). The editions views install a
// maker for each; while none is installed, the DR badge is a plain badge and a click on a track-list row
// opens nothing.
//
// Process-wide, GUI thread only. A maker returns a new widget that its caller owns.
namespace EditionViews {

// Builds the DR comparison popover's content for a track: its artist (the album artist when the track has
// none), its album and its DR.
using DRComparisonMaker = std::function<QWidget *(const QString &artist, const QString &album, int myDR)>;

// What a track detail page is built with. An optional callback is an empty function.
struct TrackDetail {
    Track track;
    QList<Album> allAlbums;                          // searched for other versions of the track
    std::function<void()> onPlay;                    // play the track
    std::function<void()> onEnqueue;                 // add the track to the queue
    std::function<void(const QString &)> onPlayFile; // play another version's file
    std::function<void()> onDismiss;                 // the page's Back
    std::function<void(const Album &)> onSelectAlbum; // optional: open an album
};
using TrackDetailMaker = std::function<QWidget *(const TrackDetail &detail)>;

// Installs a maker for every later use; an empty function removes it.
void setDRComparisonMaker(DRComparisonMaker maker);
void setTrackDetailMaker(TrackDetailMaker maker);

// The installed makers (empty functions while none is installed).
const DRComparisonMaker &drComparisonMaker();
const TrackDetailMaker &trackDetailMaker();

} // namespace EditionViews
