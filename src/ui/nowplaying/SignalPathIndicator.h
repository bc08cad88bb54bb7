#pragma once

#include "audio/SignalPath.h"
#include "core/MPDConf.h"
#include "ui/kit/PopoverToggle.h"
#include "ui/nowplaying/SignalPathPopover.h"

#include <QAbstractButton>
#include <QPointer>

class PlayerViewModel;

// A coloured dot that tells at a glance whether the music reaches the output untouched (see
// SignalPath for the colours and the bit-perfect rule); its tooltip names the state, and a click opens
// or closes the signal-path popover above it. The full-size dot is 8 px on a 20 px disc with a halo;
// the compact one 5 px on a 9 px disc without. Everything shown follows setPathState(), also while the
// popover is open.
class SignalPathIndicator : public QAbstractButton {
    Q_OBJECT
public:
    explicit SignalPathIndicator(bool compact = false, QWidget *parent = nullptr);

    // New values from the player state. MPD's configuration is read again when the outputs changed.
    void setPathState(const SignalPathState &state);
    // Follows a player state from now on (its fields are read at once and at every change).
    void follow(PlayerViewModel *model);
    static SignalPathState pathStateOf(const PlayerViewModel &model);

    bool isBitperfect() const;
    QColor signalColor() const;
    bool isPopoverShown() const { return m_popover.isOpen(); }
    SignalPathPopover *popoverContent() const { return m_popover.content(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void togglePopover();
    void refresh();
    // Keeps the open popover above the dot at the size of its content.
    void placePopover();

    bool m_compact;
    SignalPathState m_state;
    QList<MPDOutput> m_configuredOutputs;
    PopoverToggle<SignalPathPopover> m_popover{this};
};
