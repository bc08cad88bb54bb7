/*
 * Runs the Artists tab. The constructor wires up the model, a row delegate that reads artists by
 * shown row, the list page and the rows loader. setAlbums gives the loader a job that builds rows;
 * when the rows are in place, the page refilters and rowsReady is emitted. Picks go through
 * m_requestPage to showPage, which shows an artist page or brings back the list. Loaded pictures
 * repaint the rows that match, and changes to the shown rows drop requests for hidden pictures.
 */
#include "ui/browsers/ArtistListView.h"

#include "core/Text.h"
#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/BrowserRowsLoader.h"
#include "ui/browsers/PersonRowDelegate.h"
#include "ui/kit/ArtistPictureLoader.h"
#include "ui/kit/BareLayouts.h"

#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

ArtistListView::ArtistListView(const QList<Album> &albums, SelectArtist onSelectArtist, QWidget *parent)
    : QWidget(parent), m_model(new ArtistListModel(this)), m_onSelectArtist(std::move(onSelectArtist)),
      m_requestPage([this](const std::optional<ArtistInfo> &artist) { showPage(artist); })
{
    const PersonRowDelegate::Placeholder placeholder{
        QStringLiteral("person.fill"),
        [](const QPalette &palette) { return SystemColors::color(SystemColor::Tertiary, palette); }};
    auto *delegate = new PersonRowDelegate(
        this, placeholder,
        [model = m_model](int row) -> BrowserRowDelegate::Row {
            const ArtistInfo &artist = model->artist(row);
            return {artist.name,
                    {{Text::albumsAndTracks(artist.albumCount, artist.trackCount), SystemColor::Secondary}}};
        },
        this);
    m_page = new BrowserListPage(
        QStringLiteral("Search artists..."), QStringLiteral(" artists"), m_model, delegate,
        [this](const QString &text) { return m_model->setSearchText(text); }, this);
    auto *layout = bareColumn(this);
    layout->addWidget(m_page);
    m_loader = new BrowserRowsLoader(this);
    connect(m_loader, &BrowserRowsLoader::ready, this, [this] {
        // Refiltering after new rows arrive applies the current search text to them.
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
    // The page is hidden while this view is taken down, and its signal must not reach what is already gone.
    disconnect(m_page, nullptr, this, nullptr);
    ArtistPictureLoader::shared().prune(this, [](const QString &) { return false; });
}

void ArtistListView::setAlbums(const QList<Album> &albums)
{
    // The job builds the rows from its own copy of the albums and returns an install step that
    // holds them; only that step touches the model.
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
    // A row outside the shown range, such as -1, is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The page keeps this copy of the row until the way back.
    m_requestPage(m_model->artist(row));
}

void ArtistListView::showPage(const std::optional<ArtistInfo> &artist)
{
    if (!artist) {
        m_page->showList();
        return;
    }
    // The way back also goes through the page request, so a request set from outside sees it too.
    auto onBack = [this] { m_requestPage(std::nullopt); };
    // The artist is copied into the handler, so album picks report the artist as it was picked,
    // even after setAlbums rebuilds the rows.
    auto onSelectAlbum = [this, artist = *artist](const Album &album) {
        if (m_onSelectArtist)
            m_onSelectArtist(artist, album);
    };
    m_page->showDetail(new ArtistDetailPanel(*artist, std::move(onBack), std::move(onSelectAlbum)));
}

void ArtistListView::dropHiddenPictureRequests()
{
    // The name of each row is the key the shared picture loader works by.
    PersonRowDelegate::dropHiddenPictureRequests(m_page->list(), this,
                                                 [this](int row) { return m_model->artist(row).name; });
}

void ArtistListView::onPictureLoaded(const QString &name)
{
    // Only the rows whose artist name matches the loaded picture are repainted.
    PersonRowDelegate::repaintRowsOf(m_page->list(), name,
                                     [this](int row) { return m_model->artist(row).name; });
}
