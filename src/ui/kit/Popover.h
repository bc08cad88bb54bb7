#pragma once

#include <QFrame>
#include <QPointer>

// A small floating panel attached to the widget that opened it. It opens under its anchor (or above,
// or beside, as asked), flips to the other side when the screen has no room, stays on the anchor's
// screen, and closes on a click outside it or on Escape. Whenever its content asks for another size
// (entries that arrive after a look-up), it takes that size and is placed again the same way, so it
// never grows off the screen or over its anchor. It owns its content and deletes itself once closed;
// openers that keep a "shown" flag clear it on closed().
class Popover : public QFrame {
    Q_OBJECT

public:
    // Opens `content` next to `anchor` (or next to `anchorRect`, in anchor coordinates, when given).
    static Popover *open(QWidget *anchor, QWidget *content, Qt::Edge edge = Qt::BottomEdge,
                         const QRect &anchorRect = {});

    // Where a popup of `size` goes beside `anchor` (global coordinates) within `screen`: on the side
    // asked for when it fits there, else on the other side when it fits there, else on the side with more
    // room; then moved into the screen.
    static QRect placement(const QRect &anchor, const QSize &size, const QRect &screen, Qt::Edge edge);

    static constexpr int gap = 6;

Q_SIGNALS:
    void closed();

protected:
    bool event(QEvent *event) override;
    // The Tab key goes round the popover's controls in the order they are drawn.
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Popover(QWidget *content, QWidget *anchor, const QRect &anchorRect, Qt::Edge edge);
    // Takes the content's size and goes beside the anchor.
    void place();

    QPointer<QWidget> m_anchor;
    QRect m_anchorRect; // in anchor coordinates; the whole anchor when null
    Qt::Edge m_edge;
    bool m_placing = false;
};
