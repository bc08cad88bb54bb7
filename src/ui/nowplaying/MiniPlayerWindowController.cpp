#include "ui/nowplaying/MiniPlayerWindowController.h"

#include <QCoreApplication>

MiniPlayerWindowController *MiniPlayerWindowController::shared()
{
    static MiniPlayerWindowController *instance = new MiniPlayerWindowController(QCoreApplication::instance());
    return instance;
}

void MiniPlayerWindowController::show(PlayerViewModel *vm)
{
    if (!m_panel && m_makePanel) {
        m_panel = m_makePanel(vm);
        if (m_panel) {
            m_panel->setWindowFlag(Qt::Tool);
            m_panel->setWindowFlag(Qt::WindowStaysOnTopHint);
            m_panel->setAttribute(Qt::WA_DeleteOnClose);
        }
    }
    if (!m_panel)
        return;
    m_panel->show();
    m_panel->raise();
}

void MiniPlayerWindowController::close()
{
    if (QWidget *panel = m_panel) {
        m_panel = nullptr;
        panel->close();
    }
}
