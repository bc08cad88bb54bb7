#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QAction;
class QApplication;
class QMessageBox;
class MainWindow;

// The application: its main windows (each with its own player state), the settings window, the
// application-wide commands and the "quenlark:" URLs handed to it. Runs on the GUI thread of an
// existing QApplication; main() creates both and calls launch().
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

    // Names the application for the preferences store and the desktop.
    static void configure(QApplication &application);

    // Opens the first main window and brings it to the front.
    void launch();

    // A new main window, shown and activated, 900 x 700 by default and never smaller than 600 x 500.
    MainWindow *newMainWindow();
    QList<MainWindow *> mainWindows() const;

    // Shows the one settings window, creating it when needed.
    QWidget *showSettings();

    // Shows the About box (not modal).
    QMessageBox *showAbout();
    static AboutOptions aboutOptions();

    // A URL the desktop opened with the application (a command-line argument, or one forwarded by a
    // second start). It is announced with urlReceived(); whoever handles that scheme connects to it.
    void openUrl(const QUrl &url);

    QAction *newWindowAction() const { return m_newWindow; }
    QAction *settingsAction() const { return m_settings; }
    QAction *aboutAction() const { return m_about; }
    QAction *quitAction() const { return m_quit; }

Q_SIGNALS:
    void urlReceived(const QUrl &url);

private:
    QAction *m_newWindow;
    QAction *m_settings;
    QAction *m_about;
    QAction *m_quit;
    QList<QPointer<MainWindow>> m_windows;
    QPointer<QWidget> m_settingsWindow;
};
