#include "ui/browsers/ArtistListView.h"

#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistRowDelegate.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/kit/ArtistPictureLoader.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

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
    const quint64 generation = ++m_generation;
    m_ready = false;
    if (albums.size() <= kPoolThreshold) {
        m_model->setRows(ArtistListModel::build(albums));
        m_page->refilter();
        m_ready = true;
        Q_EMIT rowsReady();
        return;
    }
    buildRows(albums, generation);
}

QCoro::Task<> ArtistListView::buildRows(QList<Album> albums, quint64 generation)
{
    QPointer<ArtistListView> self(this);
    QFuture<ArtistListModel::Rows> building =
        QtConcurrent::run([albums = std::move(albums)] { return ArtistListModel::build(albums); });
    ArtistListModel::Rows rows = co_await building;
    // A newer library replaced this one while its rows were being built.
    if (!self || generation != m_generation)
        co_return;
    m_model->setRows(std::move(rows));
    m_page->refilter();
    m_ready = true;
    Q_EMIT rowsReady();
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
    PersonRowDelegate::dropHiddenPictureRequests(m_page->list(), this,
                                                 [this](int row) { return m_model->artist(row).name; });
}

void ArtistListView::onPictureLoaded(const QString &name)
{
    PersonRowDelegate::repaintRowsOf(m_page->list(), name, [this](int row) { return m_model->artist(row).name; });
}
