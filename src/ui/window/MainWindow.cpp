/*
 * Builds one main window and keeps track of where it was. The constructor stacks the preferences
 * notice above the player view and builds the menus from the given actions. It forwards the view's
 * settings request to the settings action, then restores the saved geometry and fits the window to
 * its screen. closeEvent writes the geometry back once a close is accepted.
 */
#include "ui/window/MainWindow.h"

#include "core/SettingsFile.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/ScreenFit.h"
#include "ui/window/PlayerView.h"
#include "ui/window/PreferencesNotice.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>

MainWindow::MainWindow(PlayerViewModel *player, const Actions &actions) : m_view(new PlayerView(player, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quenlark"));
    // The width follows the window's content (wider while side panels are open); see PlayerView.
    setMinimumHeight(500);
    resize(900, 700);
    auto *content = new QWidget;
    auto *column = bareColumn(content, 0);
    column->addWidget(new PreferencesNotice(content));
    column->addWidget(m_view, 1);
    setCentralWidget(content);
    buildMenus(actions);
    if (actions.settings)
        connect(m_view, &PlayerView::settingsRequested, actions.settings, &QAction::trigger);
    // The geometry is stored as Base64 text. A missing key decodes to an empty array, which keeps
    // the 900 x 700 size set above.
    const QByteArray saved = QByteArray::fromBase64(SettingsFile::value(geometryKey()).toString().toLatin1());
    if (!saved.isEmpty())
        restoreGeometry(saved);
    ScreenFit::fit(this);
    ScreenFit::fitWhenFramed(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // The geometry is saved only when the close goes through, so a refused close leaves the stored
    // place as it was.
    if (event->isAccepted())
        SettingsFile::setValue(geometryKey(), QString::fromLatin1(saveGeometry().toBase64()));
}

void MainWindow::buildMenus(const Actions &actions)
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(actions.newWindow);
    QAction *close = file->addAction(tr("Close Window"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    file->addSeparator();
    file->addAction(actions.settings);
    file->addSeparator();
    file->addAction(actions.quit);

    if (actions.miniPlayer) {
        QMenu *window = menuBar()->addMenu(tr("&Window"));
        window->addAction(actions.miniPlayer);
    }

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(actions.about);
}
