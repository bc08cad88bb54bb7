/*
 * Shows the play queue in a list of fixed 200 px height and plays an entry when its row is
 * clicked. The view model's playlist feeds a QueueListModel. A change of current position marks
 * that row and, once the panel has been placed, animates the scroll bar toward the value that
 * centres the row. The first placement waits for the first show plus one turn of the event loop,
 * because rows have no geometry before then. Clicks are picked up by an event filter on the list's
 * viewport.
 */
#include "ui/nowplaying/MiniQueuePanel.h"

#include "player/PlayerViewModel.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/QueueListModel.h"
#include "ui/kit/QueueRowDelegate.h"
#include "ui/nowplaying/HudScrollBar.h"

#include <QListView>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kHeight = 200;
constexpr int kScrollMillis = 350;

// The mini player's queue rows: 12 px at the sides; the speaker white and 8 px; the title in 11 px
// (semibold for the current entry) over the artist in 9 px; the length at the trailing edge; the current
// entry's row tinted.
QueueRowDelegate::Look rowLook()
{
    return {.sideMargin = 12,
            .preferredWidth = 320,
            .titleFont = [](TextStyles::FontOptions options) { return TextStyles::systemFont(11, options); },
            .currentTitle = TextStyles::Semibold,
            .smallFont = [](TextStyles::FontOptions options) { return TextStyles::systemFont(9, options); },
            .speakerSide = 8,
            .speakerColor = QColor(Qt::white),
            .trailing = QueueRowDelegate::Trailing::Length,
            .backdrop = QueueRowDelegate::Backdrop::Current};
}

} // namespace

MiniQueuePanel::MiniQueuePanel(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("miniQueue"));
    setFixedHeight(kHeight);
    m_model = new QueueListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("miniQueueList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new QueueRowDelegate(rowLook(), m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBar(new HudScrollBar);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    // The pointing-hand cursor shows only while the pointer is over a row.
    PointingHand::applyWhere(m_list->viewport(),
                             [this](const QPoint &position) { return m_list->indexAt(position).isValid(); });
    auto *column = bareColumn(this);
    column->addWidget(m_list);

    // Animates the scroll bar's value property. Stopping and restarting the animation retargets
    // it, even in the middle of a scroll.
    m_scroll = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    m_scroll->setDuration(kScrollMillis);
    m_scroll->setEasingCurve(QEasingCurve::InOutQuad);

    connect(vm->queue(), &PlayQueue::playlistChanged, this, &MiniQueuePanel::updateQueue);
    connect(vm->nowPlaying(), &NowPlaying::currentPosChanged, this, &MiniQueuePanel::updateCurrent);
    updateQueue();
    // The current position is set directly rather than through updateCurrent, so no scroll is
    // tried before the panel has been placed.
    m_model->setCurrentPos(vm->nowPlaying()->currentPos());
}

std::optional<int> MiniQueuePanel::centredScrollValue(qint64 pos) const
{
    const QList<Track> &queue = m_model->queue();
    const auto entry =
        std::find_if(queue.cbegin(), queue.cend(), [pos](const Track &t) { return t.pos == pos; });
    if (entry == queue.cend())
        return std::nullopt;
    const QRect row = m_list->visualRect(m_model->index(int(entry - queue.cbegin())));
    const QScrollBar *bar = m_list->verticalScrollBar();
    // visualRect is in viewport coordinates, so adding the bar's value turns it into a scroll
    // value. For example, a value of 100, a row centre at y 40 and a viewport 200 high give 100 +
    // 40 − 100 = 40. Clamping to the bar's range stops rows near either end of the list from
    // asking for a scroll past it.
    const int centred = bar->value() + row.center().y() - m_list->viewport()->height() / 2;
    return std::clamp(centred, bar->minimum(), bar->maximum());
}

bool MiniQueuePanel::isScrolling() const
{
    return m_scroll->state() == QAbstractAnimation::Running;
}

void MiniQueuePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show schedules the placement; later shows keep the scroll where it was.
    if (m_placed)
        return;
    m_placed = true;
    // The list lays its rows out once it is shown; place the current row after that.
    QMetaObject::invokeMethod(
        this, [this] { scrollToCurrent(false); }, Qt::QueuedConnection);
}

bool MiniQueuePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        // Only when m_click yields a position does the entry under it play. A position that is off
        // every row does nothing.
        const std::optional<QPoint> at = m_click.take(event);
        const QModelIndex index = at ? m_list->indexAt(*at) : QModelIndex();
        if (index.isValid())
            m_vm->playQueueEntry(m_model->trackAt(index.row()));
    }
    // The event is passed on and never consumed, so the list's own handling still runs.
    return QWidget::eventFilter(watched, event);
}

void MiniQueuePanel::updateQueue()
{
    m_model->setQueue(m_vm->queue()->playlist());
}

void MiniQueuePanel::updateCurrent()
{
    m_model->setCurrentPos(m_vm->nowPlaying()->currentPos());
    // Before the first placement, only the current-row mark moves.
    if (m_placed)
        scrollToCurrent(true);
}

void MiniQueuePanel::scrollToCurrent(bool animated)
{
    const std::optional<qint64> pos = m_vm->nowPlaying()->currentPos();
    if (!pos)
        return;
    // Runs any pending layout so that visualRect reports current row geometry, for example right
    // after the queue changed.
    m_list->doItemsLayout();
    const std::optional<int> target = centredScrollValue(*pos);
    if (!target)
        return;
    // Any scroll in flight is stopped, so the new target replaces the old one.
    m_scroll->stop();
    if (!animated) {
        m_list->verticalScrollBar()->setValue(*target);
        return;
    }
    // The animation starts from the present value, so a new target reached mid-animation continues
    // without a jump.
    m_scroll->setStartValue(m_list->verticalScrollBar()->value());
    m_scroll->setEndValue(*target);
    m_scroll->start();
}
