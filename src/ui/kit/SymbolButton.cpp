/*
 * Draws a symbol as a frameless button whose ink dims when disabled or pressed. Also builds the
 * hidden back and on arrows that step through a strip.
 */
#include "ui/kit/SymbolButton.h"

#include "platform/Symbols.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/PointingHand.h"

#include <QPainter>

SymbolButton::SymbolButton(const QString &symbol, TextStyle style, QWidget *parent)
    : QAbstractButton(parent), SymbolLook(symbol, style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    PointingHand::apply(this);
}

// SymbolLook calls this on a new symbol, size or colour. The size hint follows the side, so the
// layout is asked again as well as repainted.
void SymbolButton::lookChanged()
{
    updateGeometry();
    update();
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor ink = color();
    // Disabled wins over pressed: 35% opacity when disabled, else 50% while held down.
    if (!isEnabled())
        ink = SystemColors::withOpacity(ink, 0.35);
    else if (isDown())
        ink = SystemColors::withOpacity(ink, 0.5);
    Symbols::paint(painter, rect(), symbol(), ink);
    FocusCue::paint(painter, this);
}

std::pair<SymbolButton *, SymbolButton *> makeStepArrows(TextStyle style, const QString &back,
                                                         const QString &on, QWidget *parent)
{
    auto *backArrow = new SymbolButton(QStringLiteral("chevron.left"), style, parent);
    backArrow->setObjectName(back);
    auto *onArrow = new SymbolButton(QStringLiteral("chevron.right"), style, parent);
    onArrow->setObjectName(on);
    for (SymbolButton *arrow : {backArrow, onArrow}) {
        arrow->setColor(SystemColor::Secondary);
        // Both start hidden; showing them is left to the caller.
        arrow->hide();
    }
    return {backArrow, onArrow};
}
