#pragma once

#include "core/Album.h"
#include "core/LibrarySearch.h"
#include "core/SearchResult.h"
#include "core/Track.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QDeadlineTimer;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SearchAlbumRow;
class SearchArtistRow;
class SearchTrackRow;
class SymbolButton;
class TextLabel;

// The search overlay of the main window: a top bar on the material background (a back chevron and the
// rounded search field with its clear button), a divider, and under it one of: "Type to search" while
// the field is empty; `No results for "<text>"` (the text as typed, untrimmed) when nothing matches;
// or the Artists, Albums and Tracks found, each under a "(n)" header counting all of them and showing
// the first 10, 20 and 30.
//
// The field's text is the window's: setSearchText() sets it from the window, and an edit of the field
// (typing, the clear button, a click on an artist, which searches for that name) is handed back through
// `onSearchTextEdited`. Every change of the text searches the library over the index it is given
// (LibrarySearch); a new index searches the text again. Until the first index arrives a non-empty text
// shows nothing. A library of fewer than kBackgroundSearchTracks tracks is searched at once on the GUI
// thread; a larger one on the thread pool, and until its answer comes the content shown stays as it
// was; an answer overtaken by a newer text or index is dropped.
//
// The headers and counts of a result show at once; its rows are filled top first, at most kSliceMs of
// them per turn of the event loop (rows are made as needed and kept for the next result), so a keystroke
// never holds the window for long. A row not yet filled for the result shown is hidden; asking for the
// rows (artistRows() and so on) fills the rest at once.
//
// 0.2 s after it is made the overlay raises and activates its own window, focuses the field and
// searches the text it was handed; shown again after being hidden, it gives the field the focus back
// and keeps its results. It never reacts to Escape. Clicks on albums and the back button only call back,
// and the track buttons ask the window's queue (QueueRequests): what they do to the window is the
// window's business.
class SearchView : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(const Album &)> onSelectAlbum;
        std::function<void()> onDismiss;
        std::function<void(const QString &)> onSearchTextEdited;
    };

    enum class Content { Prompt, Waiting, NoResults, Results };

    static constexpr int kArtistRows = 10;
    static constexpr int kAlbumRows = 20;
    static constexpr int kTrackRows = 30;
    static constexpr int kAppearanceDelayMs = 200;
    // The longest the GUI thread spends filling result rows in one turn of the event loop.
    static constexpr int kSliceMs = 4;
    // Libraries of at least this many tracks are searched on the thread pool.
    static constexpr qsizetype kBackgroundSearchTracks = 4000;

    SearchView(const QString &searchText, Callbacks callbacks, QWidget *parent = nullptr);

    QString searchText() const;
    void setSearchText(const QString &text);
    void setIndex(std::shared_ptr<const LibrarySearch> index);

    const SearchResult &results() const { return m_results; }
    // True while the answer for the text shown in the field is still being searched for.
    bool isSearching() const { return m_searching; }
    Content content() const { return m_content; }
    QString noResultsText() const;
    QLineEdit *searchField() const { return m_field; }
    // The section headers' titles and counts ("Tracks (45)"), for the sections shown.
    QStringList sectionHeaders() const;
    // The rows shown, in order (every row of the result filled first).
    QList<SearchArtistRow *> artistRows();
    QList<SearchAlbumRow *> albumRows();
    QList<SearchTrackRow *> trackRows();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A section: its header and, under it, the rows it has made so far (shown or hidden as needed).
    struct Section {
        QWidget *box = nullptr;
        QVBoxLayout *layout = nullptr;
        TextLabel *title = nullptr;
        TextLabel *count = nullptr;
        qsizetype shown = 0;  // rows the result shown needs here
        qsizetype filled = 0; // of those, the rows filled so far (the first ones)
    };

    QWidget *buildTopBar();
    QWidget *buildPrompt();
    QWidget *buildResults();
    Section buildSection(const QString &title, QWidget *parent);
    void appear();
    void onFieldEdited(const QString &text);
    void performSearch();
    QCoro::Task<> searchInBackground(QString text, quint64 search);
    void showContent();
    void showResults();
    // Fills rows until every row of the result is filled or the deadline passes; the rest are hidden and
    // filled on the next turn of the event loop.
    void fillRows(const QDeadlineTimer &deadline);
    void finishRows();
    template <typename Row>
    void startSection(Section &section, const QList<Row *> &rows, qsizetype total, qsizetype cap);
    // Fills the section's next rows, made as needed; false when the deadline passed first.
    template <typename Row, typename Make, typename Fill>
    bool fillSection(Section &section, QList<Row *> &rows, const QDeadlineTimer &deadline, Make make,
                     Fill fill);
    template <typename Row> static void hideUnfilled(const Section &section, const QList<Row *> &rows);

    Callbacks m_callbacks;
    std::shared_ptr<const LibrarySearch> m_index;
    qsizetype m_indexTracks = 0;
    quint64 m_search = 0; // the newest search; older answers are dropped
    bool m_searching = false;
    SearchResult m_results;
    Content m_content = Content::Prompt;
    bool m_appeared = false;
    bool m_applyingBinding = false;
    bool m_fillScheduled = false;

    QLineEdit *m_field = nullptr;
    SymbolButton *m_clear = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_prompt = nullptr;
    QWidget *m_waiting = nullptr;
    QLabel *m_noResults = nullptr;
    QScrollArea *m_resultsArea = nullptr;
    QWidget *m_resultsPage = nullptr;
    Section m_artists;
    Section m_albums;
    Section m_tracks;
    QList<SearchArtistRow *> m_artistRows;
    QList<SearchAlbumRow *> m_albumRows;
    QList<SearchTrackRow *> m_trackRows;
};
