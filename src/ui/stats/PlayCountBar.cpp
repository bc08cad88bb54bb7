/*
 * A fixed-size bar that ignores the mouse and is filled with the theme's accent at 0.3 alpha. The
 * accent is read at paint time, and the bar repaints when the theme changes.
 */
#include "ui/stats/PlayCountBar.h"

#include "ui/kit/ThemeManager.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

PlayCountBar::PlayCountBar(double width, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("playCountBar"));
    setBarWidth(width);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, qOverload<>(&QWidget::update));
}

void PlayCountBar::setBarWidth(double width)
{
    // A non-finite or non-positive width becomes 0, e.g. NaN or -5 give an empty bar.
    m_width = std::isfinite(width) && width > 0 ? width : 0;
    // The widget is the width rounded up (72.4 gives 73), while the painted bar keeps the exact
    // width.
    setFixedSize(int(std::ceil(m_width)), 16);
    update();
}

void PlayCountBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ThemeManager::shared()->current().accent;
    fill.setAlphaF(0.3f);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, m_width, height()), 2, 2);
    painter.fillPath(bar, fill);
}
