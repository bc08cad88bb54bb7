/*
 * A small clickable dot whose colour shows the state of the signal path. follow() rereads the
 * state from the player model on each signal that can change it. setPathState() stores the state,
 * refreshes the tooltip and any open popover, and repaints only when the colour changes. Clicking
 * toggles a popover built from the same state and placed on the dot's top edge. The configured
 * outputs are read again only when the state's audio outputs change, and the bit-perfect check
 * uses both lists.
 */
#include "ui/nowplaying/SignalPathIndicator.h"

#include "player/PlayerViewModel.h"
#include "ui/kit/Popover.h"
#include "ui/nowplaying/SignalPathPopover.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

using SystemColors::withOpacity;

namespace {

// Sizes in device-independent pixels: the dot's diameter, the padding around it, how far its
// shadow spreads, and whether a halo fills the padded disc.
struct DotLook {
    qreal dot;
    qreal padding;
    qreal shadowRadius;
    bool halo;
};

DotLook lookFor(bool compact)
{
    // The compact dot takes 5 + 2 × 2 = 9 px a side and the full one 8 + 2 × 6 = 20 px.
    return compact ? DotLook{5, 2, 2, false} : DotLook{8, 6, 4, true};
}

} // namespace

SignalPathIndicator::SignalPathIndicator(bool compact, QWidget *parent)
    : QAbstractButton(parent), m_compact(compact)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &SignalPathIndicator::togglePopover);
    // Sets the tooltip from the default state before any state arrives.
    refresh();
}

void SignalPathIndicator::setPathState(const SignalPathState &state)
{
    // An equal state changes nothing, and the configured outputs are not read again.
    if (state == m_state)
        return;
    // The colour is taken before the state changes, to compare with the colour after.
    const QColor shown = signalColor();
    const bool outputsChanged = state.audioOutputs != m_state.audioOutputs;
    m_state = state;
    if (outputsChanged)
        m_configuredOutputs = SignalPath::configuredOutputs();
    refresh();
    // The dot shows only its colour: a new bitrate (most ticks of a variable stream) repaints nothing.
    if (signalColor() != shown)
        update();
}

SignalPathState SignalPathIndicator::pathStateOf(const PlayerViewModel &model)
{
    SignalPathState state;
    state.connected = model.connection()->connected();
    state.state = model.nowPlaying()->state();
    state.audioFormat = model.nowPlaying()->audioFormat();
    state.bitrate = model.nowPlaying()->bitrate();
    state.audioOutputs = model.connection()->audioOutputs();
    state.sampleRateMatched = model.sampleRate()->sampleRateMatched();
    state.matchedSampleRate = model.sampleRate()->matchedSampleRate();
    state.matchedDeviceName = model.sampleRate()->matchedDeviceName();
    return state;
}

void SignalPathIndicator::follow(PlayerViewModel *model)
{
    // The guarded pointer makes reread do nothing once the model is gone; the connections use this
    // view as context, so they end with the view.
    const QPointer<PlayerViewModel> watched = model;
    const auto reread = [this, watched] {
        if (watched)
            setPathState(pathStateOf(*watched));
    };
    for (auto signal : {&PlayerConnection::connectedChanged, &PlayerConnection::audioOutputsChanged})
        connect(model->connection(), signal, this, reread);
    for (auto signal :
         {&NowPlaying::stateChanged, &NowPlaying::audioFormatChanged, &NowPlaying::bitrateChanged})
        connect(model->nowPlaying(), signal, this, reread);
    for (auto signal :
         {&SampleRateMatcher::sampleRateMatchedChanged, &SampleRateMatcher::matchedSampleRateChanged,
          &SampleRateMatcher::matchedDeviceNameChanged})
        connect(model->sampleRate(), signal, this, reread);
    // The first read shows the current state without waiting for a signal.
    reread();
}

bool SignalPathIndicator::isBitperfect() const
{
    return SignalPath::isBitperfect(m_state.audioOutputs, m_configuredOutputs);
}

QColor SignalPathIndicator::signalColor() const
{
    return SystemColors::color(SignalPath::signalColor(m_state, isBitperfect()), palette());
}

void SignalPathIndicator::refresh()
{
    setToolTip(SignalPath::helpText(m_state.sampleRateMatched, isBitperfect()));
    // Content exists only while the popover is open; it is updated and placed again, since its
    // size may change with the text.
    if (SignalPathPopover *content = m_popover.content()) {
        content->setContent(m_state, isBitperfect(), m_configuredOutputs);
        placePopover();
    }
}

void SignalPathIndicator::placePopover()
{
    Popover *popover = m_popover.popover();
    popover->adjustSize();
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    // Without a screen, the popover is placed within a 4096 px square from the dot's corner.
    const QRect available =
        screen() ? screen()->availableGeometry() : QRect(anchor.topLeft(), QSize(4096, 4096));
    popover->setGeometry(Popover::placement(anchor, popover->sizeHint(), available, Qt::TopEdge));
}

QSize SignalPathIndicator::sizeHint() const
{
    const DotLook look = lookFor(m_compact);
    const int side = int(look.dot + 2 * look.padding);
    return QSize(side, side);
}

void SignalPathIndicator::paintEvent(QPaintEvent *)
{
    const DotLook look = lookFor(m_compact);
    const QColor colour = signalColor();
    const qreal side = look.dot + 2 * look.padding;
    const QRectF disc((width() - side) / 2, (height() - side) / 2, side, side);
    const QPointF centre = disc.center();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath clip;
    clip.addEllipse(disc);
    // The clip keeps the halo and shadow inside the padded disc. The shadow's outer radius of 4 +
    // 4 = 8 px (compact 2.5 + 2 = 4.5) stays within the disc's 10 px (compact 4.5).
    painter.setClipPath(clip);
    if (look.halo) {
        painter.setBrush(withOpacity(colour, 0.3));
        painter.drawEllipse(disc);
    }
    // The dot's soft shadow: its colour at 0.6 fading out over the shadow radius.
    const qreal dotRadius = look.dot / 2;
    QRadialGradient shadow(centre, dotRadius + look.shadowRadius);
    // For the full dot the stop lies at 4 / 8 = 0.5: solid at 0.6 out to the dot's edge, then
    // fading to nothing at 8 px.
    shadow.setColorAt(dotRadius / (dotRadius + look.shadowRadius), withOpacity(colour, 0.6));
    shadow.setColorAt(1, withOpacity(colour, 0));
    painter.setBrush(shadow);
    painter.drawEllipse(centre, dotRadius + look.shadowRadius, dotRadius + look.shadowRadius);
    painter.setBrush(colour);
    painter.drawEllipse(centre, dotRadius, dotRadius);
}

void SignalPathIndicator::togglePopover()
{
    // The factory runs only when a popover is created, so it is built from the state current at
    // that click.
    m_popover.toggle(
        this, [this] { return new SignalPathPopover(m_state, isBitperfect(), m_configuredOutputs); },
        Qt::TopEdge);
}
