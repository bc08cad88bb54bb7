/*
 * Paints a QCheckBox as a capsule switch of its fixed size hint, centred in whatever room the
 * widget gets. The whole widget rectangle takes clicks.
 */
#include "ui/kit/SwitchToggle.h"

#include "platform/SystemColors.h"
#include "ui/kit/FocusCue.h"

#include <QPainter>
#include <QPainterPath>

SwitchToggle::SwitchToggle(QWidget *parent) : QCheckBox(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Like the other controls that paint themselves: the Tab key gives it the focus, a click does not.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track keeps the 34×20 size hint and is centred, so a widget laid out at 40×24 leaves 3
    // px at the sides and 2 px above and below.
    const QRectF track =
        QRectF(QPointF(0, 0), QSizeF(sizeHint()))
            .translated((width() - sizeHint().width()) / 2.0, (height() - sizeHint().height()) / 2.0);
    const qreal radius = track.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);
    const SystemColor fill = isChecked() ? SystemColor::Green : SystemColor::Tertiary;
    QColor trackColor = SystemColors::color(fill, palette());
    if (!isEnabled())
        trackColor = SystemColors::withOpacity(trackColor, 0.5);
    painter.fillPath(capsule, trackColor);

    // The knob is inset 2 px on every side: 16 px across on a 20 px track, at the right end when
    // checked.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? QColor(235, 235, 235) : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    FocusCue::paint(painter, this);
}

// Any point in the widget counts, not only the track.
bool SwitchToggle::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
