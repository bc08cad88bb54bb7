#pragma once

#include "ui/kit/ViewportClick.h"

#include <QWidget>

#include <optional>

class PlayerViewModel;
class QListView;
class QPropertyAnimation;
class QueueListModel;

// The queue panel of the mini player, 200 px high: MPD's queue in order, drawn by QueueRowDelegate.
// A click anywhere on a row plays that entry as shown (by MPD's song id, so a queue changed meanwhile
// never makes the click play another song).
//
// Scrolling: the panel opens with the current entry's row at the vertical centre (as far as the list
// can scroll), at once; afterwards each change of the current position to an entry scrolls that row to
// the centre with a short animation. The panel only reads the player state it is given, which must
// outlive it; the mini player makes a new one each time it opens the panel.
class MiniQueuePanel : public QWidget {
    Q_OBJECT

public:
    explicit MiniQueuePanel(PlayerViewModel *vm, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    QueueListModel *model() const { return m_model; }
    // The scroll value that puts the row of the entry at `pos` at the vertical centre; none when no row
    // holds that position.
    std::optional<int> centredScrollValue(qint64 pos) const;
    bool isScrolling() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateQueue();
    void updateCurrent();
    void scrollToCurrent(bool animated);

    PlayerViewModel *m_vm;
    QListView *m_list = nullptr;
    QueueListModel *m_model = nullptr;
    QPropertyAnimation *m_scroll = nullptr;
    bool m_placed = false;
    ViewportClick m_click;
};
