#include "ui/smart/SmartActionButton.h"

#include "platform/Symbols.h"
#include "platform/TextStyles.h"
#include "ui/kit/PointingHand.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>

SmartActionButton::SmartActionButton(const QString &text, const QString &symbol, SystemColor color,
                                     QWidget *parent)
    : QToolButton(parent), m_color(color)
{
    setText(text);
    setIcon(Symbols::icon(symbol, color));
    setFont(TextStyles::font(TextStyle::Caption));
    const int side = QFontMetrics(font()).height();
    setIconSize(QSize(side, side));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    PointingHand::apply(this);
    applyColor();
}

void SmartActionButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

// The colour comes from the surrounding palette, so that a level such as primary is taken once and not
// again from the text colour it has itself set.
void SmartActionButton::applyColor()
{
    const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    const QColor color = SystemColors::color(m_color, surrounding);
    if (palette().color(QPalette::ButtonText) == color)
        return;
    QPalette colored = palette();
    colored.setColor(QPalette::ButtonText, color);
    setPalette(colored);
}
