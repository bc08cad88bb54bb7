#pragma once

#include "ui/kit/PopoverToggle.h"
#include "ui/window/BackgroundTasksPopover.h"

#include <QAbstractButton>
#include <QPointer>

class PlayerViewModel;

// The gear button at the end of the now-playing bar's toggle row: orange, with a small orange dot at its
// upper right, while the library's genre pass runs; the primary colour otherwise. A click opens the
// background-tasks popover under it, or closes the open one; a click elsewhere closes it too.
class BackgroundTasksIndicator : public QAbstractButton {
    Q_OBJECT

public:
    explicit BackgroundTasksIndicator(PlayerViewModel *vm, QWidget *parent = nullptr);

    bool isPopoverShown() const { return m_popover.isOpen(); }
    BackgroundTasksPopover *popoverContent() const { return m_popover.content(); }
    // The gear's colour and whether the dot shows.
    QColor gearColor() const;
    bool showsDot() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void togglePopover();

    PlayerViewModel *m_vm;
    PopoverToggle<BackgroundTasksPopover> m_popover{this};
};
