/*
 * Builds the results pane: a count strip above a stack whose pages are the empty message and the
 * table. setTracks updates the count, the model and the page together. The table's viewport is
 * watched for left-button releases. One hit test, the Play column's button rect, decides both
 * where the pointing-hand cursor shows and when QueueRequests::playFile is asked for the row's
 * file.
 */
#include "ui/smart/SmartResultsPane.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/TextLabel.h"
#include "ui/smart/SmartResultsDelegate.h"
#include "ui/smart/SmartResultsHeader.h"
#include "ui/smart/SmartResultsLayout.h"
#include "ui/smart/SmartResultsModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The count strip's background: the quaternary level at half opacity.
class CountStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(
            rect(), SystemColors::withOpacity(SystemColors::color(SystemColor::Quaternary, palette()), 0.5));
    }
};

} // namespace

SmartResultsPane::SmartResultsPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("smartResults"));
    // Order matters: buildCountStrip sets m_count, m_body must exist before buildTable parents the
    // table to it, and setTracks needs both.
    auto *column = bareColumn(this, 0);
    column->addWidget(buildCountStrip());

    m_body = new QStackedWidget(this);
    m_empty = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto *noMatch = new TextLabel(QStringLiteral("No tracks match these rules"), TextStyle::Callout, {},
                                  SystemColor::Tertiary, m_empty);
    noMatch->setObjectName(QStringLiteral("noMatches"));
    noMatch->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(noMatch);
    emptyColumn->addStretch(1);
    m_body->addWidget(m_empty);
    m_body->addWidget(buildTable());
    column->addWidget(m_body, 1);
    // Starts with no tracks: the strip reads "0 tracks matched" and the empty page shows.
    setTracks({});
}

QWidget *SmartResultsPane::buildCountStrip()
{
    auto *strip = new CountStrip(this);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(SmartResultsLayout::horizontalPadding, 6, SmartResultsLayout::horizontalPadding,
                            6);
    m_count = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Secondary, strip);
    m_count->setObjectName(QStringLiteral("matchCount"));
    row->addWidget(m_count);
    row->addStretch(1);
    return strip;
}

QTableView *SmartResultsPane::buildTable()
{
    m_model = new SmartResultsModel(this);
    m_table = new QTableView(m_body);
    m_table->setObjectName(QStringLiteral("resultsTable"));
    m_table->setHorizontalHeader(new SmartResultsHeader(m_table));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new SmartResultsDelegate(m_table));
    m_table->setShowGrid(false);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setWordWrap(false);
    // The horizontal bar stays off because the stretching title absorbs the width.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    // Rows have one fixed height, the same rowHeight the delegate's sizeHint reports.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(SmartResultsLayout::rowHeight());
    m_table->viewport()->setAutoFillBackground(false);
    QHeaderView *header = m_table->horizontalHeader();
    // A zero minimum lets fixed widths such as DR's 40 stand as given.
    header->setMinimumSectionSize(0);
    // The title, with no set width, stretches over what the fixed columns leave; widths come from
    // SmartResultsLayout, so they include the end padding.
    for (int column = 0; column < SmartResultsModel::ColumnCount; ++column) {
        const std::optional<int> width = SmartResultsLayout::sectionWidth(SmartResultsModel::Column(column));
        if (!width) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, *width);
    }
    // Mouse events arrive at the viewport, not the table, so the filter sits there.
    m_table->viewport()->installEventFilter(this);
    // The cursor test matches the click test in eventFilter, so the hand shows exactly where a
    // release plays.
    PointingHand::applyWhere(m_table->viewport(), [this](const QPoint &position) {
        const QModelIndex index = m_table->indexAt(position);
        return index.isValid() && index.column() == SmartResultsModel::Play &&
               SmartResultsDelegate::playButtonRect(m_table->visualRect(index)).contains(position);
    });
    return m_table;
}

QString SmartResultsPane::countText(qsizetype count)
{
    return QStringLiteral("%1 tracks matched").arg(count);
}

void SmartResultsPane::setTracks(const QList<Track> &tracks)
{
    m_count->setText(countText(tracks.size()));
    m_model->setTracks(tracks);
    // The cast gives both branches of the conditional the type QWidget *.
    m_body->setCurrentWidget(tracks.isEmpty() ? m_empty : static_cast<QWidget *>(m_table));
}

bool SmartResultsPane::eventFilter(QObject *watched, QEvent *event)
{
    // A release, not a press, triggers play; the row index maps straight to the model's list since
    // the table uses the model directly.
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_table->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() &&
            index.column() == SmartResultsModel::Play &&
            SmartResultsDelegate::playButtonRect(m_table->visualRect(index))
                .contains(mouse->position().toPoint()))
            QueueRequests::playFile(this, m_model->tracks().at(index.row()).file);
    }
    // The event is never consumed, so the view still handles it.
    return QWidget::eventFilter(watched, event);
}
