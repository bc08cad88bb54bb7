#pragma once

#include "ui/window/MainWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class PlayerStates;
class QAction;
class QApplication;
class QMessageBox;
class WindowPlacement;

// The application: its main windows, the settings window, the application-wide commands and the
// "quenlark:" URLs handed to it. Runs on the GUI thread of an existing QApplication; main() creates both
// and calls launch().
//
// Each main window gets a player state of its own, made here and owned by the window. It becomes
// PlayerViewModel::current() and starts polling as the window opens, and stops polling when the window
// closes; minimising the window does not stop it. What the program does because of what the polls read (a
// play counted, the desktop's media entry, the device's rate) is done once however many windows are open,
// and goes on with the windows left when one closes: the application owns the PlayerStates that does it,
// which is PlayerStates::program() while the application exists, and hands it to every player state.
class QuenlarkApp : public QObject {
    Q_OBJECT

public:
    // What the About box shows.
    struct AboutOptions {
        QString applicationName;
        QString applicationVersion; // the program's version, "Unknown" when it has none
        QString version;            // the build number, "1" when there is none
        QString credits;            // paragraphs separated by an empty line
    };

    explicit QuenlarkApp(QObject *parent = nullptr);
    ~QuenlarkApp() override;

    // Names the application for the preferences store and the desktop, and gives it its style.
    static void configure(QApplication &application);

    // Opens the first main window and brings it to the front.
    void launch();

    // A new main window with its own player state, shown and activated, 900 x 700 by default and never
    // smaller than 600 x 500.
    MainWindow *newMainWindow();
    QList<MainWindow *> mainWindows() const;

    // Shows the one settings window, creating it when needed: over the main window it was asked from,
    // centred on it, unless the user has moved it elsewhere before (see WindowPlacement).
    QWidget *showSettings();

    // Shows the About box (not modal).
    QMessageBox *showAbout();
    static AboutOptions aboutOptions();

    // A URL the desktop opened with the application (a command-line argument, or one forwarded by a
    // second start). It is announced with urlReceived(); whoever handles that scheme connects to it.
    void openUrl(const QUrl &url);

    QAction *newWindowAction() const { return m_actions.newWindow; }
    QAction *settingsAction() const { return m_actions.settings; }
    QAction *aboutAction() const { return m_actions.about; }
    QAction *quitAction() const { return m_actions.quit; }
    // "Mini Player" (Ctrl+Shift+M, application-wide): opens or closes the mini player for
    // PlayerViewModel::current(); does nothing while there is none.
    QAction *miniPlayerAction() const { return m_actions.miniPlayer; }

Q_SIGNALS:
    void urlReceived(const QUrl &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MainWindow *settingsAnchor() const;

    PlayerStates *m_playerStates; // a child: deleted after the windows, whose player states it serves
    MainWindow::Actions m_actions;
    QList<QPointer<MainWindow>> m_windows;
    QPointer<QWidget> m_settingsWindow;
    WindowPlacement *m_settingsPlacement = nullptr; // owned by the settings window
};
