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

QSize PlainButton::sizeHint() const
{
    return m_row->sizeHint();
}

void PlainButton::paintEvent(QPaintEvent *)
{
    if (!m_background.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, m_background);
}
