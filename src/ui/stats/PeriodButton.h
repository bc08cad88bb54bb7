#pragma once

#include "player/ListeningStats.h"

#include <QAbstractButton>

// One button of the Stats page's period picker: the period's name in the caption style on a capsule,
// bold and white on the theme's accent while it is the chosen period, regular and secondary on nothing
// otherwise. Padded 10 left and right and 4 above and below.
class PeriodButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PeriodButton(ListeningStats::TimePeriod period, QWidget *parent = nullptr);

    ListeningStats::TimePeriod period() const { return m_period; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // What the button draws now.
    QFont labelFont() const;
    QColor textColor() const;
    QColor backgroundColor() const; // transparent while not selected

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ListeningStats::TimePeriod m_period;
    bool m_selected = false;
};
