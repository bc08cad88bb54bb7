#pragma once

#include "core/Album.h"
#include "core/LibrarySearch.h"
#include "core/SearchResult.h"
#include "core/Track.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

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
// `onSearchTextEdited`. Every change of the text searches the library at once, on the GUI thread, over
// the index it is given (LibrarySearch); a new index searches the text again. Until the first index
// arrives a non-empty text shows nothing.
//
// 0.2 s after it is made the overlay raises and activates its own window, focuses the field and
// searches the text it was handed; shown again after being hidden, it gives the field the focus back
// and keeps its results. It never reacts to Escape. Clicks on albums, the track buttons and the back
// button only call back: what they do to the window is the window's business.
class SearchView : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(const Album &)> onSelectAlbum;
        std::function<void(const Track &)> onPlayTrack;
        std::function<void(const Track &)> onEnqueueTrack;
        std::function<void()> onDismiss;
        std::function<void(const QString &)> onSearchTextEdited;
    };

    enum class Content { Prompt, Waiting, NoResults, Results };

    static constexpr int kArtistRows = 10;
    static constexpr int kAlbumRows = 20;
    static constexpr int kTrackRows = 30;
    static constexpr int kAppearanceDelayMs = 200;

    SearchView(const QString &searchText, Callbacks callbacks, QWidget *parent = nullptr);

    QString searchText() const;
    void setSearchText(const QString &text);
    void setIndex(std::shared_ptr<const LibrarySearch> index);

    const SearchResult &results() const { return m_results; }
    Content content() const { return m_content; }
    QString noResultsText() const;
    QLineEdit *searchField() const { return m_field; }
    // The section headers' titles and counts ("Tracks (45)"), for the sections shown.
    QStringList sectionHeaders() const;
    // The rows shown, in order.
    QList<SearchArtistRow *> artistRows() const;
    QList<SearchAlbumRow *> albumRows() const;
    QList<SearchTrackRow *> trackRows() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A section: its header and, under it, the rows it has made so far (shown or hidden as needed).
    struct Section {
        QWidget *box = nullptr;
        QVBoxLayout *layout = nullptr;
        TextLabel *title = nullptr;
        TextLabel *count = nullptr;
    };

    QWidget *buildTopBar();
    QWidget *buildPrompt();
    QWidget *buildResults();
    Section buildSection(const QString &title, QWidget *parent);
    void appear();
    void onFieldEdited(const QString &text);
    void performSearch();
    void showContent();
    void showResults();
    // Shows the section with `shown` rows, made as needed, and hides the rows it does not need.
    template <typename Row, typename Make, typename Fill>
    void fillSection(Section &section, QList<Row *> &rows, qsizetype total, qsizetype cap, Make make, Fill fill);

    Callbacks m_callbacks;
    std::shared_ptr<const LibrarySearch> m_index;
    SearchResult m_results;
    Content m_content = Content::Prompt;
    bool m_appeared = false;
    bool m_applyingBinding = false;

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
