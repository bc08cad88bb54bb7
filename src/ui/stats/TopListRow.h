#pragma once

#include "ui/stats/RowText.h"

#include <QString>

class ChartBar;
class QVBoxLayout;

// One entry of a top list as the statistics cards show it.
struct TopListEntry {
    QString key;          // what identifies the entry across redraws: the artist, "artist|album", the label
    QString name;         // the artist, the album's title, the label
    QString detail;       // the album's artist; empty for the other lists
    QString file;         // a song of the album, for its cover; empty for the other lists
    double totalTime = 0; // seconds

    bool operator==(const TopListEntry &) const = default;
};

// A row of "Top Artists", "Top Albums" or "Top Labels", 10 apart and vertically centred: a picture (the
// artist's round picture, the album's cover with corners of 4, or the "building.2" symbol in the theme's
// highlight colour in a column 24 wide), a column 3 apart of the name (callout, medium, one line), for
// albums the artist (caption 2, secondary, one line), and the bar, then the total time (caption,
// monospaced, secondary). The bar is 4 high with corners of 2, as wide as the column × the row's share
// of the first row's time, in the list's theme colour at 0.6. Rows do not react to clicks. The row paints
// its texts itself (RowText); the picture and the bar are widgets of their own.
class TopListRow : public TextPane {
    Q_OBJECT

public:
    enum class Kind { Artists, Albums, Labels };

    TopListRow(Kind kind, const TopListEntry &entry, QWidget *parent = nullptr);

    // Shows `entry` with a bar measured against the first row's time. The row takes the entry's key: a
    // row may pass to another entry, its picture turning to that entry's. Nothing is touched when the
    // entry and the first time are those shown.
    void setEntry(const TopListEntry &entry, double firstTotalTime);

    QString key() const { return m_entry.key; }
    QString nameText() const;
    // The name as drawn at the row's width: cut with "…" when it does not fit.
    QString nameShown() const;
    QString detailText() const;
    QString timeText() const;
    ChartBar *bar() const { return m_bar; }
    // The ArtistAvatarThumbnail, CoverView or SymbolLabel in front.
    QWidget *picture() const { return m_picture; }

private:
    QWidget *makePicture(Kind kind, const TopListEntry &entry);

    TopListEntry m_entry;
    double m_firstTotalTime = -1;
    QWidget *m_picture = nullptr;
    QVBoxLayout *m_column = nullptr;
    RowText *m_name = nullptr; // owned by the layout, as the two below
    RowText *m_detail = nullptr;
    RowText *m_time = nullptr;
    ChartBar *m_bar = nullptr;
};
