#pragma once

#include <QScrollBar>

// The scroll bar of the mini player's dark panels: a thin light knob on nothing, where the desktop's own
// bar would draw a light groove and handle. It keeps QScrollBar's behaviour and the style's hit areas;
// the knob is drawn inside the style's slider rectangle, so what the pointer grabs is what it sees.
class HudScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit HudScrollBar(QWidget *parent = nullptr);

    // The colour of the knob: white, a little stronger while the pointer is over the bar or drags it.
    QColor knobColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};
