/*
 * Lays out a fixed list of cards in a grid whose number of columns follows the width. resizeEvent
 * and rearrange choose the most columns, up to kMaximumColumns, in which every card fits at the
 * widest card minimum. arrange then places the cards row by row, and does nothing when the number
 * of columns is unchanged.
 */
#include "ui/stats/StatsCardGrid.h"

#include <QGridLayout>

#include <algorithm>

StatsCardGrid::StatsCardGrid(const QList<QWidget *> &cards, QWidget *parent) : QWidget(parent), m_cards(cards)
{
    setObjectName(QStringLiteral("cardGrid"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kSpacing);
    for (QWidget *card : std::as_const(m_cards)) {
        // The grid gives each card its share; the columns are chosen so that the share is enough.
        card->setParent(this);
        // Ignored horizontally, so a card's own hint does not widen the grid; the choice of
        // columns provides the room.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    arrange(kMaximumColumns);
}

int StatsCardGrid::columnsFor(int width, int cardWidth)
{
    for (int columns = kMaximumColumns; columns > 1; --columns) {
        // With card width w and spacing s, c columns need c·w + (c−1)·s; e.g. w 200 and s 10 need
        // 620 for three.
        if (width >= columns * cardWidth + (columns - 1) * kSpacing)
            return columns;
    }
    return 1;
}

int StatsCardGrid::cardMinimumWidth() const
{
    // At least kMinimumCardWidth, raised to the widest minimum hint among the cards.
    int widest = kMinimumCardWidth;
    for (const QWidget *card : m_cards)
        widest = std::max(widest, card->minimumSizeHint().width());
    return widest;
}

void StatsCardGrid::rearrange()
{
    updateGeometry();
    // Skipped at zero width, where the grid would drop to one column before the widget has a real
    // size.
    if (width() > 0)
        arrange(columnsFor(width(), cardMinimumWidth()));
}

QSize StatsCardGrid::minimumSizeHint() const
{
    // The minimum width is one card, the width of the single-column layout.
    return {cardMinimumWidth(), QWidget::minimumSizeHint().height()};
}

void StatsCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(columnsFor(width(), cardMinimumWidth()));
}

void StatsCardGrid::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Every card is taken out and added again, so none keeps its old cell.
    for (QWidget *card : std::as_const(m_cards))
        m_grid->removeWidget(card);
    // Unused columns get stretch 0, so after a change to fewer columns they take no width.
    for (int column = 0; column < kMaximumColumns; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards.at(i), int(i / columns), int(i % columns), Qt::AlignTop);
}
