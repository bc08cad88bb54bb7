#pragma once

#include "core/Track.h"
#include "platform/SystemColors.h"

#include <QStyledItemDelegate>

// Draws a row of the track list along its columns (TrackListColumns), 5 px of padding above and below:
// the play symbol ("play.circle", grey), the title (callout), the artist (caption, secondary), album,
// label and composer (caption, tertiary), each cut to one line; the DR as "DR12" in the smallest caption
// style, bold, monospaced, in its DR colour (empty without a DR of 1 or more); the duration (caption,
// monospaced, tertiary, at the trailing edge; empty unless above 0). A divider under each row starts 36 px
// from the leading edge.
class TrackListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the play button of a row drawn in `row` lies.
    static QRect playButtonRect(const QRect &row);

    // The texts of the DR and duration cells (empty when the cell is) and the DR text's colour.
    static QString drText(const Track &track);
    static SystemColor drColor(const Track &track);
    static QString durationText(const Track &track);
};
