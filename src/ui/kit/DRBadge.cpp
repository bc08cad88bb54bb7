/*
 * Measures and paints the DR badge. Both sizeFor and paint are static, so views that draw their
 * rows themselves get the same badge as the widget. The widget's sizeHint and paintEvent just call
 * them with its own value.
 */
#include "ui/kit/DRBadge.h"

#include "platform/TextStyles.h"
#include "ui/kit/DisplayRules.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 4;
constexpr qreal verticalPadding = 1;
constexpr qreal cornerRadius = 3;

// Measuring and drawing use this one font, so the box always fits the text.
QFont badgeFont()
{
    return TextStyles::font(TextStyle::Caption2, TextStyles::Bold | TextStyles::Monospaced);
}

} // namespace

DRBadge::DRBadge(int dr, QWidget *parent) : QWidget(parent), m_dr(dr)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DRBadge::setDr(int dr)
{
    if (dr == m_dr)
        return;
    m_dr = dr;
    // The text width changes with the digit count, as "DR9" against "DR12", so the layout must ask
    // for the size hint again.
    updateGeometry();
    update();
}

QSize DRBadge::sizeHint() const
{
    const QSizeF size = sizeFor(m_dr);
    // Rounded up so that a fractional width is not cut short and does not clip the text. For
    // example, 27.3 becomes 28.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QSizeF DRBadge::sizeFor(int dr)
{
    const QFontMetricsF metrics(badgeFont());
    // The width is the text advance plus 8 px and the height is the line height plus 2 px.
    return QSizeF(metrics.horizontalAdvance(DisplayRules::drBadgeText(dr)) + 2 * horizontalPadding,
                  metrics.height() + 2 * verticalPadding);
}

void DRBadge::paint(QPainter &painter, const QPointF &topLeft, int dr, const QPalette &palette)
{
    const QColor color = SystemColors::color(DisplayRules::drColor(dr), palette);
    const QRectF box(topLeft, sizeFor(dr));
    // Save and restore leave the caller's painter state unchanged when rows are painted in a loop.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(box, cornerRadius, cornerRadius);
    // The background takes the text's own hue at 15 % opacity.
    painter.fillPath(background, SystemColors::withOpacity(color, 0.15));
    painter.setFont(badgeFont());
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, DisplayRules::drBadgeText(dr));
    painter.restore();
}

void DRBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_dr, palette());
}
