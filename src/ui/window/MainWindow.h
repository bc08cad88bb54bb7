#pragma once

#include <QMainWindow>
#include <QString>

class PlayerView;
class PlayerViewModel;
class QAction;

// One main window: its menus and, as its content, a PlayerView over the player state it is given, under the
// notice that preferences cannot be saved (PreferencesNotice), which shows only when they cannot.
// The application-wide commands its menus show belong to whoever builds the window, which keeps them
// alive as long as the window. Deletes itself when closed.
//
// The window opens where the last main window was closed (its size and place, kept under the preference
// geometryKey()), 900 x 700 the first time, and always wholly on its screen.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The application-wide commands of the File, Window and Help menus.
    struct Actions {
        QAction *newWindow = nullptr;
        QAction *settings = nullptr;
        QAction *about = nullptr;
        QAction *quit = nullptr;
        QAction *miniPlayer = nullptr;
    };

    // `player` must outlive the window's views (for instance as a child of the window).
    MainWindow(PlayerViewModel *player, const Actions &actions);

    PlayerView *playerView() const { return m_view; }

    static QString geometryKey() { return QStringLiteral("MainWindowGeometry"); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus(const Actions &actions);

    PlayerView *m_view;
};
