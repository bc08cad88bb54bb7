/*
 * Turns the model's column widths into table geometry. The outer Play and Duration columns take
 * the 16-point end padding into both their widths and their content rects. Every cell loses 4
 * points top and bottom.
 */
#include "ui/smart/SmartResultsLayout.h"

#include <QFontMetrics>

#include <algorithm>

namespace SmartResultsLayout {

using Column = SmartResultsModel::Column;

std::optional<int> sectionWidth(Column column)
{
    const std::optional<int> width = SmartResultsModel::columnWidth(column);
    if (!width)
        return std::nullopt;
    const bool atAnEnd = column == Column::Play || column == Column::Duration;
    // Play becomes 28 + 16 = 44 and Duration 50 + 16 = 66; the others keep the model's width.
    return *width + (atAnEnd ? horizontalPadding : 0);
}

QRect contentRect(const QRect &cell, Column column)
{
    QRect content = cell.adjusted(0, verticalPadding, 0, -verticalPadding);
    if (column == Column::Play)
        content.setLeft(content.left() + horizontalPadding);
    if (column == Column::Duration)
        content.setRight(content.right() - horizontalPadding);
    return content;
}

QFont cellFont(Column column)
{
    switch (column) {
    case Column::Title:
        return TextStyles::font(TextStyle::Callout);
    case Column::DR:
        return TextStyles::font(TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced);
    case Column::Duration:
        return TextStyles::font(TextStyle::Caption, TextStyles::Monospaced);
    default:
        return TextStyles::font(TextStyle::Caption);
    }
}

QFont headerFont()
{
    return TextStyles::font(TextStyle::Caption2, TextStyles::Bold);
}

int rowHeight()
{
    int line = 0;
    // Takes the tallest font among all columns so no cell's text is clipped.
    for (int column = 0; column < SmartResultsModel::ColumnCount; ++column)
        line = std::max(line, QFontMetrics(cellFont(Column(column))).height());
    // For example, a tallest line of 16 gives 16 + 8 + 1 = 25.
    return line + 2 * verticalPadding + 1; // and the divider
}

} // namespace SmartResultsLayout
