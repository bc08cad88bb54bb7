#include "ui/smart/SmartActionButton.h"

#include "platform/Symbols.h"
#include "platform/TextStyles.h"
#include "ui/kit/PointingHand.h"

#include <QEvent>
#include <QFontMetrics>

SmartActionButton::SmartActionButton(const QString &text, const QString &symbol, SystemColor color, QWidget *parent)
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
    if (event->type() == QEvent::PaletteChange && !signalsBlocked())
        applyColor();
}

void SmartActionButton::applyColor()
{
    QPalette colored = palette();
    const QColor color = SystemColors::color(m_color, colored);
    if (colored.color(QPalette::ButtonText) == color)
        return;
    colored.setColor(QPalette::ButtonText, color);
    colored.setColor(QPalette::WindowText, color);
    setPalette(colored);
}
