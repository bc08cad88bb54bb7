#pragma once

#include "core/TrackSelection.h"
#include "ui/browsers/PaintedRows.h"

#include <QHash>
#include <QPixmap>

// The tracks of a composer page, one row each in the order given: the play button ("play.circle",
// caption, grey), the title (callout) over the artist (caption, secondary) and, when the track has an
// album, "·" and the album (caption, tertiary); at the trailing edge "DR<n>" in its colour when the
// track's DR is above 0, and the duration ("%d:%02d", monospaced caption, tertiary, right-aligned in
// 44 px) when it is above 0. Rows are padded 16 px left and right and 6 px above and below, 8 px
// between items, each followed by a separator inset 36 px.
//
// Only the rows in view are drawn (PaintedRows). A click on a row's play button asks the window's queue
// (QueueRequests) to play that track's file.
class CompositionList : public PaintedRows {
    Q_OBJECT

public:
    static constexpr int kDurationWidth = 44;
    static constexpr int kSeparatorInset = 36;

    explicit CompositionList(TrackSelection tracks, QWidget *parent = nullptr);

    void setTracks(TrackSelection tracks);
    const TrackSelection &tracks() const { return m_tracks; }

    // What a row shows at its trailing edge: "1:01" for 61.9 s, empty for 0; "DR12", empty without a DR
    // above 0.
    static QString durationText(const Track &track);
    static QString drText(const Track &track);

    // Where a row's play button lies, in the list's coordinates.
    QRect playButtonRect(int row) const;

protected:
    void paintRow(QPainter &painter, int row, const QRect &rect) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap playSymbol(qreal ratio);

    TrackSelection m_tracks;
    int m_playSide = 0;
    QHash<qreal, QPixmap> m_playSymbols; // by pixel ratio
};
