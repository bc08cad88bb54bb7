#pragma once

#include "core/Album.h"
#include "services/ProducerAlbum.h"
#include "ui/kit/PageRequest.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class BrowserListPage;
class ProducerDetailView;
class ProducerListModel;
class ProducerScan;
class QHBoxLayout;
class QScrollArea;
class RoleChip;

// The Producers tab: the people credited on the library's albums as producers, engineers, mixers and
// the like, found by a scan of the cached MusicBrainz releases (ProducerScan). A search header ("Search
// producers...") shows "Scanning <done>/<total>..." with a spinner while the scan runs, else "<n>
// producers"; under it a strip of role chips ("All", then each role base capitalised) narrows the list
// by role; then one row per producer, most albums first. An empty state explains where the credits come
// from when a finished scan found none.
//
// A click on a row shows that producer's page in the list's place; the page follows the scan's findings
// for its name. The scan runs each time the list comes on screen: when the tab is shown and on every
// return from a page (a running scan is then stopped and a new one starts from 0); it keeps running
// while a page covers the list and stops when the browser goes away. `initialProducer` opens that
// producer's page when the list first appears, before the scan starts. The producer shown is asked for
// through the page request (see PageRequest) and shown by showPage().
class ProducerListView : public QWidget {
    Q_OBJECT

public:
    using ProducerAlbum = ::ProducerAlbum;

    ProducerListView(const QList<Album> &albums, std::function<void(const Album &)> onSelectAlbum,
                     const std::optional<QString> &initialProducer, QWidget *parent = nullptr);
    ~ProducerListView() override;

    // The library changed: the next scan (on the way back from a page) covers these albums, and the next
    // page opened is given them; a scan under way, and the page shown, keep the albums they started with.
    void setAlbums(const QList<Album> &albums);

    const ProducerScan &scan() const { return *m_scan; }
    const ProducerListModel &model() const { return *m_model; }
    BrowserListPage *page() const { return m_page; }
    // The producer's page while one is shown.
    ProducerDetailView *detailView() const;
    // The producer whose page is shown.
    std::optional<QString> selectedProducer() const;

    // Asks for the page of the producer of a shown row.
    void selectRow(int row);
    // Until one is given, the view answers its own asks.
    void setPageRequest(PageRequest<QString> request) { m_requestPage = std::move(request); }
    // Shows the producer's page in the list's place; none brings the list back (which scans again).
    void showPage(const std::optional<QString> &name);
    void setRoleFilter(const std::optional<QString> &filter);
    const std::optional<QString> &roleFilter() const;
    // The chips in order, "All" first.
    QList<RoleChip *> chips() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildChipStrip();
    QWidget *buildEmptyState();
    void applyInitialProducer();
    void listAppeared();
    void onScanChanged();
    void rebuildChips(const QStringList &roles);
    void updateChips();
    void showProducers();
    void onPictureLoaded(const QString &name);

    QList<Album> m_albums;
    std::function<void(const Album &)> m_onSelectAlbum;
    std::optional<QString> m_initialProducer; // until the list first appears
    bool m_appeared = false;

    ProducerScan *m_scan;
    ProducerListModel *m_model;
    BrowserListPage *m_page;
    QScrollArea *m_chipStrip = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QStringList m_chipRoles;
    QList<RoleChip *> m_chips;
    PageRequest<QString> m_requestPage;
};
