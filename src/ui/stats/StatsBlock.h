#pragma once

#include <QWidget>

class QVBoxLayout;

// One block of the Stats page: a rounded rectangle (corner radius 12) on the translucent material, its
// content in a column, leading-aligned, 8 apart and inset by `inset` on every side. With a title, the
// first child is that title in the headline style. The summary, the cards and the track sections all
// sit on one.
class StatsBlock : public QWidget {
    Q_OBJECT

public:
    explicit StatsBlock(const QString &title, int inset = 16, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

    // Adds the rows one under the other with a divider between two rows; the divider starts
    // `dividerIndent` in from the leading edge.
    void addRows(const QList<QWidget *> &rows, int dividerIndent);
    // Removes every child after the title.
    void clearRows();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    int m_fixedChildren = 0;
};
