/*
 * Draws one tab as a fixed-size button whose size comes from the mode's title in bold caption type
 * plus padding. Painting fills a rounded accent rectangle only while the tab is selected.
 * setSelected repaints only on a real change, and every theme change repaints the tab so the
 * accent follows the current theme.
 */
#include "ui/window/BrowseTabButton.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/ReturnPress.h"
#include "ui/kit/ThemeManager.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;
constexpr qreal cornerRadius = 5;

} // namespace

BrowseTabButton::BrowseTabButton(BrowseMode mode, QWidget *parent) : QAbstractButton(parent), m_mode(mode)
{
    setText(BrowseModes::rawValue(mode));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    ReturnPress::apply(this);
    // qOverload picks the no-argument update, since QWidget::update is overloaded.
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, qOverload<>(&QWidget::update));
}

void BrowseTabButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QSize BrowseTabButton::sizeHint() const
{
    // Measured in bold, so selecting a tab does not shift its neighbours.
    const QFontMetrics metrics(TextStyles::font(TextStyle::Caption, TextStyles::Bold));
    // Example: a title 60 px wide in bold with a 16 px-high font gives 60 + 2 × 8 = 76 by 16 + 2 ×
    // 4 = 24.
    return QSize(metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
                 metrics.height() + 2 * verticalPadding);
}

void BrowseTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = m_selected;
    if (selected) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(background, ThemeManager::shared()->current().accent);
    }
    painter.setFont(
        TextStyles::font(TextStyle::Caption, selected ? TextStyles::Bold : TextStyles::FontOptions{}));
    painter.setPen(selected ? QColor(Qt::white) : SystemColors::color(SystemColor::Secondary, palette()));
    painter.drawText(rect(), Qt::AlignCenter, text());
    // The focus cue is drawn last, over the fill and the text, with the accent colour while
    // selected and a default colour otherwise, rounded like the fill.
    FocusCue::paint(painter, this, {}, selected ? ThemeManager::shared()->current().accent : QColor(),
                    cornerRadius);
}
