#pragma once

#include "audio/SignalPath.h"
#include "core/MPDConf.h"

#include <QWidget>

class QVBoxLayout;

// The signal path laid out as a column of stages, 280 px wide: a header ("Signal path" with the
// "Rate Matched" and "Bitperfect" badges that apply), then Origin (the stream's format), MPD (bitrate
// and whether MPD processes the audio), the rate match while one is active, and MPD's first enabled
// output (or a gray "Output" stage when none is enabled), joined by short connectors.
class SignalPathPopover : public QWidget {
    Q_OBJECT
public:
    SignalPathPopover(const SignalPathState &state, bool bitperfect,
                      const QList<MPDOutput> &configuredOutputs, QWidget *parent = nullptr);

    // Rebuilds the content for new values (the popover follows the player state while it is open).
    void setContent(const SignalPathState &state, bool bitperfect, const QList<MPDOutput> &configuredOutputs);

    // One stage: a 28 px circle outlined in the colour with the symbol inside, beside its title
    // (callout, medium) and detail (caption, secondary).
    static QWidget *signalNode(const QString &icon, const QString &title, const QString &detail,
                               SystemColor color);
    // The short bar between two stages, under the centre of the stage circles.
    static QWidget *connector();

private:
    QVBoxLayout *m_column;
};
