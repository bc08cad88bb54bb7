/*
 * Builds the application-wide actions and the one PlayerStates, then opens main windows that each
 * get a PlayerViewModel of their own. m_windows holds guarded pointers, so a deleted window drops
 * out of mainWindows() without any bookkeeping. main() calls configure() before constructing the
 * application object, and launch() opens the first window. An event filter on each main window
 * stops that window's player on close. The settings window is built on first request, kept
 * afterwards, and each time it is shown it is placed over the window settingsAnchor() picks.
 */
#include "app/QuenlarkApp.h"

#include "core/FreedMemory.h"
#include "core/SettingsFile.h"
#include "platform/SystemColors.h"
#include "player/PlayerViewModel.h"
#include "services/WebClient.h"
#include "ui/editions/DRComparisonPopover.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/WindowPlacement.h"
#include "ui/nowplaying/MiniPlayerWindowController.h"
#include "ui/settings/SettingsView.h"
#include "ui/window/PlayerView.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>

namespace {

// As a dialog of the desktop: Escape, and the desktop's keys for closing a window (Ctrl+W), close it.
void closeOnDialogKeys(QWidget *window)
{
    // Parented to the window, so the action is deleted with it; Escape is put first, so shortcut()
    // reports it, followed by whatever the platform binds to Close.
    auto *close = new QAction(window);
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    keys.prepend(QKeySequence(Qt::Key_Escape));
    close->setShortcuts(keys);
    // WindowShortcut keeps the keys to this one window, so Ctrl+W in a main window never closes
    // the settings window.
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

} // namespace

// The same five action pointers are passed to every main window, so all windows share one set of
// commands and shortcuts.
QuenlarkApp::QuenlarkApp(QObject *parent)
    : QObject(parent),
      m_playerStates(new PlayerStates(this)), m_actions{new QAction(tr("New Window"), this),
                                                        new QAction(tr("Settings…"), this),
                                                        new QAction(tr("About Quenlark"), this),
                                                        new QAction(tr("Quit"), this),
                                                        new QAction(tr("Mini Player"), this)}
{
    // Done before any window's player is created, so every PlayerViewModel built later is handed
    // this program-wide state.
    m_playerStates->actForProgram();
    m_actions.newWindow->setShortcut(QKeySequence::New);
    m_actions.settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_actions.settings->setMenuRole(QAction::PreferencesRole);
    m_actions.about->setMenuRole(QAction::AboutRole);
    m_actions.quit->setShortcut(QKeySequence::Quit);
    m_actions.quit->setMenuRole(QAction::QuitRole);
    // Quits from every window of the application, a first-run sheet's included.
    m_actions.quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_actions.newWindow, &QAction::triggered, this, [this] { newMainWindow(); });
    connect(m_actions.settings, &QAction::triggered, this, [this] { showSettings(); });
    connect(m_actions.about, &QAction::triggered, this, [this] { showAbout(); });
    // Quit closes every window instead of ending the loop directly, so each main window gets its
    // Close event and the filter stops its player; by Qt's default the event loop then ends once
    // no window is left.
    connect(m_actions.quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    // A track row's DR badge compares the track's DR with the DR database's entries.
    DRComparisonPopover::install();
    // Works while any of the application's windows is active, the mini player's included.
    m_actions.miniPlayer->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    m_actions.miniPlayer->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_actions.miniPlayer, &QAction::triggered, this,
            [] { MiniPlayerWindowController::shared()->toggle(PlayerViewModel::current()); });
    // The mini player tucks away the first of the main windows, in the order they were opened.
    QPointer<QuenlarkApp> self(this);
    // The guarded pointer makes the provider return an empty list if it is called after the
    // application object is deleted, instead of reading freed memory.
    MiniPlayerWindowController::shared()->setMainWindows([self] {
        QList<QWidget *> windows;
        if (self) {
            for (MainWindow *window : self->mainWindows())
                windows.append(window);
        }
        return windows;
    });
}

// QPointer turns windows already deleted into null, and deleting null does nothing, so windows
// closed and deleted earlier are skipped safely.
QuenlarkApp::~QuenlarkApp()
{
    for (const QPointer<MainWindow> &window : std::as_const(m_windows))
        delete window.data();
    // The settings window is created without a parent, so nothing else deletes it.
    delete m_settingsWindow.data();
}

void QuenlarkApp::configure(QApplication &application)
{
    FreedMemory::shareHeaps();
    application.setOrganizationName(QStringLiteral("Quenlark"));
    application.setApplicationName(QStringLiteral("Quenlark"));
    application.setApplicationDisplayName(QStringLiteral("Quenlark"));
    // QUENLARK_VERSION comes from the build; if it expands to an empty string, aboutOptions()
    // shows "Unknown".
    application.setApplicationVersion(QStringLiteral(QUENLARK_VERSION));
    application.setDesktopFileName(QStringLiteral("quenlark"));
    SettingsFile::install();
    application.setStyle(FocusCue::style());
}

void QuenlarkApp::launch()
{
    // Both steps run before the first window exists, and so before its player starts polling.
    WebClient::prepareOnPool();
    SettingsFile::removeInterruptedWrites();
    newMainWindow();
}

MainWindow *QuenlarkApp::newMainWindow()
{
    // Each window's player is built on the shared PlayerStates, so all of them report to the one
    // program-wide state.
    auto *player = new PlayerViewModel(*m_playerStates);
    auto *window = new MainWindow(player, m_actions);
    // Made a child after the window's views, so that it is deleted after them.
    player->setParent(window);
    // Lets eventFilter() see this window's Close event.
    window->installEventFilter(this);
    // Drops entries for windows already deleted, so the list does not grow with every window ever
    // opened.
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    // The newest window's player becomes the current one, which the Mini Player action and the
    // startup trace read.
    m_playerStates->setCurrent(player);
    player->start();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool QuenlarkApp::eventFilter(QObject *watched, QEvent *event)
{
    // Polling follows the window's closing, not its minimising (the mini player minimises it).
    if (event->type() == QEvent::Close) {
        // qobject_cast skips any watched object that is not a main window.
        if (auto *window = qobject_cast<MainWindow *>(watched))
            window->playerView()->vm()->stop();
    }
    // The base filter returns false, so the Close event still reaches the window and it closes.
    return QObject::eventFilter(watched, event);
}

QList<MainWindow *> QuenlarkApp::mainWindows() const
{
    QList<MainWindow *> windows;
    // Order is kept as the windows were opened, which settingsAnchor() and the mini player's
    // provider depend on.
    for (const QPointer<MainWindow> &window : m_windows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

QWidget *QuenlarkApp::showSettings()
{
    // Being a QPointer, it reads null if the window is ever deleted, and then a new window and
    // placement are built.
    if (!m_settingsWindow) {
        // The settings window: one for the whole application, kept until the application ends.
        m_settingsWindow = new SettingsView;
        m_settingsWindow->setWindowFlag(Qt::Window);
        m_settingsWindow->setObjectName(QStringLiteral("settingsWindow"));
        m_settingsWindow->setWindowTitle(tr("Settings"));
        // Sized to its contents before the placement is made, so placement starts from that size.
        m_settingsWindow->adjustSize();
        closeOnDialogKeys(m_settingsWindow);
        m_settingsPlacement = new WindowPlacement(m_settingsWindow);
    }
    // Runs on every call, so an open settings window is shown again and moved; the anchor is
    // nullptr when no main window is active or visible and unminimised.
    m_settingsPlacement->showOver(settingsAnchor());
    return m_settingsWindow;
}

MainWindow *QuenlarkApp::settingsAnchor() const
{
    // The main window it was asked from: the active one, else the last one opened that shows.
    const QList<MainWindow *> windows = mainWindows();
    for (MainWindow *window : windows) {
        if (window->isActiveWindow())
            return window;
    }
    // For example, with windows A, B and C opened in that order, none active, and C minimised,
    // this loop skips C and returns B.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if ((*it)->isVisible() && !(*it)->isMinimized())
            return *it;
    }
    return nullptr;
}

QuenlarkApp::AboutOptions QuenlarkApp::aboutOptions()
{
    const QString version = QCoreApplication::applicationVersion();
    return {
        QStringLiteral("Quenlark"),
        version.isEmpty() ? QStringLiteral("Unknown") : version,
        QStringLiteral("1"),
        QStringLiteral("A music player for people who care about editions.\n"
                       "\n"
                       "Bitperfect MPD playback with collector-grade metadata.\n"
                       "Browse by label, producer, engineer, edition and format.\n"
                       "\n"
                       "Built with Qt, MPD, MusicBrainz, Discogs, Last.fm and Wikipedia.\n"
                       "\n"
                       "https://quenlark.app"),
    };
}

QMessageBox *QuenlarkApp::showAbout()
{
    const AboutOptions options = aboutOptions();
    auto *box = new QMessageBox;
    // Deleted on close, so each call builds a fresh box and the returned pointer is only valid
    // until the user closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setWindowTitle(tr("About %1").arg(options.applicationName));
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setTextFormat(Qt::RichText);
    // The secondary colour goes into the inline style as #AARRGGBB text.
    const QString secondary = SystemColors::color(SystemColor::Secondary).name(QColor::HexArgb);
    // Each value is HTML-escaped because the box renders rich text.
    box->setText(QStringLiteral("<h3>%1</h3><p>Version %2 (%3)</p>")
                     .arg(options.applicationName.toHtmlEscaped(), options.applicationVersion.toHtmlEscaped(),
                          options.version.toHtmlEscaped()));
    // Escaping happens before the newline replacement, so the inserted <br> tags stay markup while
    // characters such as & or < in the credits show as text; an empty line between paragraphs
    // becomes two breaks.
    box->setInformativeText(QStringLiteral("<p style=\"font-size:11px; color:%1\">%2</p>")
                                .arg(secondary, options.credits.toHtmlEscaped().replace(
                                                    QLatin1Char('\n'), QStringLiteral("<br>"))));
    box->setStandardButtons(QMessageBox::Close);
    // Shown with show(), not exec(), so this returns at once and the other windows stay usable.
    box->setModal(false);
    box->show();
    return box;
}

void QuenlarkApp::openUrl(const QUrl &url)
{
    // Only announces the URL; main() connects the signal to the URL handling, and with no
    // connection the URL is dropped.
    Q_EMIT urlReceived(url);
}
