#pragma once

#include "core/Album.h"
#include "ui/album/AlbumFacts.h"
#include "ui/album/MetadataGrid.h"

#include <QWidget>

#include <functional>
#include <optional>

class AlbumActionRow;
class AlbumInfoView;
class AlbumMaintenance;
class AlbumPageState;
class ClickableText;
class QGridLayout;
class TextLabel;

// The top of the album page: one row, top-aligned, 20 px between its three columns. Where the page is too
// narrow for the information panel to keep a readable width beside the others, the panel goes under the
// title and cover columns; where even those two do not fit side by side, the cover comes first and the
// title column under it. So the header is never wider than the page, at any width down to its minimum.
//
//  1. The title column, at least 200 px wide, 6 px between its lines: the album's date (a link that
//     searches for it; absent when the date is empty), the title in the large title style, bold, on at
//     most three lines, the artist (a link that searches for it; present even when empty), the action row
//     8 px lower, the facts grid 12 px lower, and a slot for the pressing badge.
//  2. The album information panel (AlbumInfoView), taking the width left over, made from the page's
//     album and following it.
//  3. A slot for the cover column.
//
// It shows the album it is given (setAlbum; never the library's live copy, except for the facts grid's DR
// row, setLiveAvgDR) and follows the page state's file tags, releases found and number of artwork images.
// The facts grid is recomputed from them and rebuilt only when its rows change.
class AlbumHeader : public QWidget {
    Q_OBJECT

public:
    // What the header's links ask for.
    struct Links {
        std::function<void(const QString &)> onSearch; // the date's and the artist's
        MetadataGrid::Links facts;
    };

    AlbumHeader(const Album &album, AlbumPageState *state, AlbumMaintenance *maintenance, Links links,
                QWidget *parent = nullptr);

    // A new value of the album: its texts, the action row, the information panel and the facts follow it.
    void setAlbum(const Album &album);
    // The average DR of the library's copy of the album, which the facts grid shows.
    void setLiveAvgDR(std::optional<qint64> dr);

    // The facts grid's rows for the header's values as they are now.
    QList<AlbumFacts::Fact> facts() const;

    ClickableText *dateLink() const { return m_date; }
    TextLabel *titleLabel() const { return m_title; }
    ClickableText *artistLink() const { return m_artist; }
    AlbumActionRow *actionRow() const { return m_actions; }
    MetadataGrid *metadataGrid() const { return m_grid; }
    AlbumMaintenance *maintenance() const { return m_maintenance; }
    QWidget *pressingBadgeSlot() const { return m_pressingBadgeSlot; }
    QWidget *infoPanelSlot() const { return m_infoPanelSlot; }
    AlbumInfoView *infoView() const { return m_infoView; }
    QWidget *coverSlot() const { return m_coverSlot; }

    // How the three columns stand at a width of the header.
    enum class Arrangement { OneRow, PanelBelow, Stacked };
    static Arrangement arrangementFor(int width, int coverWidth);
    Arrangement arrangement() const { return m_arrangement; }

    // The least width the information panel keeps beside the other columns.
    static constexpr int minimumPanelWidth = 240;
    static constexpr int minimumTitleWidth = 200;
    static constexpr int columnSpacing = 20;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(Arrangement arrangement);
    void showFacts();

    Album m_album;
    std::optional<qint64> m_liveAvgDR;
    AlbumPageState *m_state;
    std::function<void(const QString &)> m_onSearch;
    AlbumMaintenance *m_maintenance;
    ClickableText *m_date;
    TextLabel *m_title;
    ClickableText *m_artist;
    AlbumActionRow *m_actions;
    MetadataGrid *m_grid;
    QWidget *m_pressingBadgeSlot;
    QWidget *m_infoPanelSlot;
    AlbumInfoView *m_infoView;
    QWidget *m_coverSlot;
    QWidget *m_titleColumn;
    QGridLayout *m_columns;
    Arrangement m_arrangement = Arrangement::OneRow;
    bool m_arranged = false;
};
