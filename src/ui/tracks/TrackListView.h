#pragma once

#include "core/Album.h"
#include "core/Track.h"
#include "ui/kit/PageRequest.h"
#include "ui/tracks/TrackSortKey.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QListView;
class QStackedLayout;
class SymbolButton;
class TextLabel;
class TrackListHeader;
class TrackListModel;

// The Tracks tab: one flat table of the tracks it is given, with a search field, a sort menu, a direction
// button, the number of tracks shown, clickable column headers, and one painted row per track (play
// button, title, artist, album, label, composer, DR, duration). Only the rows in view are drawn, and a
// large list is laid out a batch of rows per turn of the event loop.
//
// A click on a row's play button asks the window's queue (QueueRequests) to play that track; a click
// elsewhere on a row asks for the track's detail page (TrackDetailView) in place of the table, and the
// page's Back asks for the table again, its search and order as they were (through the page request, see
// PageRequest; showPage() shows what is asked). A new library reaches the open page too. The page's
// "Play", "Add to queue" and the play buttons of other copies ask the window's queue as well.
//
// It keeps its own search text, sort key (initially Title) and direction (initially ascending), and
// nothing else; a new library (setLibrary) keeps them and the page shown. Opening an album leaves through
// the callback of its Inputs.
class TrackListView : public QWidget {
    Q_OBJECT

public:
    using SortKey = TrackSortKey;

    struct Inputs {
        QList<Track> tracks;
        QList<Album> allAlbums; // handed to the detail page, which looks for other versions in it
        std::function<void(const Album &)> onSelectAlbum; // optional
    };

    explicit TrackListView(Inputs inputs, QWidget *parent = nullptr);

    // The library changed: new tracks and albums; search, order and selection stay.
    void setLibrary(const QList<Track> &tracks, const QList<Album> &allAlbums);
    // One album of the library took new DR values or ratings (its place, tracks, files and texts are as
    // they were): its rows show them in place. For a list given as the albums' tracks in album order
    // (LibraryModel::allTracks); any other change of the library is taken as setLibrary of those tracks.
    void setAlbumValuesAt(const QList<Album> &albums, qsizetype index);

    QString searchText() const;
    void setSearchText(const QString &text);
    SortKey sortKey() const;
    // The sort menu's choice: the key changes, the direction stays.
    void setSortKey(SortKey key);
    bool sortAscending() const;
    void setSortAscending(bool ascending);
    // A click on a column header: the sorted column's header turns the direction, another header sorts by
    // its key, ascending.
    void headerClicked(SortKey key);

    // The track whose detail page is shown.
    std::optional<Track> selectedTrack() const { return m_selectedTrack; }
    // Until one is given, the view answers its own asks.
    void setPageRequest(PageRequest<Track> request) { m_requestPage = std::move(request); }
    // Shows the track's detail page; none shows the table.
    void showPage(const std::optional<Track> &track);

    // "<n> tracks".
    static QString countText(qsizetype count);

    TrackListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    TrackListHeader *header() const { return m_header; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *sortMenu() const { return m_sortMenu; }
    SymbolButton *directionButton() const { return m_direction; }
    QString shownCount() const;
    // The detail page while one is shown, else null.
    QWidget *detailPage() const { return m_detail; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTable();
    QWidget *buildTopBar(QWidget *parent);
    void updateSortControls();
    void updateCount();
    void rowClicked(const QPoint &position);
    QWidget *makeDetailPage(const Track &track);

    Inputs m_inputs;
    PageRequest<Track> m_requestPage;
    std::optional<Track> m_selectedTrack;

    QStackedLayout *m_pages = nullptr;
    QWidget *m_table = nullptr;
    QPointer<QWidget> m_detail;
    QLineEdit *m_search = nullptr;
    SymbolButton *m_clearSearch = nullptr;
    QComboBox *m_sortMenu = nullptr;
    SymbolButton *m_direction = nullptr;
    TextLabel *m_count = nullptr;
    TrackListHeader *m_header = nullptr;
    QListView *m_list = nullptr;
    TrackListModel *m_model = nullptr;
};
