/*
 * Keeps a symbol's name, box side and colour for a widget, which it tells of changes through
 * lookChanged(). A text style becomes a side through its font's line height.
 */
#include "ui/kit/SymbolLook.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

int sideFor(TextStyle style)
{
    // Rounded up so the box never cuts the line: a line height of 16.2 gives a side of 17.
    return int(std::ceil(QFontMetricsF(TextStyles::font(style)).height()));
}

} // namespace

SymbolLook::SymbolLook(const QString &symbol, TextStyle style) : m_symbol(symbol), m_side(sideFor(style)) {}

// Each setter re-lays-out and repaints only on a change: rows set their whole look on every update.
void SymbolLook::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    lookChanged();
}

void SymbolLook::setTextStyle(TextStyle style)
{
    setSide(sideFor(style));
}

void SymbolLook::setPointSize(qreal points)
{
    setSide(int(std::ceil(points)));
}

void SymbolLook::setSide(int side)
{
    if (side == m_side)
        return;
    m_side = side;
    lookChanged();
}

void SymbolLook::setColor(SystemColor color)
{
    // A fixed colour in force always counts as a change, since choosing a system colour drops it.
    if (!m_color && color == m_systemColor)
        return;
    m_systemColor = color;
    m_color.reset();
    lookChanged();
}

void SymbolLook::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    lookChanged();
}

QColor SymbolLook::colorIn(const QPalette &palette) const
{
    return m_color.value_or(SystemColors::color(m_systemColor, palette));
}
