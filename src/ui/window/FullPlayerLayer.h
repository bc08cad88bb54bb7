#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class NowPlayingFullView;
class PlayerViewModel;
class QPropertyAnimation;
class QShortcut;

// The full-screen player's layer over the whole main window (object name "fullPlayer"), above everything
// else. Opening moves a new full-screen player in from the bottom edge in 250 ms; closing moves it down
// past that edge and then removes it, so each opening starts afresh. Escape, and the player's own close
// button, ask to close through `onClose`; the window then calls setOpen(false). Hidden while closed.
class FullPlayerLayer : public QWidget {
    Q_OBJECT

public:
    FullPlayerLayer(PlayerViewModel *vm, std::function<void()> onClose, QWidget *window);

    void setOpen(bool open);
    // The window took a new size: an open layer covers it at once.
    void followWindowSize();

private:
    PlayerViewModel *m_vm;
    std::function<void()> m_onClose;
    bool m_open = false;
    QPointer<NowPlayingFullView> m_view; // while the full-screen player is open or closing
    QShortcut *m_exit;
    QPropertyAnimation *m_enter;
    QPropertyAnimation *m_leave;
};
