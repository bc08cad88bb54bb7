#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"
#include "ui/kit/PageRequest.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ArtistDetailPanel;
class ArtistListModel;
class BrowserListPage;
class BrowserRowsLoader;

// The Artists tab: the library's album artists as a searchable list ("Search artists...", "<n>
// artists"), one row each with picture and counts; a click on a row shows that artist's page in the
// list's place, and its back button brings the list back with its search text. The artist shown is
// asked for through the page request (see PageRequest) and shown by showPage().
//
// The rows are built from the albums given, on the thread pool for a large library, and shown when
// ready; setAlbums() builds them again when the library changes, while an open page keeps the copy of
// the artist taken at the pick until the way back. A pick in an artist's discography calls
// `onSelectArtist` with that artist and the album that was picked.
class ArtistListView : public QWidget {
    Q_OBJECT

public:
    using SelectArtist = std::function<void(const ArtistInfo &artist, const Album &album)>;

    ArtistListView(const QList<Album> &albums, SelectArtist onSelectArtist, QWidget *parent = nullptr);
    ~ArtistListView() override;

    void setAlbums(const QList<Album> &albums);

    BrowserListPage *page() const { return m_page; }
    const ArtistListModel &model() const { return *m_model; }
    // The artist page while one is shown.
    ArtistDetailPanel *detailPanel() const;
    // Asks for the page of the artist of a shown row.
    void selectRow(int row);
    // Until one is given, the view answers its own asks.
    void setPageRequest(PageRequest<ArtistInfo> request) { m_requestPage = std::move(request); }
    // Shows the artist's page in the list's place; none shows the list.
    void showPage(const std::optional<ArtistInfo> &artist);
    // Whether the rows of the last albums given are in place (they may still be building).
    bool isReady() const;

Q_SIGNALS:
    // The rows of the last albums given are in place.
    void rowsReady();

private:
    void dropHiddenPictureRequests();
    void onPictureLoaded(const QString &name);

    ArtistListModel *m_model;
    BrowserListPage *m_page;
    BrowserRowsLoader *m_loader;
    SelectArtist m_onSelectArtist;
    PageRequest<ArtistInfo> m_requestPage;
};
