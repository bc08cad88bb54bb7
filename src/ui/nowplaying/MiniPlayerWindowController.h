#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class MiniPlayerPanel;
class PlayerViewModel;

// The floating mini-player window of the process (shared()) and the rule of the commands that open and
// close it. GUI thread only.
//
// show(vm) keeps the player state, and raises the panel when there is one (its view keeps the player
// state it was built with); otherwise it builds a panel with a new MiniPlayerView for `vm`, places it
// where the last panel was left (or centres it on the screen), shows it and minimises the main window:
// the first of mainWindows() that is visible and not minimised. close() closes the panel; the panel's
// closing, by whatever path, restores that window once and forgets it (a window that went away is not
// restored). shownChanged follows every opening and closing.
//
// The player state is held weakly: when it goes away (its window was closed) the panel closes, before
// anything can read the destroyed state.
//
// The panel's place is kept under the preference "MiniPlayerFrame" (QWidget::saveGeometry() as base64)
// after every move, and read when a panel is built; a text that cannot be restored centres the panel.
//
// On Wayland, where a program can neither restore a window it minimised nor place its own windows, no
// window is minimised and the stored place is not applied.
class MiniPlayerWindowController : public QObject {
    Q_OBJECT

public:
    using WindowList = std::function<QList<QWidget *>()>;

    static MiniPlayerWindowController *shared();
    explicit MiniPlayerWindowController(QObject *parent = nullptr);
    ~MiniPlayerWindowController() override;

    // The preference that holds the panel's place.
    static QString frameKey() { return QStringLiteral("MiniPlayerFrame"); }

    // The panel while one exists, otherwise null.
    QWidget *panel() const;
    // The panel exists and is on screen.
    bool isShown() const;
    // The player state last given to show(), while it exists.
    PlayerViewModel *vm() const;
    // The window minimised by show(), while it is to be restored.
    QWidget *minimizedWindow() const { return m_mainWindow; }

    void show(PlayerViewModel *vm);
    void close();
    // The commands' rule: close() while shown, otherwise show(vm); nothing without a player state.
    void toggle(PlayerViewModel *vm);

    // The application's main windows in the order it opened them; none until this is set.
    void setMainWindows(WindowList windows) { m_mainWindows = std::move(windows); }

Q_SIGNALS:
    void shownChanged(bool shown);

private:
    MiniPlayerPanel *buildPanel(PlayerViewModel *vm);
    void place(MiniPlayerPanel *panel) const;
    void saveFrame() const;
    void minimizeMainWindow();
    void panelClosing();

    QPointer<MiniPlayerPanel> m_panel;
    QPointer<PlayerViewModel> m_vm;
    QPointer<QWidget> m_mainWindow;
    WindowList m_mainWindows;
};
