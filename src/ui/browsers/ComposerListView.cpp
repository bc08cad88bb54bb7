#include "ui/browsers/ComposerListView.h"

#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/BrowserRowDelegate.h"
#include "ui/browsers/BrowserRowsLoader.h"
#include "ui/browsers/ComposerDetailPanel.h"
#include "ui/browsers/ComposerListModel.h"
#include "ui/kit/BareLayouts.h"

#include <QVBoxLayout>

namespace {

constexpr int kGenresShown = 3;

} // namespace

ComposerListView::ComposerListView(const QList<Album> &albums, QWidget *parent)
    : QWidget(parent), m_model(new ComposerListModel(this)), m_loader(new BrowserRowsLoader(this)),
      m_requestPage([this](const std::optional<ComposerInfo> &composer) { showPage(composer); })
{
    auto *delegate = new SymbolRowDelegate(
        QStringLiteral("music.quarternote.3"),
        [model = m_model](int row) {
            const ComposerInfo &composer = model->composer(row);
            BrowserRowDelegate::Row shown{
                composer.name,
                {{QStringLiteral("%1 tracks").arg(composer.trackCount), SystemColor::Secondary}}};
            if (!composer.genres.isEmpty())
                shown.details.append(
                    {composer.genres.mid(0, kGenresShown).join(QStringLiteral(", ")), SystemColor::Tertiary});
            return shown;
        },
        this);
    m_page = new BrowserListPage(
        QStringLiteral("Search composers..."), QStringLiteral(" composers"), m_model, delegate,
        [this](const QString &text) { return m_model->setSearchText(text); }, this);
    auto *layout = bareColumn(this);
    layout->addWidget(m_page);
    connect(m_page, &BrowserListPage::rowPicked, this, &ComposerListView::selectRow);
    connect(m_loader, &BrowserRowsLoader::ready, this, &ComposerListView::onRowsReady);
    setAlbums(albums);
}

void ComposerListView::setAlbums(const QList<Album> &albums)
{
    m_loader->load(albums.size(), [albums, model = m_model]() -> BrowserRowsLoader::Install {
        return [model, rows = ComposerListModel::build(albums)] { model->setRows(rows); };
    });
}

bool ComposerListView::isReady() const
{
    return m_loader->isReady();
}

void ComposerListView::onRowsReady()
{
    m_page->refilter();
    // An open page follows the library: its composer and their tracks are read again by the composer's key.
    if (ComposerDetailPanel *panel = detailPanel()) {
        const ComposerInfo &shown = panel->composer();
        // A composer the library no longer holds keeps the page, with no track in it. A changed composer is
        // asked for like a pick, so that whoever keeps the page shown keeps it as it is now too.
        if (std::optional<ComposerInfo> now = m_model->changed(shown))
            m_requestPage(*now);
        else
            panel->setTracks(m_model->tracksOf(shown.id));
    }
    Q_EMIT rowsReady();
}

ComposerDetailPanel *ComposerListView::detailPanel() const
{
    return qobject_cast<ComposerDetailPanel *>(m_page->detail());
}

void ComposerListView::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_requestPage(m_model->composer(row));
}

void ComposerListView::showPage(const std::optional<ComposerInfo> &composer)
{
    if (!composer) {
        m_page->showList();
        return;
    }
    // The composer shown, as the library holds them now: the page follows in place.
    if (ComposerDetailPanel *panel = detailPanel(); panel && panel->composer().id == composer->id) {
        panel->setComposer(*composer, m_model->tracksOf(composer->id));
        return;
    }
    m_page->showDetail(new ComposerDetailPanel(*composer, m_model->tracksOf(composer->id),
                                               [this] { m_requestPage(std::nullopt); }));
}
