/*
 * Lays the label widgets out in a horizontal row with no margins, and that row gives the button
 * both of its size hints. The button paints an optional rounded fill and 1 px outline behind the
 * labels, then the focus cue. Label widgets ignore the mouse, so tooltip events reach the button.
 * The button then picks a cut OneLineLabel among its direct children and offers that label's whole
 * text as the tooltip.
 */
#include "ui/kit/PlainButton.h"

#include "ui/kit/FocusCue.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/PointingHand.h"
#include "ui/kit/WholeTextTip.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

PlainButton::PlainButton(QWidget *parent) : QAbstractButton(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // Never wider than its label; narrower only where its label can end in "…".
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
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
    // Both hints come straight from the row, so setPadding's margins and the labels' own hints
    // decide the size, and a OneLineLabel's small minimum is what lets the button narrow.
    return m_row->sizeHint();
}

bool PlainButton::event(QEvent *event)
{
    // Only tooltip requests on a button with no tooltip of its own are answered here; every other
    // event goes to the base class.
    if (event->type() != QEvent::ToolTip || !toolTip().isEmpty())
        return QAbstractButton::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QList<OneLineLabel *> labels = findChildren<OneLineLabel *>(Qt::FindDirectChildrenOnly);
    // The first visible cut label wins, in the order findChildren returns them.
    const auto cut = std::find_if(labels.cbegin(), labels.cend(), [](const OneLineLabel *label) {
        return label->isVisible() && label->isCut();
    });
    // With no cut label, WholeTextTip::answer gets an empty text and false; the event counts as
    // handled either way.
    WholeTextTip::answer(help, this, cut == labels.cend() ? QString() : (*cut)->text(), cut != labels.cend());
    return true;
}

QSize PlainButton::minimumSizeHint() const
{
    return m_row->minimumSize();
}

void PlainButton::paintEvent(QPaintEvent *)
{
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
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius,
                                m_cornerRadius);
    }
    // With neither fill nor outline, the focus cue takes its own default radius rather than
    // m_cornerRadius.
    const bool shaped = m_background.isValid() || m_outline;
    FocusCue::paint(painter, this, {}, m_background, shaped ? m_cornerRadius : FocusCue::kCornerRadius);
}
