#pragma once

#include <QAbstractButton>
#include <QColor>

// A role filter chip of the producer list: its label in bold caption-2 type on a capsule, padded 8 px
// left and right and 3 px above and below. Selected: white text on the theme's highlight colour, no
// outline. Otherwise: the secondary colour on no fill, with a 1 px outline of the secondary colour at 30 %
// opacity. The label is shown verbatim.
class RoleChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit RoleChip(const QString &label, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, const QColor &highlight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
    QColor m_highlight;
};
