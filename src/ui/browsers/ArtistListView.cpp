#include "ui/browsers/ArtistListView.h"

#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistRowDelegate.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/BrowserRowsLoader.h"
#include "ui/kit/ArtistPictureLoader.h"

#include <QListView>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

ArtistListView::ArtistListView(const QList<Album> &albums, SelectArtist onSelectArtist,
                               std::function<void(const QString &)> onPlayFile, QWidget *parent)
    : QWidget(parent), m_model(new ArtistListModel(this)), m_onSelectArtist(std::move(onSelectArtist)),
      m_onPlayFile(std::move(onPlayFile))
{
    auto *delegate = new ArtistRowDelegate(*m_model, this, this);
    m_page = new BrowserListPage(
        QStringLiteral("Search artists..."), QStringLiteral(" artists"), m_model, delegate,
        [this](const QString &text) { return m_model->setSearchText(text); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    m_loader = new BrowserRowsLoader(this);
    connect(m_loader, &BrowserRowsLoader::ready, this, [this] {
        m_page->refilter();
        Q_EMIT rowsReady();
    });
    connect(m_page, &BrowserListPage::rowPicked, this, &ArtistListView::selectRow);
    connect(m_page, &BrowserListPage::shownRowsChanged, this, &ArtistListView::dropHiddenPictureRequests);
    connect(&ArtistPictureLoader::shared(), &ArtistPictureLoader::loaded, this,
            &ArtistListView::onPictureLoaded);
    setAlbums(albums);
}

ArtistListView::~ArtistListView()
{
    ArtistPictureLoader::shared().prune(this, [](const QString &) { return false; });
}

void ArtistListView::setAlbums(const QList<Album> &albums)
{
    m_loader->load(albums.size(), [albums, model = m_model]() -> BrowserRowsLoader::Install {
        return [model, rows = ArtistListModel::build(albums)] { model->setRows(rows); };
    });
}

bool ArtistListView::isReady() const
{
    return m_loader->isReady();
}

ArtistDetailPanel *ArtistListView::detailPanel() const
{
    return qobject_cast<ArtistDetailPanel *>(m_page->detail());
}

void ArtistListView::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const ArtistInfo artist = m_model->artist(row);
    auto onBack = [this] { m_page->showList(); };
    auto onSelectAlbum = [this, artist](const Album &album) {
        if (m_onSelectArtist)
            m_onSelectArtist(artist, album);
    };
    m_page->showDetail(new ArtistDetailPanel(artist, std::move(onBack), std::move(onSelectAlbum)));
}

void ArtistListView::dropHiddenPictureRequests()
{
    const QListView *list = m_page->list();
    QSet<QString> shown;
    const QRect view = list->viewport()->rect();
    if (list->isVisible()) {
        for (int row = list->indexAt(view.topLeft()).row(); row >= 0 && row < m_model->rowCount(); ++row) {
            if (!list->visualRect(m_model->index(row)).intersects(view))
                break;
            shown.insert(m_model->artist(row).name);
        }
    }
    ArtistPictureLoader::shared().prune(this, [&shown](const QString &name) { return shown.contains(name); });
}

void ArtistListView::onPictureLoaded(const QString &name)
{
    const QListView *list = m_page->list();
    const QRect view = list->viewport()->rect();
    for (int row = list->indexAt(view.topLeft()).row(); row >= 0 && row < m_model->rowCount(); ++row) {
        const QRect rect = list->visualRect(m_model->index(row));
        if (!rect.intersects(view))
            break;
        if (m_model->artist(row).name == name)
            list->viewport()->update(rect);
    }
}
