/*
 * Builds the small pieces the browser detail pages share: a bar with a back button, a loading
 * line, a frameless scroll area that only scrolls vertically, and a padded box. Each function
 * makes new widgets and returns them for the caller to place.
 */
#include "ui/browsers/PanelParts.h"

#include "ui/kit/BackButton.h"
#include "ui/kit/LoadingLine.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace PanelParts {

QWidget *backBar(const QString &title, const QString &buttonName, std::function<void()> onBack,
                 QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 0);
    auto *back = new BackButton(title, bar);
    back->setObjectName(buttonName);
    // The callback is moved into the lambda, so the connection owns it. An empty std::function is
    // checked first, so a click then does nothing instead of throwing std::bad_function_call.
    QObject::connect(back, &QAbstractButton::clicked, bar, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(back);
    row->addStretch(1);
    return bar;
}

QWidget *loadingRow(QWidget *parent)
{
    auto *loading = new LoadingLine({.spacing = 8}, QStringLiteral("loadingRow"), parent);
    loading->row()->setContentsMargins(16, 0, 16, 0);
    return loading;
}

QScrollArea *scrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width, and with the horizontal bar off the content
    // is never wider than the page.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fill is turned off on both the viewport and the content so the page's own background shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    return scroll;
}

QWidget *padded(QWidget *widget, int top, int bottom)
{
    // The box has no parent, so the caller owns it until it is put in a layout or given a parent.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, top, 16, bottom);
    layout->addWidget(widget);
    widget->setParent(box);
    return box;
}

} // namespace PanelParts
