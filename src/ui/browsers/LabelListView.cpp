/*
 * Connects a LabelListModel, a BrowserRowsLoader that builds the model's rows and a
 * BrowserListPage that shows either the list or one label's page. A picked row passes through
 * selectRow to m_requestPage, which calls showPage by default. showPage swaps in a new
 * LabelDetailPanel, or brings the list back when given nothing. When the loader reports its rows
 * installed, the page refilters them and rowsReady is emitted.
 */
#include "ui/browsers/LabelListView.h"

#include "core/Text.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/BrowserRowDelegate.h"
#include "ui/browsers/BrowserRowsLoader.h"
#include "ui/browsers/LabelDetailPanel.h"
#include "ui/browsers/LabelListModel.h"
#include "ui/kit/BareLayouts.h"

#include <QVBoxLayout>

LabelListView::LabelListView(const QList<Album> &albums, SelectLabel onSelectLabel, QWidget *parent)
    : QWidget(parent), m_model(new LabelListModel(this)), m_loader(new BrowserRowsLoader(this)),
      m_onSelectLabel(std::move(onSelectLabel)),
      m_requestPage([this](const std::optional<LabelInfo> &label) { showPage(label); })
{
    auto *delegate = new SymbolRowDelegate(
        QStringLiteral("building.2"),
        [model = m_model](int row) {
            const LabelInfo &label = model->label(row);
            return BrowserRowDelegate::Row{
                label.name,
                {{Text::albumsAndTracks(label.albumCount, label.trackCount), SystemColor::Secondary}}};
        },
        this);
    m_page = new BrowserListPage(
        QStringLiteral("Search labels..."), QStringLiteral(" labels"), m_model, delegate,
        [this](const QString &text) { return m_model->setSearchText(text); }, this);
    auto *layout = bareColumn(this);
    layout->addWidget(m_page);
    connect(m_page, &BrowserListPage::rowPicked, this, &LabelListView::selectRow);
    connect(m_loader, &BrowserRowsLoader::ready, this, [this] {
        // Refiltering applies the current search text to the rows that were just installed.
        m_page->refilter();
        Q_EMIT rowsReady();
    });
    setAlbums(albums);
}

void LabelListView::setAlbums(const QList<Album> &albums)
{
    // The albums are copied into the job so the build can run off the GUI thread. The job builds
    // the rows, then returns an Install closure that the loader runs to put them into the model.
    m_loader->load(albums.size(), [albums, model = m_model]() -> BrowserRowsLoader::Install {
        return [model, rows = LabelListModel::build(albums)] { model->setRows(rows); };
    });
}

bool LabelListView::isReady() const
{
    return m_loader->isReady();
}

LabelDetailPanel *LabelListView::detailPanel() const
{
    return qobject_cast<LabelDetailPanel *>(m_page->detail());
}

void LabelListView::selectRow(int row)
{
    // A row that is negative or beyond the current rows, such as one left over from before a
    // rebuild, is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The page keeps this copy of the row until the way back.
    m_requestPage(m_model->label(row));
}

void LabelListView::showPage(const std::optional<LabelInfo> &label)
{
    if (!label) {
        m_page->showList();
        return;
    }
    // The label is captured by value, so an album click reports the label as it was picked even
    // after the model has been rebuilt.
    auto onSelectAlbum = [this, label = *label](const Album &album) {
        if (m_onSelectLabel)
            m_onSelectLabel(label, album);
    };
    m_page->showDetail(new LabelDetailPanel(
        *label, [this] { m_requestPage(std::nullopt); }, std::move(onSelectAlbum)));
}
