/*
 * Walks the widget tree under a scope depth first, each widget before its children, ordering each
 * widget's shown children into lines by geometry. stops returns the stops so collected; moveFocus
 * collects the same list with the focused widget kept in it, steps round from it, focuses the
 * target and scrolls the areas holding it.
 */
#include "ui/kit/ReadingOrder.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {

// A bar scrolls only when its range is not empty; a null bar counts as not scrolling.
bool scrolls(const QScrollBar *bar)
{
    return bar && bar->maximum() > bar->minimum();
}

bool isStop(const QWidget *w)
{
    // Click-only or no-focus policies lack the Tab bit and fail here, as do a widget that hands
    // focus to a proxy and one of zero size.
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || w->focusProxy() || w->size().isEmpty())
        return false;
    if (const auto *area = qobject_cast<const QScrollArea *>(w))
        return scrolls(area->verticalScrollBar()) || scrolls(area->horizontalScrollBar());
    return true;
}

// Whether `r` shares the line that spans `top` to `bottom` (exclusive): their heights overlap by at least
// half of the lower one.
bool sharesLine(const QRect &r, int top, int bottom)
{
    // Example: a line spanning 0 to 30 and a widget at y 20, height 20, overlap by 30 - 20 = 10;
    // the lower height is 20 and 2 * 10 >= 20, so the widget joins the line.
    const int overlap = std::min(bottom, r.y() + r.height()) - std::max(top, r.y());
    return overlap > 0 && 2 * overlap >= std::min(r.height(), bottom - top);
}

// The widget's children that are not hidden and not windows of their own, in reading order.
QList<QWidget *> childrenInReadingOrder(const QWidget *parent)
{
    QList<QWidget *> children;
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !child->isHidden())
            children.append(child);
    }
    if (children.size() < 2)
        return children;
    // Top edge first, then left edge, so each line's members sit together before grouping; the
    // stable sort keeps child order among equal positions.
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    const bool rightToLeft = parent->layoutDirection() == Qt::RightToLeft;
    const auto alongLine = [rightToLeft](const QWidget *a, const QWidget *b) {
        if (rightToLeft)
            return a->geometry().right() > b->geometry().right();
        return a->x() < b->x();
    };
    QList<QWidget *> ordered;
    ordered.reserve(children.size());
    qsizetype lineStart = 0;
    int top = children.first()->y();
    int bottom = top + children.first()->height();
    const auto closeLine = [&](qsizetype end) {
        std::stable_sort(children.begin() + lineStart, children.begin() + end, alongLine);
        ordered.append(children.mid(lineStart, end - lineStart));
    };
    for (qsizetype i = 1; i < children.size(); ++i) {
        const QRect r = children.at(i)->geometry();
        if (sharesLine(r, top, bottom)) {
            bottom = std::max(bottom, r.y() + r.height());
            continue;
        }
        closeLine(i);
        lineStart = i;
        top = r.y();
        bottom = r.y() + r.height();
    }
    closeLine(children.size());
    return ordered;
}

// The stops under `w` in reading order, with `also` among them at its place when it lies there.
void collect(QWidget *w, const QWidget *also, QList<QWidget *> &out)
{
    // `also` goes in even when it is no stop, so moveFocus can find the focused widget's place in
    // the order.
    if (w == also || isStop(w))
        out.append(w);
    for (QWidget *child : childrenInReadingOrder(w))
        collect(child, also, out);
}

void scrollIntoView(QWidget *target, const QWidget *scope)
{
    for (QWidget *w = target->parentWidget(); w; w = w->parentWidget()) {
        // Only areas whose content holds the target scroll, and the walk ends at `scope`.
        if (auto *area = qobject_cast<QScrollArea *>(w);
            area && area->widget() && area->widget()->isAncestorOf(target))
            area->ensureWidgetVisible(target);
        if (w == scope)
            break;
    }
}

} // namespace

namespace ReadingOrder {

QList<QWidget *> stops(QWidget *scope)
{
    QList<QWidget *> out;
    if (!scope->isHidden())
        collect(scope, nullptr, out);
    return out;
}

bool moveFocus(QWidget *scope, bool next)
{
    QWidget *from = scope->window()->focusWidget();
    if (from && from != scope && !scope->isAncestorOf(from))
        from = nullptr;
    QList<QWidget *> order;
    collect(scope, from, order);
    const qsizetype at = from ? order.indexOf(from) : -1;
    const bool fromIsStop = at >= 0 && isStop(from);
    // A `from` that is in the list only as `also` is no stop and is not counted; when it is the
    // only entry, count is 0 and nothing moves.
    const qsizetype count = order.size() - (at >= 0 && !fromIsStop ? 1 : 0);
    if (count <= 0)
        return false;
    qsizetype i = at;
    if (i < 0) {
        i = next ? 0 : order.size() - 1;
    } else {
        // Adding size - 1 modulo size steps back one place; a `from` that is no stop is skipped.
        // Example: 3 entries, at 0, previous gives (0 + 2) % 3 = 2.
        do
            i = (i + (next ? 1 : order.size() - 1)) % order.size();
        while (order.at(i) == from && !fromIsStop);
    }
    QWidget *target = order.at(i);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scrollIntoView(target, scope);
    return true;
}

} // namespace ReadingOrder
