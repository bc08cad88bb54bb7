#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"
#include "ui/kit/PageRequest.h"

#include <QWidget>

#include <functional>
#include <optional>

class BrowserListPage;
class BrowserRowsLoader;
class LabelDetailPanel;
class LabelListModel;

// The Labels tab: the library's record labels as a searchable list ("Search labels...", "<n> labels"),
// one row each with the building symbol, the name and "<n> albums · <m> tracks"; a click on a row shows
// that label's page in the list's place, and its back button brings the list back with its search text.
// The label shown is asked for through the page request (see PageRequest) and shown by showPage().
//
// The rows are built from the albums given, on the thread pool for a large library; setAlbums() builds
// them again when the library changes, while an open page keeps the copy of the label taken at the pick
// until the way back. A click on an album of the page calls `onSelectLabel` with that label and album.
class LabelListView : public QWidget {
    Q_OBJECT

public:
    using SelectLabel = std::function<void(const LabelInfo &label, const Album &album)>;

    LabelListView(const QList<Album> &albums, SelectLabel onSelectLabel, QWidget *parent = nullptr);

    void setAlbums(const QList<Album> &albums);

    BrowserListPage *page() const { return m_page; }
    const LabelListModel &model() const { return *m_model; }
    // The label page while one is shown.
    LabelDetailPanel *detailPanel() const;
    // Asks for the page of the label of a shown row.
    void selectRow(int row);
    // Until one is given, the view answers its own asks.
    void setPageRequest(PageRequest<LabelInfo> request) { m_requestPage = std::move(request); }
    // Shows the label's page in the list's place; none shows the list.
    void showPage(const std::optional<LabelInfo> &label);
    // Whether the rows of the last albums given are in place (they may still be building).
    bool isReady() const;

Q_SIGNALS:
    // The rows of the last albums given are in place.
    void rowsReady();

private:
    LabelListModel *m_model;
    BrowserListPage *m_page;
    BrowserRowsLoader *m_loader;
    SelectLabel m_onSelectLabel;
    PageRequest<LabelInfo> m_requestPage;
};
