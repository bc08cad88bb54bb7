#pragma once

#include "core/Album.h"
#include "core/HomeSections.h"

#include <QCoroTask>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <utility>

class HomeAlbumRow;
class PlayerViewModel;
class QTimer;
class QVBoxLayout;

// The Home tab: a vertically scrolling page of titled rows of album tiles (HomeAlbumRow): "Recently
// Played", one row per most-listened genre, and "Not Played Yet" (see HomeSections), 24 px apart with
// 16 px above and below. While the rows are worked out it shows a centred spinner; an empty page stays
// empty, without a message.
//
// The page works its rows out when it is made and again whenever the library changes (its first load
// included, so a page made before the library is in fills once it arrives): the play history is read
// and the rows computed on the thread pool from the library as it was at that moment, and shown on the
// GUI thread; the rows on the page stay until the new ones are ready, and only the newest build is
// shown. Hiding and showing the page again (under an album page or the search) keeps them; a new page
// makes new ones. The playing marker of the tiles follows the player state. A click on a tile calls
// `onSelectAlbum`. The page never talks to MPD and writes nothing.
//
// The tiles give their covers back when they go (AlbumCell), and once a page shows its rows the covers
// let go that it did not ask for again are dropped: the rows drawn anew (the sample of unplayed albums)
// leave nothing behind, while the covers of rows shown again never go missing in between.
//
// The rows' tiles are added a slice of at most kSliceMs at a time, one slice per turn of the event
// loop, the top rows first, so the page paints and the window answers while a long page fills; the
// page stops loading once every tile is in.
class HomeView : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kRowSpacing = 24;
    static constexpr int kVerticalPadding = 16;
    static constexpr int kTrailingSpace = 20;
    // The longest the GUI thread spends adding tiles in one turn of the event loop.
    static constexpr int kSliceMs = 2;

    HomeView(PlayerViewModel *vm, std::function<void(const Album &)> onSelectAlbum,
             QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const HomeSections &sections() const { return m_sections; }
    QList<HomeAlbumRow *> rows() const { return m_rows; }

Q_SIGNALS:
    // The rows are on the page, all their tiles in.
    void sectionsShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Drops the covers let go that the tiles shown did not ask for again; waits for the page to show.
    void dropCoversLetGo();

    QCoro::Task<> buildSections();
    void showSections(HomeSections sections);
    void addTileSlice();
    void clearRows();
    void updatePlayingMarkers();

    PlayerViewModel *m_vm;
    std::function<void(const Album &)> m_onSelectAlbum;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QWidget *m_spinnerLine = nullptr;
    HomeSections m_sections;
    QList<HomeAlbumRow *> m_rows;
    QList<std::pair<QString, QList<Album>>> m_pendingRows; // title and albums, top first
    QTimer *m_nextSlice = nullptr;
    quint64 m_buildCount = 0; // builds started; an older build's result is dropped
    bool m_loading = true;
    bool m_dropCoversOnShow = false;
};
