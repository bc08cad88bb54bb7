/*
 * Draws a fixed-size, unfocusable clickable capsule. Its size is the label's text width and font
 * height plus the padding. setSelected stores the state and the colour and repaints, and
 * paintEvent draws a filled or an outlined capsule from them.
 */
#include "ui/browsers/RoleChip.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kPadH = 8;
constexpr int kPadV = 3;

} // namespace

RoleChip::RoleChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setFont(TextStyles::font(TextStyle::Caption2, TextStyles::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RoleChip::setSelected(bool selected, const QColor &highlight)
{
    m_selected = selected;
    m_highlight = highlight;
    update();
}

QSize RoleChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Example: a label 40 px wide in a font 12 px high gives 40 + 2×8 by 12 + 2×3, that is 56 ×
    // 18.
    return {metrics.horizontalAdvance(text()) + 2 * kPadH, metrics.height() + 2 * kPadV};
}

void RoleChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px outline lies on whole pixels instead of being cut at the
    // widget's edge.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height makes both ends fully round.
    const qreal radius = capsule.height() / 2;
    const QColor secondary = SystemColors::color(SystemColor::Secondary, palette());
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_highlight);
    } else {
        QColor outline = secondary;
        // This scales the colour's own alpha, so an already translucent secondary colour gets
        // fainter still.
        outline.setAlphaF(outline.alphaF() * 0.3f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setPen(m_selected ? QColor(Qt::white) : secondary);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
