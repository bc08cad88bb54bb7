#include "ui/kit/PlainButton.h"

#include "ui/kit/PointingHand.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

PlainButton::PlainButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    PointingHand::apply(this);
}

void PlainButton::addLabelWidget(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A button's children would paint with the button's text role; the label widgets colour the window text.
    widget->setForegroundRole(QPalette::WindowText);
    m_row->addWidget(widget, 0, Qt::AlignVCenter);
    updateGeometry();
}

void PlainButton::setPadding(int horizontal, int vertical)
{
    m_row->setContentsMargins(horizontal, vertical, horizontal, vertical);
    updateGeometry();
}

void PlainButton::setBackground(const QColor &color, qreal cornerRadius)
{
    m_background = color;
    m_cornerRadius = cornerRadius;
    update();
}

void PlainButton::setOutline(SystemColor color, qreal cornerRadius)
{
    m_outline = color;
    m_cornerRadius = cornerRadius;
    update();
}

QSize PlainButton::sizeHint() const
{
    return m_row->sizeHint();
}

void PlainButton::paintEvent(QPaintEvent *)
{
    if (!m_background.isValid() && !m_outline)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_background.isValid()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.fillPath(path, m_background);
    }
    if (m_outline) {
        // Stroked on the half-pixel line so the 1 px outline stays crisp and inside the button.
        painter.setPen(QPen(SystemColors::color(*m_outline, palette()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    }
}
