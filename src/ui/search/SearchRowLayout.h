#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The frame every row of the search results shares: a row 12 px between its parts, padded by the
// standard padding left and right and 4 px above and below, and a column of texts 1 px apart.
namespace SearchRowLayout {

constexpr int kPadding = 16; // the standard padding
constexpr int kSpacing = 12;
constexpr int kVerticalPadding = 4;

QHBoxLayout *row(QWidget *owner);
QVBoxLayout *texts(QWidget *first, QWidget *second);

} // namespace SearchRowLayout
