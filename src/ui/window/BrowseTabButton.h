#pragma once

#include "ui/window/BrowseMode.h"

#include <QAbstractButton>

// One tab of the main window's tab bar: the mode's title in the caption style, on the theme's accent
// colour in white while selected (bold), plain and in the secondary colour otherwise. Space or Return
// presses it while it holds the focus.
class BrowseTabButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit BrowseTabButton(BrowseMode mode, QWidget *parent = nullptr);

    BrowseMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BrowseMode m_mode;
    bool m_selected = false;
};
