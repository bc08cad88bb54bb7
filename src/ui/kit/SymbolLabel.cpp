/*
 * Draws a symbol in its square box, in the look's colour resolved against the widget's current
 * palette. Each look change repaints it and re-lays it out.
 */
#include "ui/kit/SymbolLabel.h"

#include "platform/Symbols.h"

#include <QPainter>

SymbolLabel::SymbolLabel(const QString &symbol, TextStyle style, QWidget *parent)
    : QWidget(parent), SymbolLook(symbol, style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolLabel::lookChanged()
{
    updateGeometry();
    update();
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Symbols::paint(painter, rect(), symbol(), color());
}
