/*
 * Builds the track list page: a top bar with search field, sort menu, direction button and count,
 * the column header, and a QListView over a TrackListModel painted by TrackListDelegate, all in a
 * stacked layout that can also hold a detail page for one track. Search text goes from the line
 * edit straight to the model; sort changes from the menu, the direction button and header clicks
 * go to the model and back out to all three controls through updateSortControls. A left click on a
 * row plays its file or opens its detail page.
 */
#include "ui/tracks/TrackListView.h"

#include "core/LibraryModel.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/QueueRequests.h"

#include "ui/editions/TrackDetailView.h"
#include "ui/kit/Divider.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/tracks/TrackListDelegate.h"
#include "ui/tracks/TrackListHeader.h"
#include "ui/tracks/TrackListModel.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int sortMenuWidth = 130;
constexpr int layoutBatchSize = 2000;

} // namespace

TrackListView::TrackListView(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)),
      m_requestPage([this](const std::optional<Track> &track) { showPage(track); })
{
    setObjectName(QStringLiteral("trackListView"));
    m_pages = new QStackedLayout(this);
    // buildTable creates the model and every control, so it must run before the model gets tracks
    // and the controls are synced.
    m_pages->addWidget(buildTable());
    m_model->setTracks(m_inputs.tracks);
    updateSortControls();
    updateCount();
}

QWidget *TrackListView::buildTable()
{
    m_table = new QWidget(this);
    auto *column = bareColumn(m_table, 0);
    column->addWidget(buildTopBar(m_table));
    column->addWidget(new Divider(m_table));

    m_header = new TrackListHeader(m_table);
    connect(m_header, &TrackListHeader::headerClicked, this, &TrackListView::headerClicked);
    column->addWidget(m_header);

    m_model = new TrackListModel(this);
    // The count follows the model's rows, so it shows how many tracks pass the search, not the
    // library's size.
    connect(m_model, &TrackListModel::rowsChanged, this, &TrackListView::updateCount);
    m_list = new QListView(m_table);
    m_list->setObjectName(QStringLiteral("trackList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TrackListDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows are neither selected nor edited; clicks are handled by the viewport's event filter
    // instead.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate's sizeHint does not depend on the index, so one row's size holds for all.
    m_list->setUniformItemSizes(true);
    // Laying out every row of a large list at once holds the window: the rows are laid out a batch per
    // turn of the event loop, the first batch (the rows in view) at once.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(layoutBatchSize);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->installEventFilter(this);
    // The pointer changes only over a row's play column, by the same hit test rowClicked uses.
    PointingHand::applyWhere(m_list->viewport(), [this](const QPoint &position) {
        const QModelIndex index = m_list->indexAt(position);
        return index.isValid() &&
               TrackListDelegate::playButtonRect(m_list->visualRect(index)).contains(position);
    });
    column->addWidget(m_list, 1);
    return m_table;
}

QWidget *TrackListView::buildTopBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("trackListTopBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);

    auto *search = new QHBoxLayout;
    search->setSpacing(6);
    auto *glass = new SymbolLabel(QStringLiteral("magnifyingglass"), TextStyle::Body, bar);
    glass->setColor(SystemColor::Tertiary);
    search->addWidget(glass);
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("searchTracks"));
    m_search->setPlaceholderText(QStringLiteral("Search tracks..."));
    m_search->setFrame(false);
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    // Each edit updates the clear button and hands the raw text to the model, which makes the
    // query form itself.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.isEmpty());
        m_model->setSearchText(text);
    });
    search->addWidget(m_search, 1);
    m_clearSearch = new SymbolButton(QStringLiteral("xmark.circle.fill"), TextStyle::Body, bar);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    m_clearSearch->setColor(SystemColor::Tertiary);
    m_clearSearch->hide();
    // Clearing the field emits textChanged, which hides this button and resets the search through
    // the handler above.
    connect(m_clearSearch, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    search->addWidget(m_clearSearch);
    row->addLayout(search, 1);

    m_sortMenu = new QComboBox(bar);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setAccessibleName(QStringLiteral("Sort"));
    m_sortMenu->setToolTip(QStringLiteral("Sort"));
    m_sortMenu->setFixedWidth(sortMenuWidth);
    for (const TrackSortKey key : TrackSortKeys::all())
        m_sortMenu->addItem(TrackSortKeys::rawValue(key), int(key));
    // activated is sent only for the user's choices, so the menu's own updates in
    // updateSortControls do not come back here.
    connect(m_sortMenu, &QComboBox::activated, this,
            [this](int index) { setSortKey(TrackSortKey(m_sortMenu->itemData(index).toInt())); });
    row->addWidget(m_sortMenu);

    m_direction = new SymbolButton(QStringLiteral("arrow.up"), TextStyle::Caption, bar);
    m_direction->setObjectName(QStringLiteral("sortDirection"));
    connect(m_direction, &QAbstractButton::clicked, this, [this] { setSortAscending(!sortAscending()); });
    row->addWidget(m_direction);

    m_count = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Tertiary, bar);
    m_count->setObjectName(QStringLiteral("trackCount"));
    row->addWidget(m_count);
    return bar;
}

// --- state ---

void TrackListView::setLibrary(const QList<Track> &tracks, const QList<Album> &allAlbums)
{
    m_inputs.tracks = tracks;
    m_inputs.allAlbums = allAlbums;
    // The model indexes the new list, in the background when it is large; an open detail page gets
    // the new albums too.
    m_model->setTracks(tracks);
    if (auto *detail = qobject_cast<TrackDetailView *>(m_detail.data()))
        detail->setAllAlbums(allAlbums);
}

void TrackListView::setAlbumValuesAt(const QList<Album> &albums, qsizetype index)
{
    const QList<Album> &known = m_inputs.allAlbums;
    // The quick path needs the same number of albums and the same album at index; otherwise the
    // whole library is set again.
    const bool sameAlbum = albums.size() == known.size() && index >= 0 && index < albums.size() &&
                           albums.at(index).id == known.at(index).id;
    qsizetype first = 0;
    // first is where the album's tracks start when the list runs album by album in allAlbums
    // order: albums of 12 and 9 tracks before index 2 give 21.
    for (qsizetype a = 0; sameAlbum && a < index; ++a)
        first += known.at(a).tracks.size();
    // setTrackValues refuses values whose ids or files do not match the tracks at those positions;
    // then the list is set again in full.
    if (!sameAlbum || !m_model->setTrackValues(first, albums.at(index).tracks)) {
        setLibrary(LibraryModel::allTracks(albums), albums);
        return;
    }
    m_inputs.allAlbums = albums;
    if (auto *detail = qobject_cast<TrackDetailView *>(m_detail.data()))
        detail->setAllAlbums(albums);
}

QString TrackListView::searchText() const
{
    return m_search->text();
}

void TrackListView::setSearchText(const QString &text)
{
    // Goes through textChanged, so the model and the clear button follow; setting the same text
    // sends no signal.
    m_search->setText(text);
}

TrackSortKey TrackListView::sortKey() const
{
    return m_model->sortKey();
}

void TrackListView::setSortKey(SortKey key)
{
    m_model->setSortKey(key);
    updateSortControls();
}

bool TrackListView::sortAscending() const
{
    return m_model->sortAscending();
}

void TrackListView::setSortAscending(bool ascending)
{
    m_model->setSortAscending(ascending);
    updateSortControls();
}

void TrackListView::headerClicked(SortKey key)
{
    // Clicking the current key's header flips the direction; another key starts ascending.
    if (key == sortKey()) {
        setSortAscending(!sortAscending());
        return;
    }
    // The key goes straight to the model; setSortAscending then syncs every control once.
    m_model->setSortKey(key);
    setSortAscending(true);
}

void TrackListView::updateSortControls()
{
    const bool ascending = sortAscending();
    m_header->setSort(sortKey(), ascending);
    // Blocks the menu's signals while its selection is set from the model.
    const QSignalBlocker blocker(m_sortMenu);
    m_sortMenu->setCurrentIndex(m_sortMenu->findData(int(sortKey())));
    m_direction->setSymbol(ascending ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"));
    m_direction->setToolTip(ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
}

QString TrackListView::countText(qsizetype count)
{
    return QStringLiteral("%1 tracks").arg(count);
}

QString TrackListView::shownCount() const
{
    return m_count->text();
}

void TrackListView::updateCount()
{
    // rowCount counts only rows passing the search, so the count drops as text is typed.
    m_count->setText(countText(m_model->rowCount()));
}

// --- rows and the detail page ---

bool TrackListView::eventFilter(QObject *watched, QEvent *event)
{
    // Only left-button releases on the list's viewport count as row clicks.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            rowClicked(mouse->position().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

void TrackListView::rowClicked(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    // Copied before any page is made, so it outlives later changes to the model's rows.
    const Track track = m_model->trackAt(index.row());
    // A release inside the play column plays the file and opens no page; anywhere else on the row
    // opens the detail page.
    if (TrackListDelegate::playButtonRect(m_list->visualRect(index)).contains(position)) {
        QueueRequests::playFile(this, track.file);
        return;
    }
    m_requestPage(track);
}

void TrackListView::showPage(const std::optional<Track> &track)
{
    if (m_detail) {
        // The page may be the one asking (its Back): it goes once its click is over.
        m_pages->removeWidget(m_detail);
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    // The selected track is set only when a page is shown, so a request for no page leaves none.
    m_selectedTrack.reset();
    QWidget *page = track ? makeDetailPage(*track) : nullptr;
    if (!page) {
        m_pages->setCurrentWidget(m_table);
        return;
    }
    m_selectedTrack = track;
    m_detail = page;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

QWidget *TrackListView::makeDetailPage(const Track &track)
{
    // The page's callbacks may run after this view is gone; the QPointer makes them do nothing
    // then.
    const QPointer<TrackListView> self(this);
    TrackDetailView::Inputs detail;
    detail.track = track;
    detail.allAlbums = m_inputs.allAlbums;
    // Dismissing asks for no page, which takes showPage back to the table and schedules this
    // page's deletion.
    detail.onDismiss = [self] {
        if (self)
            self->m_requestPage(std::nullopt);
    };
    detail.onSelectAlbum = m_inputs.onSelectAlbum;
    return new TrackDetailView(std::move(detail));
}
