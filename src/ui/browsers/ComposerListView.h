#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"
#include "core/Track.h"
#include "ui/kit/PageRequest.h"

#include <QWidget>

#include <optional>

class BrowserListPage;
class BrowserRowsLoader;
class ComposerDetailPanel;
class ComposerListModel;

// The Composers tab: the composers of the library's tracks as a searchable list ("Search composers...",
// "<n> composers"), one row each with the note symbol, the name, "<n> tracks" and the first three
// genres; a click on a row shows that composer's page in the list's place, and its back button brings
// the list back with its search text. The composer shown is asked for through the page request (see
// PageRequest) and shown by showPage().
//
// The rows, and the index of each composer's tracks, are built from the albums given, on the thread
// pool for a large library; setAlbums() builds them again when the library changes. An open page stays
// open across such a change and shows the composer and their tracks as the new library holds them (no
// track when it has none). A track's play button plays that track (CompositionList).
class ComposerListView : public QWidget {
    Q_OBJECT

public:
    explicit ComposerListView(const QList<Album> &albums, QWidget *parent = nullptr);

    void setAlbums(const QList<Album> &albums);

    BrowserListPage *page() const { return m_page; }
    const ComposerListModel &model() const { return *m_model; }
    // The composer page while one is shown.
    ComposerDetailPanel *detailPanel() const;
    // Asks for the page of the composer of a shown row.
    void selectRow(int row);
    // Until one is given, the view answers its own asks.
    void setPageRequest(PageRequest<ComposerInfo> request) { m_requestPage = std::move(request); }
    // Shows the composer's page in the list's place; none shows the list.
    void showPage(const std::optional<ComposerInfo> &composer);
    // Whether the rows of the last albums given are in place (they may still be building).
    bool isReady() const;

Q_SIGNALS:
    // The rows of the last albums given are in place.
    void rowsReady();

private:
    void onRowsReady();

    ComposerListModel *m_model;
    BrowserListPage *m_page;
    BrowserRowsLoader *m_loader;
    PageRequest<ComposerInfo> m_requestPage;
};
