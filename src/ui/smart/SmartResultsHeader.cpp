/*
 * Draws the results table's column titles in the header font and tertiary colour. Each title sits
 * in the same content rect the delegate uses for its column, so titles line up with cell text.
 * Only the text is painted.
 */
#include "ui/smart/SmartResultsHeader.h"

#include "platform/SystemColors.h"
#include "ui/smart/SmartResultsLayout.h"

#include <QFontMetrics>
#include <QPainter>

SmartResultsHeader::SmartResultsHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Titles cannot be clicked and do not highlight, matching a table that has no selection.
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize SmartResultsHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // One header-font line plus 4 points above and below.
    size.setHeight(QFontMetrics(SmartResultsLayout::headerFont()).height() +
                   2 * SmartResultsLayout::verticalPadding);
    return size;
}

void SmartResultsHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!model())
        return;
    const auto column = SmartResultsModel::Column(logicalIndex);
    const QRect content = SmartResultsLayout::contentRect(rect, column);
    const QString title = model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
    const auto alignment =
        Qt::Alignment(model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    const QFont font = SmartResultsLayout::headerFont();
    painter->save();
    painter->setFont(font);
    painter->setPen(SystemColors::color(SystemColor::Tertiary, palette()));
    painter->drawText(content, alignment,
                      QFontMetrics(font).elidedText(title, Qt::ElideRight, content.width()));
    painter->restore();
}
