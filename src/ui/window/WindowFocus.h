#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

// Where a main window's keyboard focus goes, so that it never rests on a control the user cannot see.
//
// The page in front (pageMainView(): the first of the window's pages that is in sight in the content stack,
// else the content stack itself) takes the focus when the window first shows, when the window becomes
// active while nothing holds its focus or a hidden control still claims it (Qt moves the focus only in the
// active window), and whenever the control that holds the focus goes out of sight (hidden, its panel
// closed, its page swapped out). In that last case the content stack, always in sight, holds the focus
// until the window has finished changing (a new page may be on its way); then the page in front takes it.
//
// The Tab key goes round the window's controls in the order they are drawn (ReadingOrder). The cover (the
// full-screen player's layer) lies over everything else while it is in sight: it takes the focus as it
// shows, and the Tab key goes round its own controls only.
//
// It watches the window and the cover for their showing and activation; the window hands it the Tab key
// and its focused controls that hide by calling moveFocus() from its focusNextPrevChild(), which Qt calls
// for both. GUI thread only.
class WindowFocus : public QObject {
    Q_OBJECT

public:
    // The pages that may be in front, front first; any may be null.
    using Pages = std::function<QList<QWidget *>()>;

    WindowFocus(QWidget *view, QWidget *contentStack, Pages pages, QWidget *cover);

    QWidget *pageMainView() const;
    // Moves the focus for the Tab key (`next`) or Backtab, or away from a focused control that hid, when
    // these rules say where; false leaves it to Qt's focus chain.
    bool moveFocus(bool next);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusPage();
    // The control that holds the window's focus (or would, once the window is active) is out of sight.
    bool holdsHiddenFocus() const;

    QWidget *m_view;
    QWidget *m_contentStack;
    Pages m_pages;
    QWidget *m_cover;
    bool m_shown = false;
};
