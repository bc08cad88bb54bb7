#pragma once

#include "ui/kit/ViewportClick.h"

#include <QWidget>

class PlayerViewModel;
class QListView;
class QueueListModel;
class QueueRowDelegate;
class TextLabel;

// The queue side panel: a header with "Queue", the number of entries and a button that clears the queue,
// and under it MPD's queue in order, the entry MPD plays marked. A click on a row plays that entry; the
// row's "xmark" button removes it. Both act on the entry as shown (by MPD's song id), so a queue changed
// meanwhile never makes a click hit another song. It follows only the queue and the current position of
// the player state and keeps no state of its own.
class QueueView : public QWidget {
    Q_OBJECT

public:
    explicit QueueView(PlayerViewModel *vm, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    QueueListModel *model() const { return m_model; }

    // "<n> tracks".
    static QString countText(qsizetype count);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    void updateQueue();
    void updateCurrent();
    void activate(const QPoint &position);

    PlayerViewModel *m_vm;
    TextLabel *m_count = nullptr;
    QListView *m_list = nullptr;
    QueueListModel *m_model = nullptr;
    QueueRowDelegate *m_delegate = nullptr;
    ViewportClick m_click;
};
