#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// A layout that places its items left to right and wraps to a new row when the next item would pass the
// width it is given. Each item keeps its own size hint (it is never stretched), except that an item wider
// than the whole width is narrowed to it (a chip whose text then ends in "…"): it takes a row of its own
// and nothing overflows. The members of a row are top-aligned and a row is as tall as its tallest member.
// One spacing, in px, separates neighbours on a row and consecutive rows; an item ending exactly at the
// width stays on its row. The layout is never narrower than its items' minimum widths.
//
// Height-for-width: the height follows the width the parent offers. With no width (an open proposal)
// every item sits on one row, and the size hint is that row's extent.
class FlowLayout : public QLayout {
    Q_OBJECT

public:
    // The outcome of one layout pass: one frame per item, relative to the layout's origin, and the size
    // taken (the width given, or the row's extent with an open width).
    struct Arrangement {
        QList<QRect> frames;
        QSize size;
        bool operator==(const Arrangement &) const = default;
    };

    // The pass itself, a pure function of the items' sizes, the width offered (none: open) and the spacing.
    static Arrangement arrange(const QList<QSize> &sizes, std::optional<int> width, int spacing);

    explicit FlowLayout(int spacing = 0, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    // Removes and deletes every item and its widget.
    void clear();

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    Arrangement arrangeItems(std::optional<int> width) const;

    QList<QLayoutItem *> m_items;
};
