#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

// The statistics cards in a grid that reflows with its width: three cards to a row while each can have its
// least width (kMinimumCardWidth, or more where a card needs it), else two, else one under the other, in
// reading order, 16 apart. The cards of a row share its width equally and stand at its top. The grid asks
// for no more than one card's least width, so that the page can hand it a narrow width and the grid can
// stand its cards for it; the page scrolls down rather than squeezing the cards.
class StatsCardGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaximumColumns = 3;
    static constexpr int kSpacing = 16;
    static constexpr int kMinimumCardWidth = 200;

    explicit StatsCardGrid(const QList<QWidget *> &cards, QWidget *parent = nullptr);

    // The columns that a width holds for cards of `cardWidth` at least.
    static int columnsFor(int width, int cardWidth);

    int columns() const { return m_columns; }
    // The least width of a card: kMinimumCardWidth, or the least width the widest of them asks for.
    int cardMinimumWidth() const;
    // Arranges the cards for the present width again, after their contents (and so their least widths)
    // have changed.
    void rearrange();

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int columns);

    QList<QWidget *> m_cards;
    QGridLayout *m_grid;
    int m_columns = 0;
};
