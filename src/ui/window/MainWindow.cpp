#include "ui/window/MainWindow.h"

#include "ui/window/PlayerView.h"

#include <QAction>
#include <QMenuBar>

MainWindow::MainWindow(PlayerViewModel *player, const Actions &actions)
    : m_view(new PlayerView(player, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quenlark"));
    // The width follows the window's content (wider while side panels are open); see PlayerView.
    setMinimumHeight(500);
    resize(900, 700);
    setCentralWidget(m_view);
    buildMenus(actions);
    if (actions.settings)
        connect(m_view, &PlayerView::settingsRequested, actions.settings, &QAction::trigger);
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
