/*
 * Builds the queue panel: a header (title, entry count, clear button), a divider, and a list view
 * over a QueueListModel drawn by a QueueRowDelegate set up with rowLook(). The model and the count
 * are refilled from the player view model's queue when it signals a playlist change, and the
 * current mark follows the now-playing position. Clicks are not taken through selection. An event
 * filter on the list's viewport lets m_click turn viewport events into a click point, and
 * activate() uses the delegate's remove rectangle to choose between removing and playing the
 * clicked entry. The pointing-hand cursor uses that same test.
 */
#include "ui/window/QueueView.h"

#include "player/PlayerViewModel.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/QueueListModel.h"
#include "ui/kit/QueueRowDelegate.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The queue panel's rows: 10 px at the sides; the speaker in the accent colour; the title in the caption
// size (bold for the current entry) over the artist in the smaller caption size; the remove button at the
// trailing edge; the row under the pointer tinted.
QueueRowDelegate::Look rowLook()
{
    // The fonts are given as functions of font options, so the delegate can ask for the bold title
    // variant for the current entry.
    return {
        .sideMargin = 10,
        .preferredWidth = 200,
        .titleFont =
            [](TextStyles::FontOptions options) { return TextStyles::font(TextStyle::Caption, options); },
        .currentTitle = TextStyles::Bold,
        .smallFont =
            [](TextStyles::FontOptions options) { return TextStyles::font(TextStyle::Caption2, options); },
        .trailing = QueueRowDelegate::Trailing::RemoveButton,
        .backdrop = QueueRowDelegate::Backdrop::Hovered};
}

} // namespace

QueueView::QueueView(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("queueView"));
    auto *column = bareColumn(this, 0);
    column->addWidget(buildHeader());

    auto *divider = new Divider(this);
    column->addWidget(divider);

    m_model = new QueueListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("queueList"));
    m_list->setModel(m_model);
    m_delegate = new QueueRowDelegate(rowLook(), m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // No selection and no editing: a click acts only through the viewport filter below, never by
    // selecting a row.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Uniform sizes let the list size all rows from one, which holds because the delegate's rows
    // share one look.
    m_list->setUniformItemSizes(true);
    // Mouse tracking delivers moves without a pressed button, which hover tinting and the cursor
    // test need.
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the list nor its viewport fills its background, so the half-opaque material painted
    // by paintEvent() shows through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // Mouse events arrive at the viewport, not the list, so the filter sits there.
    m_list->viewport()->installEventFilter(this);
    // The hand cursor appears only over a row's remove button: the same rectangle activate()
    // tests, taken from the row's visualRect().
    PointingHand::applyWhere(m_list->viewport(), [this](const QPoint &position) {
        const QModelIndex index = m_list->indexAt(position);
        return index.isValid() && m_delegate->removeButtonRect(m_list->visualRect(index)).contains(position);
    });
    column->addWidget(m_list, 1);

    connect(vm->queue(), &PlayQueue::playlistChanged, this, &QueueView::updateQueue);
    connect(vm->nowPlaying(), &NowPlaying::currentPosChanged, this, &QueueView::updateCurrent);
    // Filled once here, because the signals only report later changes.
    updateQueue();
    updateCurrent();
}

QWidget *QueueView::buildHeader()
{
    auto *header = new MaterialBackground(this);
    header->setObjectName(QStringLiteral("queueHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(
        new TextLabel(QStringLiteral("Queue"), TextStyle::Headline, {}, SystemColor::Primary, header));
    row->addStretch(1);
    m_count = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, header);
    m_count->setObjectName(QStringLiteral("count"));
    row->addWidget(m_count);
    auto *clear = new SymbolButton(QStringLiteral("trash"), TextStyle::Caption, header);
    clear->setObjectName(QStringLiteral("clearQueue"));
    clear->setColor(SystemColor::Secondary);
    clear->setToolTip(QStringLiteral("Clear queue"));
    connect(clear, &QAbstractButton::clicked, this, [this] { m_vm->clearQueue(); });
    row->addWidget(clear);
    return header;
}

QString QueueView::countText(qsizetype count)
{
    return QStringLiteral("%1 tracks").arg(count);
}

void QueueView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The material background is painted at half opacity.
    painter.setOpacity(0.5);
    MaterialBackground::paint(painter, rect(), palette());
}

bool QueueView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        // When m_click reports that this event completes a click, the click is handled. The event
        // is not consumed here either way.
        if (const std::optional<QPoint> at = m_click.take(event))
            activate(*at);
    }
    return QWidget::eventFilter(watched, event);
}

void QueueView::activate(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    // The entry is read from the model before acting, so removal and playback both receive the
    // track shown in that row.
    const Track entry = m_model->trackAt(index.row());
    if (m_delegate->removeButtonRect(m_list->visualRect(index)).contains(position))
        m_vm->removeQueueEntry(entry);
    else
        m_vm->playQueueEntry(entry);
}

void QueueView::updateQueue()
{
    const QList<Track> queue = m_vm->queue()->playlist();
    // The count comes from the same list the model is given, so both always agree.
    m_count->setText(countText(queue.size()));
    m_model->setQueue(queue);
}

void QueueView::updateCurrent()
{
    m_model->setCurrentPos(m_vm->nowPlaying()->currentPos());
}
