/*
 * Draws one period choice as a capsule button whose font, text colour and fill all follow
 * m_selected. setSelected changes the font weight, so it calls updateGeometry before repainting:
 * sizeHint is measured in the current labelFont, and a bold label is wider. Painting fills a fully
 * rounded capsule only when the button is selected, draws the text centred, then adds the focus
 * cue with the capsule's colour and radius.
 */
#include "ui/stats/PeriodButton.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/ThemeManager.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 4;

} // namespace

PeriodButton::PeriodButton(ListeningStats::TimePeriod period, QWidget *parent)
    : QAbstractButton(parent), m_period(period)
{
    setText(ListeningStats::rawValue(period));
    // The object name carries the period's raw text after "period:".
    setObjectName(QStringLiteral("period:") + text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Focus comes by Tab only, so a mouse click does not take focus.
    setFocusPolicy(Qt::TabFocus);
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, qOverload<>(&QWidget::update));
}

void PeriodButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Bold and regular labels differ in width, so the layout must ask for sizeHint again.
    updateGeometry();
    update();
}

QFont PeriodButton::labelFont() const
{
    return TextStyles::font(TextStyle::Caption, m_selected ? TextStyles::Bold : TextStyles::FontOptions{});
}

QColor PeriodButton::textColor() const
{
    return m_selected ? QColor(Qt::white) : SystemColors::color(SystemColor::Secondary, palette());
}

QColor PeriodButton::backgroundColor() const
{
    return m_selected ? ThemeManager::shared()->current().accent : QColor(Qt::transparent);
}

QSize PeriodButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Example: a label 40 wide and 15 high gives 60 by 23.
    return QSize(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding,
                 metrics.height() + 2 * kVerticalPadding);
}

void PeriodButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        // A radius of half the height makes both ends semicircular.
        const qreal radius = height() / 2.0;
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(capsule, backgroundColor());
    }
    painter.setFont(labelFont());
    painter.setPen(textColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
    // The focus cue gets the capsule colour when selected and an invalid QColor otherwise.
    FocusCue::paint(painter, this, {}, m_selected ? backgroundColor() : QColor(), height() / 2.0);
}
