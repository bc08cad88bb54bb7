#pragma once

#include <QScrollBar>
#include <QStyle>

// A scroll bar that the style draws in bands of a few rows (see BandedFill): a scroll bar as high as a page
// is otherwise a fill of a span a row that the painter hands out to other threads and waits for. Each band is
// drawn into a picture of its own, so that no clip the style sets can reach past it, and shown at once. The
// look is the style's own: the bar tracks the part under the pointer and the part pressed as QScrollBar does.
class BandedScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit BandedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QStyle::SubControl partAt(const QPoint &position) const;

    QStyle::SubControl m_hovered = QStyle::SC_None;
    QStyle::SubControl m_pressed = QStyle::SC_None;
    bool m_pointerOutsidePressed = false;
};
