#pragma once

#include <QString>

#include <functional>

class QScrollArea;
class QWidget;

// The pieces the detail pages of the browsers share.
namespace PanelParts {

// The bar above a page: a plain button of "chevron.left" and the title (caption, secondary) that calls
// `onBack`, padded 16 px left and right and 8 px on top. The button is named `buttonName`.
QWidget *backBar(const QString &title, const QString &buttonName, std::function<void()> onBack,
                 QWidget *parent);

// "Loading..." (caption, secondary) after a small spinner, padded 16 px left and right; named "loadingRow".
QWidget *loadingRow(QWidget *parent);

// The scrolling part of a page: the content, as wide as the page, scrolling vertically, no frame.
QScrollArea *scrollArea(QWidget *content, QWidget *parent);

// The widget inside a box padded 16 px left and right and by `top` and `bottom`.
QWidget *padded(QWidget *widget, int top, int bottom);

} // namespace PanelParts
