/*
 * Keeps at most one mini-player panel through a QPointer. It builds the panel with a view for a
 * given player view model, places it, and minimises a main window that it later restores. A panel
 * can close through close(), the view's close button, the window system, or the destruction of the
 * view model. Every close except the last goes through aboutToClose into panelClosing. The view
 * model's destruction is instead handled by a destroyed handler that deletes the panel at once.
 * Each handler checks that its panel is still m_panel, so a replaced panel cannot disturb the
 * current one.
 */
#include "ui/nowplaying/MiniPlayerWindowController.h"

#include "core/SettingsFile.h"
#include "player/PlayerViewModel.h"
#include "ui/nowplaying/MiniPlayerPanel.h"
#include "ui/nowplaying/MiniPlayerView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Wayland lets a program neither restore a window it minimised nor place its own windows.
bool windowSystemPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void restore(QWidget *window)
{
    // Clears only the minimised bit, so other state flags such as maximised are kept.
    if (window)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

} // namespace

MiniPlayerWindowController *MiniPlayerWindowController::shared()
{
    // Built on the first call and parented to the application object, so it is deleted along with
    // it.
    static MiniPlayerWindowController *instance =
        new MiniPlayerWindowController(QCoreApplication::instance());
    return instance;
}

MiniPlayerWindowController::MiniPlayerWindowController(QObject *parent) : QObject(parent) {}

MiniPlayerWindowController::~MiniPlayerWindowController()
{
    // If the panel is already gone, the QPointer yields null and the delete does nothing.
    delete m_panel.data();
}

QWidget *MiniPlayerWindowController::panel() const
{
    return m_panel;
}

PlayerViewModel *MiniPlayerWindowController::vm() const
{
    return m_vm;
}

bool MiniPlayerWindowController::isShown() const
{
    return m_panel && m_panel->isVisible();
}

void MiniPlayerWindowController::toggle(PlayerViewModel *vm)
{
    if (!vm)
        return;
    if (isShown())
        close();
    else
        show(vm);
}

void MiniPlayerWindowController::show(PlayerViewModel *vm)
{
    if (!vm)
        return;
    m_vm = vm;
    // An existing panel keeps the view model it was built with; only m_vm is replaced.
    if (m_panel) {
        m_panel->show();
        m_panel->raise();
        return;
    }
    MiniPlayerPanel *panel = buildPanel(vm);
    // The panel is placed before it is shown, so it first appears at its final position.
    place(panel);
    m_panel = panel;
    panel->show();
    panel->raise();
    minimizeMainWindow();
    Q_EMIT shownChanged(true);
}

void MiniPlayerWindowController::close()
{
    // panel->close() emits aboutToClose while m_panel still equals the panel. That runs
    // panelClosing, which restores the window and emits shownChanged(false), so the lines after
    // this find nothing left to do.
    if (MiniPlayerPanel *panel = m_panel)
        panel->close();
    m_panel = nullptr;
    if (QWidget *window = m_mainWindow) {
        m_mainWindow = nullptr;
        restore(window);
    }
}

MiniPlayerPanel *MiniPlayerWindowController::buildPanel(PlayerViewModel *vm)
{
    // The close callback holds a QPointer, so it does nothing if the controller is already gone.
    QPointer<MiniPlayerWindowController> self(this);
    auto *panel = new MiniPlayerPanel(new MiniPlayerView(vm, [self] {
        if (self)
            self->close();
    }));
    connect(panel, &MiniPlayerPanel::moved, this, &MiniPlayerWindowController::saveFrame);
    connect(panel, &MiniPlayerPanel::aboutToClose, this, [this, panel] {
        // A close from a panel that is no longer the current one is ignored.
        if (m_panel == panel)
            panelClosing();
    });
    // The view reads its player state until it is gone: the panel goes with the player state, at once.
    // The window to restore may be the one being destroyed with it, so it is restored a moment later, if
    // it is still there.
    connect(vm, &QObject::destroyed, panel, [self, panel] {
        QPointer<QWidget> window;
        // The window is taken for restoring only when this panel is still the current one.
        if (self && self->m_panel == panel) {
            window = self->m_mainWindow;
            self->m_mainWindow = nullptr;
        }
        panel->close();
        // The panel is deleted at once rather than left to WA_DeleteOnClose's deferred deletion,
        // so the view cannot read the destroyed view model in between.
        delete panel;
        if (window)
            QMetaObject::invokeMethod(
                window, [window] { restore(window); }, Qt::QueuedConnection);
    });
    return panel;
}

void MiniPlayerWindowController::place(MiniPlayerPanel *panel) const
{
    // The panel is sized first so that centring uses its real size.
    panel->adjustSize();
    if (!windowSystemPlacesWindows())
        return;
    // When nothing is stored, the decoded frame is empty and the panel is centred instead.
    const QByteArray frame = QByteArray::fromBase64(SettingsFile::value(frameKey()).toString().toLatin1());
    if (!frame.isEmpty() && panel->restoreGeometry(frame))
        return;
    // Moving the panel by the screen's centre minus its own centre puts the two centres together.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        panel->move(screen->availableGeometry().center() - panel->rect().center());
}

void MiniPlayerWindowController::saveFrame() const
{
    // A missing or hidden panel's geometry is not saved.
    if (!m_panel || !m_panel->isVisible())
        return;
    SettingsFile::setValue(frameKey(), QString::fromLatin1(m_panel->saveGeometry().toBase64()));
}

void MiniPlayerWindowController::minimizeMainWindow()
{
    if (!windowSystemPlacesWindows() || !m_mainWindows)
        return;
    // Only the first visible, non-minimised window is minimised and remembered for restoring.
    for (QWidget *window : m_mainWindows()) {
        if (window && window->isVisible() && !window->isMinimized()) {
            m_mainWindow = window;
            window->showMinimized();
            return;
        }
    }
}

void MiniPlayerWindowController::panelClosing()
{
    m_panel = nullptr;
    if (QWidget *window = m_mainWindow) {
        m_mainWindow = nullptr;
        restore(window);
    }
    Q_EMIT shownChanged(false);
}
