#pragma once

#include <QMainWindow>

class PlayerView;
class QuenlarkApp;

// One main window: its menus and, as its whole content, a PlayerView with its own player state.
// Deletes itself when closed; the player state stops polling then.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QuenlarkApp *app);

    PlayerView *playerView() const { return m_view; }

private:
    void buildMenus(QuenlarkApp *app);

    PlayerView *m_view;
};
