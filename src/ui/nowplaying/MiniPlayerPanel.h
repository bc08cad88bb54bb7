#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

// The floating window that holds the mini player's view: a top-level tool window that stays above
// other windows, without a frame, on a transparent background (the view draws its own rounded shape),
// that never takes the keyboard focus from the window under it, in light-on-dark colours. Its size is the
// view's, following it as the view grows and shrinks. Dragging its background moves it: through the window
// system's own move where it offers one, by following the pointer otherwise.
//
// It announces every move of its own (moved) and its closing, by whatever path (aboutToClose); it is
// deleted once closed.
class MiniPlayerPanel : public QWidget {
    Q_OBJECT

public:
    // Takes `content` as its only child.
    explicit MiniPlayerPanel(QWidget *content);

    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void moved();
    void aboutToClose();

protected:
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_content;
    std::optional<QPoint> m_dragOffset; // pointer to window corner, while following the pointer
};
