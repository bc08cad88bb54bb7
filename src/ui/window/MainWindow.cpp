#include "ui/window/MainWindow.h"

#include "app/QuenlarkApp.h"
#include "ui/window/PlayerView.h"

#include <QAction>
#include <QMenuBar>

MainWindow::MainWindow(QuenlarkApp *app)
    : m_view(new PlayerView(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quenlark"));
    setMinimumSize(600, 500);
    resize(900, 700);
    setCentralWidget(m_view);
    buildMenus(app);
}

void MainWindow::buildMenus(QuenlarkApp *app)
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(app->newWindowAction());
    QAction *close = file->addAction(tr("Close Window"), this, &QWidget::close);
    close->setShortcut(QKeySequence::Close);
    file->addSeparator();
    file->addAction(app->settingsAction());
    file->addSeparator();
    file->addAction(app->quitAction());

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(app->aboutAction());
}
