/*
 * Runs the producer browser: a searchable list of producers backed by a ProducerScan, role chips
 * that filter it, and a detail page for one producer. Scan changes flow through onScanChanged,
 * which updates the busy text, the empty state and the chips, then refilters the list and feeds
 * any open page fresh records. Every request to open a page or return to the list goes through
 * m_requestPage, which calls showPage. Picture loading goes through PersonRowDelegate: requests
 * are pruned when the shown rows change, and rows are repainted when a picture loads.
 */
#include "ui/browsers/ProducerListView.h"

#include "services/ProducerCredits.h"
#include "services/ProducerScan.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/PersonRowDelegate.h"
#include "ui/browsers/ProducerDetailView.h"
#include "ui/browsers/ProducerListModel.h"
#include "ui/browsers/RoleChip.h"
#include "ui/kit/ArtistPictureLoader.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/SidewaysWheel.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"

#include <QHBoxLayout>
#include <QListView>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

ProducerListView::ProducerListView(const QList<Album> &albums,
                                   std::function<void(const Album &)> onSelectAlbum,
                                   const std::optional<QString> &initialProducer, QWidget *parent)
    : QWidget(parent), m_albums(albums), m_onSelectAlbum(std::move(onSelectAlbum)),
      m_initialProducer(initialProducer), m_scan(new ProducerScan(this)),
      m_model(new ProducerListModel(*m_scan, this)),
      m_requestPage([this](const std::optional<QString> &name) { showPage(name); })
{
    const PersonRowDelegate::Placeholder placeholder{
        QStringLiteral("person.badge.key.fill"),
        [](const QPalette &) { return ThemeManager::shared()->current().highlight; }};
    auto *delegate = new PersonRowDelegate(
        this, placeholder,
        [model = m_model](int row) -> BrowserRowDelegate::Row {
            // The delegate reads the row's text through the model pointer captured here.
            const ProducerListModel::Producer &producer = model->producer(row);
            return {producer.name,
                    {{ProducerListModel::summaryLine(producer.albums), SystemColor::Secondary}}};
        },
        this);
    m_page = new BrowserListPage(
        QStringLiteral("Search producers..."), QStringLiteral(" producers"), m_model, delegate,
        [this](const QString &text) { return m_model->setSearchText(text); }, this);
    m_page->addStrip(buildChipStrip());
    m_page->setEmptyState(buildEmptyState());
    auto *layout = bareColumn(this);
    layout->addWidget(m_page);

    connect(m_page, &BrowserListPage::rowPicked, this, &ProducerListView::selectRow);
    connect(m_page, &BrowserListPage::shownRowsChanged, this, [this] {
        // When the shown rows change, waiting picture requests for rows no longer in view are
        // dropped.
        PersonRowDelegate::dropHiddenPictureRequests(m_page->list(), this,
                                                     [this](int row) { return m_model->producer(row).name; });
    });
    connect(&ArtistPictureLoader::shared(), &ArtistPictureLoader::loaded, this,
            &ProducerListView::onPictureLoaded);
    connect(m_scan, &ProducerScan::changed, this, &ProducerListView::onScanChanged);
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, [this] {
        updateChips();
        m_page->list()->viewport()->update();
    });
    // Running this once up front makes the busy text, the empty state and the chips match the scan
    // before its first change.
    onScanChanged();
}

ProducerListView::~ProducerListView()
{
    // The page is hidden while this view is taken down, and its signal must not reach what is already gone.
    disconnect(m_page, nullptr, this, nullptr);
    // The predicate keeps no name, so every waiting picture request made on behalf of this view is
    // dropped.
    ArtistPictureLoader::shared().prune(this, [](const QString &) { return false; });
}

QWidget *ProducerListView::buildChipStrip()
{
    m_chipStrip = new QScrollArea;
    m_chipStrip->setObjectName(QStringLiteral("roleChips"));
    m_chipStrip->setFrameShape(QFrame::NoFrame);
    m_chipStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip->setWidgetResizable(true);
    m_chipStrip->viewport()->setAutoFillBackground(false);
    SidewaysWheel::apply(m_chipStrip);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(content);
    m_chipRow->setContentsMargins(16, 0, 16, 6);
    m_chipRow->setSpacing(6);
    // The stretch sits at the end of the row. Chips are inserted at index m_chips.size(), just
    // before it, so they stay left-aligned and in order.
    m_chipRow->addStretch(1);
    m_chipStrip->setWidget(content);
    // The strip stays hidden until the scan reports roles.
    m_chipStrip->hide();
    return m_chipStrip;
}

QWidget *ProducerListView::buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("producersEmpty"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addStretch(1);
    auto *symbol = new SymbolLabel(QStringLiteral("person.badge.key"), TextStyle::Body, empty);
    symbol->setPointSize(40);
    symbol->setColor(SystemColor::Tertiary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *title = new TextLabel(QStringLiteral("No producer data found"), TextStyle::Headline, {},
                                SystemColor::Secondary, empty);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *hint = new TextLabel(
        QStringLiteral("Producer credits come from MusicBrainz.\nBrowse albums first to cache metadata."),
        TextStyle::Caption, {}, SystemColor::Tertiary, empty);
    hint->setObjectName(QStringLiteral("producersEmptyHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

ProducerDetailView *ProducerListView::detailView() const
{
    // The cast gives null when the page shows no detail or shows some other widget.
    return qobject_cast<ProducerDetailView *>(m_page->detail());
}

std::optional<QString> ProducerListView::selectedProducer() const
{
    if (const ProducerDetailView *page = detailView())
        return page->name();
    return std::nullopt;
}

void ProducerListView::setAlbums(const QList<Album> &albums)
{
    // A scan under way goes on over the albums it started with.
    m_albums = albums;
}

void ProducerListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showEvent calls listAppeared here; returning from a detail page calls it
    // again from showPage.
    if (m_appeared)
        return;
    m_appeared = true;
    listAppeared();
}

// What runs each time the list comes on screen.
void ProducerListView::listAppeared()
{
    applyInitialProducer();
    m_scan->start(m_albums);
}

void ProducerListView::applyInitialProducer()
{
    // std::exchange clears the stored name, so the initial producer is opened only once.
    if (const std::optional<QString> initial = std::exchange(m_initialProducer, std::nullopt))
        m_requestPage(initial);
}

void ProducerListView::showPage(const std::optional<QString> &name)
{
    // No name means going back to the list. When no detail page is open, this does nothing.
    if (!name) {
        if (!detailView())
            return;
        m_page->showList();
        listAppeared();
        return;
    }
    auto *page = new ProducerDetailView(
        *name, m_scan->producerMap().value(*name), m_albums, [this] { m_requestPage(std::nullopt); },
        m_onSelectAlbum);
    m_page->showDetail(page);
}

void ProducerListView::selectRow(int row)
{
    // A row outside the model's range is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_requestPage(m_model->producer(row).name);
}

void ProducerListView::onScanChanged()
{
    const bool loading = m_scan->isLoading();
    m_page->setBusyText(
        loading ? QStringLiteral("Scanning %1/%2...").arg(m_scan->loadedCount()).arg(m_scan->albumCount())
                : QString());
    // The empty state shows only when the scan has finished and found no producers.
    m_page->setEmptyStateShown(m_scan->producerMap().isEmpty() && !loading);
    const QStringList roles = m_scan->allRoles();
    // Chips are rebuilt only when the role list changes, so progress updates leave the existing
    // chips as they are.
    if (roles != m_chipRoles)
        rebuildChips(roles);
    showProducers();
}

void ProducerListView::showProducers()
{
    m_page->refilter();
    // An open page is given the scan's latest records for its name.
    if (ProducerDetailView *page = detailView())
        page->setProducerAlbums(m_scan->producerMap().value(page->name()));
}

void ProducerListView::rebuildChips(const QStringList &roles)
{
    m_chipRoles = roles;
    // Deleting a widget also removes it from the layout it sits in.
    qDeleteAll(m_chips);
    m_chips.clear();
    const auto addChip = [this](const std::optional<QString> &value, const QString &label) {
        auto *chip = new RoleChip(label, m_chipRow->parentWidget());
        chip->setObjectName(QStringLiteral("chip:") + label);
        connect(chip, &QAbstractButton::clicked, this, [this, value] { setRoleFilter(value); });
        m_chipRow->insertWidget(int(m_chips.size()), chip);
        m_chips.append(chip);
    };
    // "All" is inserted first with no value, so chip i stands for m_chipRoles[i - 1]. updateChips
    // relies on this order.
    if (!roles.isEmpty()) {
        addChip(std::nullopt, QStringLiteral("All"));
        for (const QString &role : roles)
            addChip(role, ProducerCredits::capitalizedWords(role));
    }
    m_chipStrip->setVisible(!roles.isEmpty());
    if (!roles.isEmpty())
        m_chipStrip->setFixedHeight(m_chips.first()->sizeHint().height() +
                                    m_chipRow->contentsMargins().bottom());
    updateChips();
}

void ProducerListView::updateChips()
{
    const QColor highlight = ThemeManager::shared()->current().highlight;
    const std::optional<QString> &filter = m_model->roleFilter();
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        // Index 0 is the "All" chip; every later chip matches the role one place before it in
        // m_chipRoles.
        const std::optional<QString> value = i == 0 ? std::nullopt : std::optional(m_chipRoles.at(i - 1));
        m_chips.at(i)->setSelected(value == filter, highlight);
    }
}

void ProducerListView::setRoleFilter(const std::optional<QString> &filter)
{
    m_model->setRoleFilter(filter);
    // The model only stores the filter, so the page is asked to refilter at once to apply it.
    m_page->refilter();
    updateChips();
}

const std::optional<QString> &ProducerListView::roleFilter() const
{
    return m_model->roleFilter();
}

QList<RoleChip *> ProducerListView::chips() const
{
    return m_chips;
}

void ProducerListView::onPictureLoaded(const QString &name)
{
    // Only rows in view whose name matches the loaded picture are repainted.
    PersonRowDelegate::repaintRowsOf(m_page->list(), name,
                                     [this](int row) { return m_model->producer(row).name; });
}
