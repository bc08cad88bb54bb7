/*
 * A 12 px indicator: a faint full ring with a 100-degree arc drawn over it. A timer moves the arc
 * on by one of 12 positions every 80 ms, while the widget is shown.
 */
#include "ui/kit/ActivitySpinner.h"

#include "platform/SystemColors.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int steps = 12;
constexpr int stepMilliseconds = 80;

} // namespace

ActivitySpinner::ActivitySpinner(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(stepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The step wraps at 12, so each step is 30 degrees and a full turn takes 960 ms.
        m_step = (m_step + 1) % steps;
        update();
    });
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is a seventh of the width but never under 1.5; at 12 px that is about 1.71. The ring
    // is inset by the pen.
    const qreal pen = std::max(1.5, width() / 7.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(SystemColors::color(SystemColor::Quaternary, palette()), pen));
    painter.drawEllipse(ring);
    painter.setPen(
        QPen(SystemColors::color(SystemColor::Secondary, palette()), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in 1/16 degree, counter-clockwise; the arc turns clockwise.
    const int start = 90 * 16 - m_step * (360 / steps) * 16;
    // A negative span draws clockwise. At step 3 the start is 1440 − 1440 = 0, so the arc starts
    // at three o'clock.
    painter.drawArc(ring, start, -100 * 16);
}
