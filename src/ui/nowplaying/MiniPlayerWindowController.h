#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class PlayerViewModel;

// The one floating mini-player window of the process. show() brings the existing panel to the front or
// builds one for a player state; close() closes and drops it. The panel's content comes from the panel
// maker that the mini player installs; until one is installed show() builds nothing. GUI thread only.
class MiniPlayerWindowController : public QObject {
    Q_OBJECT

public:
    using PanelMaker = std::function<QWidget *(PlayerViewModel *vm)>;

    static MiniPlayerWindowController *shared();

    // The floating panel while one exists, otherwise null.
    QWidget *panel() const { return m_panel; }
    // The panel exists and is on screen.
    bool isShown() const { return m_panel && m_panel->isVisible(); }

    void show(PlayerViewModel *vm);
    void close();

    void setPanelMaker(PanelMaker maker) { m_makePanel = std::move(maker); }

private:
    using QObject::QObject;

    QPointer<QWidget> m_panel;
    PanelMaker m_makePanel;
};
