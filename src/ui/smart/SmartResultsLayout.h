#pragma once

#include "platform/TextStyles.h"
#include "ui/smart/SmartResultsModel.h"

#include <QFont>
#include <QRect>

// Where the cells of the smart-playlist results table sit and how their text is set, shared by the
// rows and the header so that both line up. A row has 16 points of padding at either end (taken into
// the first and last columns) and 4 above and below; the dividers between rows start 44 points in,
// where the title begins.
namespace SmartResultsLayout {

constexpr int horizontalPadding = 16;
constexpr int verticalPadding = 4;
constexpr int dividerIndent = 44;

// The width the table gives a column, padding included; none for the stretching title.
std::optional<int> sectionWidth(SmartResultsModel::Column column);
// The part of a cell that holds its content.
QRect contentRect(const QRect &cell, SmartResultsModel::Column column);
// The font of a cell's text.
QFont cellFont(SmartResultsModel::Column column);
// The header's font: the smallest caption, bold.
QFont headerFont();
// The height of a row.
int rowHeight();

} // namespace SmartResultsLayout
