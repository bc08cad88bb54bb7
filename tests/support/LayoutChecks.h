#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace test {

// Geometry checks of laid-out pages: a page is never wider than the view that shows it.

// A widget's class, name, text (of a label) and place on the screen, for failure messages.
inline QString describe(const QWidget *widget)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text().left(30);
    return QStringLiteral("%1 \"%2\" %3 at %4,%5 %6x%7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text)
        .arg(widget->mapToGlobal(QPoint(0, 0)).x())
        .arg(widget->mapToGlobal(QPoint(0, 0)).y())
        .arg(widget->width())
        .arg(widget->height());
}

// A strip that scrolls sideways on purpose (artwork thumbnails, tabs): what lies in it is its to scroll.
inline bool scrollsSideways(const QAbstractScrollArea *area)
{
    return area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
           area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
}

// The shown widgets of `root` that stick out sideways past what shows them: the viewport of the nearest
// scroll area around them, or `root` itself; and every page-scrolling area that has grown a sideways
// scroll bar or content wider than its viewport.
inline QStringList sticksOut(QWidget *root)
{
    QStringList found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || widget->width() <= 0)
            continue;
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget); area && !scrollsSideways(area)) {
            if (area->horizontalScrollBar()->isVisible())
                found << QStringLiteral("sideways scroll bar on ") + describe(area);
            if (auto *scroll = qobject_cast<QScrollArea *>(area);
                scroll && scroll->widget() && scroll->widget()->width() > scroll->viewport()->width())
                found << QStringLiteral("content wider than its view in ") + describe(area);
        }
        QWidget *view = root;
        bool sideways = false;
        for (QWidget *up = widget->parentWidget(); up && up != root; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
                area && area->viewport() == up) {
                view = up;
                sideways = scrollsSideways(area);
                break;
            }
        }
        if (sideways)
            continue;
        const int left = widget->mapTo(view->window(), QPoint(0, 0)).x();
        const int viewLeft = view->mapTo(view->window(), QPoint(0, 0)).x();
        if (left < viewLeft - 1 || left + widget->width() > viewLeft + view->width() + 1)
            found << describe(widget);
    }
    return found;
}

} // namespace test
