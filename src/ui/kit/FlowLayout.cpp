/*
 * Lays items out in wrapping rows. arrange is a pure pass over sizes. arrangeItems feeds it the
 * size hints of non-empty items with the margins taken off the width, then adds the margins back.
 * heightForWidth, sizeHint and setGeometry all run that same pass. setGeometry hands the frames
 * out in item order, skipping empty items just as arrangeItems did.
 */
#include "ui/kit/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::Arrangement FlowLayout::arrange(const QList<QSize> &sizes, std::optional<int> width, int spacing)
{
    Arrangement arrangement;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int extent = 0;
    for (QSize size : sizes) {
        // An over-wide item is narrowed to the width, and never below 0 when the width is
        // negative.
        if (width && size.width() > *width)
            size.setWidth(std::max(0, *width));
        // x > 0 keeps the first item of a row from wrapping. Example, width 100 and spacing 8:
        // items 60 and 40 reach 68 + 40 = 108, so the 40 wraps; items 50 and 42 reach 58 + 42 =
        // 100, so the 42 stays.
        if (width && x > 0 && x + size.width() > *width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        arrangement.frames.append(QRect(QPoint(x, y), size));
        extent = std::max(extent, x + size.width());
        rowHeight = std::max(rowHeight, size.height());
        // Spacing is added after each item but is never counted in extent, so the last item has no
        // trailing gap.
        x += size.width() + spacing;
    }
    // No items give a height of 0.
    arrangement.size = QSize(width ? *width : extent, y + rowHeight);
    return arrangement;
}

FlowLayout::FlowLayout(int spacing, QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. Deleting an item does not delete its widget.
    while (!m_items.isEmpty())
        delete m_items.takeLast();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    // invalidate makes the parent lay itself out again with the new item.
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

void FlowLayout::clear()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

FlowLayout::Arrangement FlowLayout::arrangeItems(std::optional<int> width) const
{
    QList<QSize> sizes;
    for (QLayoutItem *item : m_items) {
        // Hidden or empty items take no frame and no spacing.
        if (!item->isEmpty())
            sizes.append(item->sizeHint());
    }
    const QMargins margins = contentsMargins();
    if (width)
        width = std::max(0, *width - margins.left() - margins.right());
    Arrangement arrangement = arrange(sizes, width, spacing());
    arrangement.size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    return arrangement;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrangeItems(width).size.height();
}

QSize FlowLayout::sizeHint() const
{
    return arrangeItems(std::nullopt).size;
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item allows, so that a row can always be formed.
    QSize size;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(QSize(item->minimumSize().width(), item->sizeHint().height()));
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // The full rect width is passed because arrangeItems removes the margins itself. The frames
    // come back relative to the inner top-left.
    const Arrangement arrangement = arrangeItems(rect.width());
    qsizetype frame = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // The frame index advances only for non-empty items, the same filter arrangeItems used, so
        // the frames stay matched to their items.
        item->setGeometry(arrangement.frames.at(frame++).translated(inner.topLeft()));
    }
}
