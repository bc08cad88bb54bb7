/*
 * Paints the results table's cells from the model's display, colour and alignment roles. It places
 * content with SmartResultsLayout so cells line up with the header. sizeHint reports the layout's
 * column widths and row height.
 */
#include "ui/smart/SmartResultsDelegate.h"

#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "ui/smart/SmartResultsLayout.h"
#include "ui/smart/SmartResultsModel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

using Column = SmartResultsModel::Column;

QRect SmartResultsDelegate::playButtonRect(const QRect &cell)
{
    return SmartResultsLayout::contentRect(cell, Column::Play);
}

QSize SmartResultsDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The stretching title column has no set width and reports 200.
    const int width = SmartResultsLayout::sectionWidth(Column(index.column())).value_or(200);
    return QSize(width, SmartResultsLayout::rowHeight());
}

void SmartResultsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const auto column = Column(index.column());
    const QPalette &palette = option.palette;
    // The bottom pixel is left out of the content because rowHeight reserves it for the divider.
    const QRect content = SmartResultsLayout::contentRect(option.rect.adjusted(0, 0, 0, -1), column);
    const QColor color =
        SystemColors::color(SystemColor(index.data(SmartResultsModel::ColorRole).toInt()), palette);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (column == Column::Play) {
        // The symbol is a square one Artist text line high, centred in the content.
        const int side = QFontMetrics(SmartResultsLayout::cellFont(Column::Artist)).height();
        const QRectF symbol(content.center().x() - side / 2.0 + 0.5, content.center().y() - side / 2.0 + 0.5,
                            side, side);
        Symbols::paint(*painter, symbol, QStringLiteral("play.circle"), color);
    } else {
        const QFont font = SmartResultsLayout::cellFont(column);
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(color);
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->drawText(content, alignment, metrics.elidedText(text, Qt::ElideRight, content.width()));
    }
    // The divider under the row, from where the title begins.
    const int dividerStart = std::max(option.rect.left(), SmartResultsLayout::dividerIndent);
    if (option.rect.right() >= dividerStart) {
        painter->setPen(SystemColors::color(SystemColor::Quaternary, palette));
        painter->drawLine(dividerStart, option.rect.bottom(), option.rect.right(), option.rect.bottom());
    }
    painter->restore();
}
