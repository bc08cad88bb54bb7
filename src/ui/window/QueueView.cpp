#include "ui/window/QueueView.h"

#include "player/PlayerViewModel.h"
#include "ui/kit/Divider.h"
#include "ui/kit/MaterialBackground.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/QueueListModel.h"
#include "ui/window/QueueRowDelegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

QueueView::QueueView(PlayerViewModel *vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setObjectName(QStringLiteral("queueView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto *divider = new Divider(this);
    column->addWidget(divider);

    m_model = new QueueListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("queueList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new QueueRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    PointingHand::applyWhere(m_list->viewport(), [this](const QPoint &position) {
        const QModelIndex index = m_list->indexAt(position);
        return index.isValid() &&
               QueueRowDelegate::removeButtonRect(m_list->visualRect(index)).contains(position);
    });
    column->addWidget(m_list, 1);

    connect(vm->queue(), &PlayQueue::playlistChanged, this, &QueueView::updateQueue);
    connect(vm->nowPlaying(), &NowPlaying::currentPosChanged, this, &QueueView::updateCurrent);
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
    painter.setOpacity(0.5);
    MaterialBackground::paint(painter, rect(), palette());
}

bool QueueView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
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
    const Track entry = m_model->trackAt(index.row());
    if (QueueRowDelegate::removeButtonRect(m_list->visualRect(index)).contains(position))
        m_vm->removeQueueEntry(entry);
    else
        m_vm->playQueueEntry(entry);
}

void QueueView::updateQueue()
{
    const QList<Track> queue = m_vm->queue()->playlist();
    m_count->setText(countText(queue.size()));
    m_model->setQueue(queue);
}

void QueueView::updateCurrent()
{
    m_model->setCurrentPos(m_vm->nowPlaying()->currentPos());
}
